#include "programstate.h"
#include "testutil.h"
#include "tools/controllers/configcontroller.h"
#include "tools/paths.h"
#include "tools/registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class ConfigTest : public VarnekTest {
protected:
    void SetUp() override { startDatabase(); }
};

TEST_F(ConfigTest, FirstStartLeavesTheRecordEmpty)
{
    ConfigController* config = initConfigData();
    runTask(config->initConfigData());
    EXPECT_TRUE(config->configData.isEmpty());
    EXPECT_EQ(config->termTypes, (QStringList { "putty", "SecureCRT", "Xshell" }));
}

TEST_F(ConfigTest, SecondRegistrationReturnsTheFirstInstance)
{
    ConfigController* first = initConfigData();
    ConfigController* second
        = Registry::put<ConfigController>("config", std::make_unique<ConfigController>());
    EXPECT_EQ(first, second);
}

TEST_F(ConfigTest, SavingWritesRowOneAndLoadingReadsItBack)
{
    ConfigController* config = initConfigData();
    runTask(config->initConfigData());
    QStringList updates;
    QObject::connect(config, &Controller::updated, [&](const QStringList& ids) { updates += ids; });
    config->configData["selectTermType"] = "SecureCRT";
    runTask(config->upDataConfigPage(Context()));
    EXPECT_EQ(updates, QStringList { "config" });

    const Row row = runTask(queryDataFromTableWhere(QVariantList { 1 }));
    EXPECT_EQ(row["id"].toLongLong(), 1);
    EXPECT_EQ(row["selectTermType"].toString(), "SecureCRT");
    for (const QString& key : row.keys()) {
        if (key != "id" && key != "selectTermType") {
            EXPECT_TRUE(row[key].isNull()) << key.toStdString();
        }
    }

    Registry::clear();
    ConfigController* restarted = initConfigData();
    runTask(restarted->initConfigData());
    EXPECT_EQ(restarted->configData["selectTermType"].toString(), "SecureCRT");
}

TEST_F(ConfigTest, SpareColumnsAreNotKeptOnSave)
{
    runTask(saveData(Context(), "configdata",
        Row { { "id", 1 }, { "xshellPath", "/x" }, { "tag", "t" }, { "back1", "spare" },
            { "back3", "more" } }));
    ConfigController* config = initConfigData();
    runTask(config->initConfigData());
    EXPECT_EQ(config->configData["back1"].toString(), "spare");
    config->configData["secureCRTPath"] = "";
    runTask(config->upDataConfigPage(Context()));
    const Row row = runTask(queryDataFromTableWhere(QVariantList { 1 }));
    EXPECT_EQ(row["xshellPath"].toString(), "/x");
    EXPECT_EQ(row["tag"].toString(), "t");
    EXPECT_EQ(row["secureCRTPath"].toString(), "");
    EXPECT_FALSE(row["secureCRTPath"].isNull());
    EXPECT_TRUE(row["back1"].isNull());
    EXPECT_TRUE(row["back3"].isNull());
}

TEST_F(ConfigTest, OptionWritesStoreTheRecordAtOnce)
{
    ConfigController* config = initConfigData();
    runTask(config->initConfigData());
    runTask(config->chooseTermType(Context(), 2));
    runTask(config->setClientPath(Context(), ConfigController::secureCrtPathKey, "/opt/crt/SecureCRT.exe"));
    runTask(config->setClientPath(Context(), ConfigController::xshellPathKey, ""));
    Row row = runTask(queryDataFromTableWhere(QVariantList { 1 }));
    EXPECT_EQ(row["selectTermType"].toString(), "Xshell");
    EXPECT_EQ(row["secureCRTPath"].toString(), "/opt/crt/SecureCRT.exe");
    EXPECT_FALSE(row["xshellPath"].isNull());

    // A cancelled file choice (a null path) stores null, not "".
    runTask(config->setClientPath(Context(), ConfigController::secureCrtPathKey, QString()));
    row = runTask(queryDataFromTableWhere(QVariantList { 1 }));
    EXPECT_TRUE(row["secureCRTPath"].isNull());
    EXPECT_EQ(row["selectTermType"].toString(), "Xshell");
}
