#include "cardtext.h"
#include "golibfile.h"

#include "testsecrets.h"
#include "testutil.h"
#include "tools/golib/golibloader.h"
#include "tools/netcard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The test's own working directory, current for the test's length.
class WorkDirTest : public VarnekTest {
protected:
    // Puts the library where the program looks for it; false (the test is skipped) when it is not built.
    bool installLibrary()
    {
        const QString built = builtGolibFile();
        if (built.isEmpty()) {
            return false;
        }
        EXPECT_TRUE(QDir(dir.path()).mkpath("golib"));
        EXPECT_TRUE(QFile::copy(built, dir.filePath("golib/golib.a")));
        return QFile::exists(dir.filePath("golib/golib.a"));
    }

    QDir dir { workDir() };
};

QCoro::Task<QList<CardRecord>> readWith(GolibLoader* loader)
{
    co_return parseNetCardInfo(loader->getNetCardInfo());
}

} // namespace

TEST_F(WorkDirTest, MissingLibraryFailsAndIsLookedForAgain)
{
    GolibLoader loader;
    try {
        loader.getNetCardInfo();
        FAIL() << "no library, yet a result";
    } catch (const GolibError& error) {
        EXPECT_TRUE(error.message().contains(nativePath("golib/golib.a"))) << error.what();
    }
    EXPECT_FALSE(loader.isLoaded());
    // The file is looked for under the working directory at each call until it is there.
    if (!installLibrary()) {
        GTEST_SKIP() << "the golib library is not built";
    }
    const QList<CardRecord> cards = parseNetCardInfo(loader.getNetCardInfo());
    EXPECT_TRUE(loader.isLoaded());
    EXPECT_EQ(loader.resolvedPath(), QFileInfo(dir.filePath("golib/golib.a")).absoluteFilePath());
    ASSERT_FALSE(cards.isEmpty());
    for (const char* key : { "idx", "cardname", "description", "status", "ipaddress", "mask", "gateway",
             "dns1", "dns2", "dncpEable" }) {
        EXPECT_TRUE(cards[0].contains(key)) << key;
    }
}

TEST_F(WorkDirTest, OtherEntriesOfTheRealLibrary)
{
    if (!installLibrary()) {
        GTEST_SKIP() << "the golib library is not built";
    }
    GolibLoader loader;
    EXPECT_EQ(loader.ipCompare("127.0.0.2", "127.0.0.1"), "true");
    EXPECT_NE(loader.ipCompare("127.0.0.1", "127.0.0.2"), "true");
    EXPECT_EQ(loader.makeIpTable("127.0.0.1", "127.0.0.3"), "[127.0.0.1,127.0.0.2,127.0.0.3]");
    const QString password = QString::fromStdString(makeTestSecret("pa ss 密码"));
    const QString cipher = loader.aesEncryptCBC(password);
    EXPECT_NE(cipher, password);
    EXPECT_EQ(loader.aesDecryptCBC(cipher), password);
    // The error mark of a cipher text that does not decrypt becomes an exception, not text.
    EXPECT_THROW(loader.aesDecryptCBC("bm90IGEgY2lwaGVy"), GolibError);
}

class GolibControllerTest : public WorkDirTest {
protected:
    void SetUp() override
    {
        registerControllers();
        controller = Registry::find<IpDataController>(IpDataController::tag);
    }
    IpDataController* controller = nullptr;
};

TEST_F(GolibControllerTest, MissingLibraryKeepsThePlaceholder)
{
    GolibLoader loader;
    controller->setCardReader([&loader]() { return readWith(&loader); });
    const QList<CardRecord> before = controller->cards;
    const auto form = controller->formData;
    EXPECT_THROW(runTask(controller->initDate()), GolibError);
    EXPECT_EQ(controller->cards, before);
    EXPECT_EQ(controller->formData, form);
    EXPECT_EQ(controller->cards[0]["cardname"], "Loading..");
}

// This machine's own cards, through the program's one loader and the working directory.
TEST_F(GolibControllerTest, ReadsThisMachinesCards)
{
    if (!installLibrary()) {
        GTEST_SKIP() << "the golib library is not built";
    }
    runTask(controller->initDate());
    ASSERT_FALSE(controller->cards.isEmpty());
    EXPECT_NE(controller->cards[0]["cardname"], "Loading..");
    EXPECT_EQ(controller->formData["idx"], controller->cards[0]["idx"]);
    EXPECT_EQ(controller->formData["name"], "null");
}
