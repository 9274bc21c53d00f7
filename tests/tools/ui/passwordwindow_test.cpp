#include "hosttest.h"
#include "page/app.h"
#include "page/layout/router.h"
#include "page/tools/passwordwindow.h"
#include "passwordcheck.h"
#include "testutil.h"
#include "tools/controllers/startup.h"
#include "tools/controllers/toolscontroller.h"
#include "tools/password_generate.h"
#include "tools/registry.h"
#include "toplayer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString& lower = lowerLetters;
const QString& upper = upperLetters;
const QString& digits = digitCharacters;

} // namespace

class PasswordWindowTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        registerControllers();
        installDialogReporters();
        window = new PasswordWindow(host.get());
        window->show();
        controller = Registry::find<ToolsController>(ToolsController::tag);
    }

    template <typename T> T* child(const char* name)
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    // The text of the topmost dialog once it no longer shows the running text.
    QString dialogText()
    {
        QLabel* label = nullptr;
        waitUntil([&]() {
            label = onTopLayer<QLabel>(QStringLiteral("dialogText"));
            return label && label->text() != QStringLiteral("执行中，等待结果.......");
        });
        return label ? label->text() : QStringLiteral("<no dialog>");
    }

    PasswordWindow* window = nullptr;
    ToolsController* controller = nullptr;
};

TEST_F(PasswordWindowTest, StartsWithTheDefaultSpecialCharactersAndNothingTicked)
{
    EXPECT_EQ(child<QLineEdit>("specialField")->text(), defaultSpecialCharacters);
    EXPECT_FALSE(child<QLineEdit>("specialField")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("lengthField")->placeholderText(), "默认8位");
    EXPECT_EQ(child<QLineEdit>("countField")->placeholderText(), "默认10个");
    for (const char* box : { "digitsBox", "lowerBox", "upperBox", "specialBox" }) {
        EXPECT_FALSE(child<QCheckBox>(box)->isChecked()) << box;
    }
}

TEST_F(PasswordWindowTest, FieldsTakeOnlyDigitsUpToTheirLimit)
{
    QTest::keyClicks(child<QLineEdit>("lengthField"), "a1-b234");
    QTest::keyClicks(child<QLineEdit>("countField"), "9x9.99");
    EXPECT_EQ(child<QLineEdit>("lengthField")->text(), "12");
    EXPECT_EQ(child<QLineEdit>("countField")->text(), "999");
}

TEST_F(PasswordWindowTest, NothingTickedIsRefused)
{
    click("startButton");
    EXPECT_EQ(dialogText(), "发生错误: 请选择包含元素");
    EXPECT_EQ(Router::instance().depth(), 1);
}

TEST_F(PasswordWindowTest, DigitsWithEmptyFieldsGiveTenPasswordsOfEight)
{
    click("digitsBox");
    EXPECT_TRUE(controller->withDigits);
    click("startButton");
    expectPasswords(dialogText(), 10, 8, digits);
    EXPECT_EQ(controller->count, 10);
    EXPECT_EQ(controller->length, 8);
}

TEST_F(PasswordWindowTest, ZeroLengthAndZeroCount)
{
    click("lowerBox");
    QTest::keyClicks(child<QLineEdit>("lengthField"), "0");
    QTest::keyClicks(child<QLineEdit>("countField"), "3");
    click("startButton");
    EXPECT_EQ(dialogText(), "\n\n");
    Router::instance().back();

    child<QLineEdit>("countField")->clear();
    QTest::keyClicks(child<QLineEdit>("countField"), "0");
    click("startButton");
    EXPECT_EQ(dialogText(), "");
}

TEST_F(PasswordWindowTest, LargestBatchUsesEveryTickedClass)
{
    for (const char* box : { "digitsBox", "lowerBox", "upperBox", "specialBox" }) {
        click(box);
    }
    QTest::keyClicks(child<QLineEdit>("lengthField"), "99");
    QTest::keyClicks(child<QLineEdit>("countField"), "999");
    click("startButton");
    const QString text = dialogText();
    expectPasswords(text, 999, 99, lower + upper + digits + defaultSpecialCharacters);
    for (const QString& set : { lower, upper, digits, defaultSpecialCharacters }) {
        EXPECT_TRUE(holdsAnyOf(text, set)) << "no character of " << set.toStdString();
    }
}

TEST_F(PasswordWindowTest, SpecialCharactersAreRequiredWhenTicked)
{
    click("specialBox");
    EXPECT_TRUE(child<QLineEdit>("specialField")->isEnabled());
    child<QLineEdit>("specialField")->clear();
    click("startButton");
    EXPECT_EQ(dialogText(), "发生错误: 请输入要包含的特殊字符");
    Router::instance().back();

    QTest::keyClicks(child<QLineEdit>("specialField"), "@@");
    click("startButton");
    expectPasswords(dialogText(), 10, 8, "@");
}

TEST_F(PasswordWindowTest, UntickingSpecialBringsBackTheDefault)
{
    click("specialBox");
    child<QLineEdit>("specialField")->setText("%%");
    click("specialBox");
    EXPECT_FALSE(controller->withSpecial);
    EXPECT_EQ(child<QLineEdit>("specialField")->text(), defaultSpecialCharacters);
}

TEST_F(PasswordWindowTest, ClearKeepsTheSpecialCharactersAndResetsTheRest)
{
    click("specialBox");
    click("upperBox");
    child<QLineEdit>("specialField")->setText("+");
    QTest::keyClicks(child<QLineEdit>("lengthField"), "4");
    QTest::keyClicks(child<QLineEdit>("countField"), "2");
    click("clearButton");
    EXPECT_EQ(child<QLineEdit>("lengthField")->text(), "");
    EXPECT_EQ(child<QLineEdit>("countField")->text(), "");
    EXPECT_EQ(child<QLineEdit>("specialField")->text(), "+");
    for (const char* box : { "digitsBox", "lowerBox", "upperBox", "specialBox" }) {
        EXPECT_FALSE(child<QCheckBox>(box)->isChecked()) << box;
    }
    EXPECT_FALSE(controller->withSpecial || controller->withUpper);

    click("digitsBox");
    click("startButton");
    expectPasswords(dialogText(), 10, 8, digits);
}
