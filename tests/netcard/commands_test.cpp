#include "cardtext.h"

#include "fakes.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/database/database.h"

#include <gtest/gtest.h>

namespace {

const QString unknownOutcome = "未知错误,无法判断是否执行成功,请手动刷新确认.";

} // namespace

// The IP operations as the command bar calls them: no widget exists, the outcomes that would go to
// the command-result dialog are collected here.
class IpCommands : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        startDatabase();
        fakes.setOutput("netsh", "Ok.\r\n");
        setResultReporter(
            [this](QObject*, QCoro::Task<QString> pending) { outcomes << runTask(std::move(pending)); });
        CardText second;
        second.idx = "12";
        source = cardList({ CardText(), second });
        runTask(controller->initDate());
    }

    IpData form(QString ip = "127.0.0.9", QString gateway = "")
    {
        return IpData { std::nullopt, "lab", ip, "255.0.0.0", gateway, "", "" };
    }

    FakePrograms fakes;
    QStringList outcomes;
};

TEST_F(IpCommands, AppliesAFavouriteByNameOrAddressToTheChosenCard)
{
    ASSERT_TRUE(runTask(controller->saveFavourite(Context(), form("127.0.0.9", "127.0.0.1"))));
    ASSERT_TRUE(runTask(controller->saveFavourite(
        Context(), IpData { std::nullopt, "", "127.0.0.10", "255.0.0.0", "", "", "" })));
    ASSERT_EQ(controller->favourites.size(), 2);
    controller->chooseCard(1);

    EXPECT_TRUE(controller->applyFavourite(Context(), "lab"));
    EXPECT_TRUE(controller->applyFavourite(Context(), "127.0.0.10"));
    EXPECT_EQ(outcomes, (QStringList { unknownOutcome, unknownOutcome }));
    const QList<QStringList> calls = fakes.calls("netsh");
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].join(' '),
        "interface ip set address 12 source=static addr=127.0.0.9 mask=255.0.0.0 gateway=127.0.0.1");
    EXPECT_EQ(calls[2].join(' '),
        "interface ip set address 12 source=static addr=127.0.0.10 mask=255.0.0.0 gateway=");

    // Nothing matches: a message, and no command runs.
    fakes.clearCalls();
    EXPECT_FALSE(controller->applyFavourite(Context(), "office"));
    EXPECT_EQ(errors, QStringList { "未找到收藏夹配置,请确认名称或IP是否正确." });
    EXPECT_TRUE(fakes.allCalls().isEmpty());
}

TEST_F(IpCommands, AppliesSettingsOnlyWhenTheFormPassesItsChecks)
{
    for (const IpData& bad : { form(""), form("192.168.01.10"), form("127.0.0.9", "10.0.0.01"),
             IpData { std::nullopt, "", "127.0.0.9", "", "", "", "" } }) {
        EXPECT_FALSE(controller->applySettings(Context(), bad)) << bad.ipaddress.toStdString();
        EXPECT_FALSE(runTask(controller->saveFavourite(Context(), bad)));
    }
    EXPECT_EQ(errors, QStringList(8, "配置填写出错,请检查配置!"));
    EXPECT_TRUE(fakes.allCalls().isEmpty());
    EXPECT_TRUE(runTask(queryallDataFromTable("ipdata")).isEmpty());

    EXPECT_TRUE(controller->applySettings(Context(), form("192.168.001.010")));
    controller->applyDhcp(Context());
    EXPECT_EQ(outcomes, (QStringList { unknownOutcome, unknownOutcome }));
    const QList<QStringList> calls = fakes.calls("netsh");
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].join(' '),
        "interface ip set address 4 source=static addr=192.168.001.010 mask=255.0.0.0 gateway=");
    EXPECT_EQ(calls[2].join(' '), "interface ipv4 set address 4 source=dhcp");
}

TEST_F(IpCommands, ChoosingACardFillsTheFormAtOnceAndReadsAgain)
{
    controller->upData(QVariantMap { { "name", "typed" } });
    controller->chooseCard(1);
    EXPECT_EQ(selectedCardIndex, 1);
    EXPECT_EQ(controller->formData["idx"], "12");
    EXPECT_EQ(controller->formData["name"], "null");
    EXPECT_EQ(reads, 2);

    // A loaded favourite keeps the chosen card as the target.
    controller->loadFavourite(Row { { "id", 3 }, { "name", "lab" }, { "ipaddress", "127.0.0.5" } });
    EXPECT_EQ(controller->formData["idx"], "12");
    EXPECT_EQ(controller->formData["ipaddress"], "127.0.0.5");
    EXPECT_EQ(controller->formData["name"], "lab");
}

TEST(IpFieldChecks, MessagesByField)
{
    struct Case {
        IpField field;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        { IpField::Ip, "", "IP地址不能为空!" },
        { IpField::Ip, "192.168.001.010", "" },
        { IpField::Ip, "192.168.01.10", "IP地址格式错误!" },
        { IpField::Mask, "", "子网掩码不能为空!" },
        { IpField::Mask, "255.255.0.255", "" },
        { IpField::Mask, "255.255.255.", "子网掩码格式错误!" },
        { IpField::Gateway, "", "" },
        { IpField::Dns1, "1..2.3", "地址格式错误!" },
        { IpField::Dns2, "256.1.1.1", "地址格式错误!" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ipFieldMessage(c.field, c.text), QString(c.message)) << c.text;
    }
}
