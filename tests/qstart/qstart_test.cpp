#include "qstartfixture.h"
#include "tools/rowlistmodel.h"

#include <QSignalSpy>

TEST_F(QstartTest, PlaceholderUntilTheFirstReadThenTheTable)
{
    ASSERT_EQ(controller->entries.size(), 1);
    EXPECT_EQ(textOf(controller->entries[0], "name"), "Loading..");
    EXPECT_EQ(textOf(controller->entries[0], "cmmd"), "Loading..");
    QSignalSpy updates(controller, &Controller::updated);
    runTask(controller->initDataList());
    EXPECT_TRUE(controller->entries.isEmpty());
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0][0].toStringList(), QStringList { "qslist" });
}

// Before the first read the list holds the placeholder, so an add reads the table whole; after it, an
// add, an edit and a delete change their one row of the list (and of a model over it) and the list
// always equals the table.
TEST_F(QstartTest, AddEditAndDeleteChangeTheirOneRow)
{
    runTask(controller->addEntry({}));
    ASSERT_EQ(controller->entries, storedRows());
    RowListModel model(controller, &controller->entries, Qstart::listId, [](const Row& row) {
        return RowListModel::Texts { textOf(row, "name"), textOf(row, "path"), {} };
    });
    QSignalSpy updates(controller, &Controller::updated);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    runTask(controller->addEntry({}));
    runTask(controller->addEntry({}));
    ASSERT_EQ(controller->entries.size(), 3);
    EXPECT_EQ(controller->entries, storedRows());
    for (const Row& entry : controller->entries) {
        EXPECT_EQ(textOf(entry, "name"), "新建项目");
        EXPECT_EQ(textOf(entry, "path"), "");
        EXPECT_EQ(textOf(entry, "back1"), "");
    }
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 2); // the new row goes last, as its id does
    const QVariant first = controller->entries[0].value("id");
    const QVariant second = controller->entries[1].value("id");
    EXPECT_NE(first, second);

    // An edit replaces the row of its id; back2 is not part of what is stored.
    runTask(saveData({}, Qstart::table, Row { { "id", first }, { "back2", "kept?" } }));
    runTask(controller->saveEntry({}, first, { "web", "https://127.0.0.1/", "", "web", "-x 1" }));
    QList<Row> rows = storedRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("name"), "web");
    EXPECT_EQ(rows[0].value("path"), "https://127.0.0.1/");
    EXPECT_EQ(rows[0].value("back1"), "web");
    EXPECT_EQ(rows[0].value("cmmd"), "-x 1");
    EXPECT_TRUE(rows[0].value("back2").isNull());
    EXPECT_EQ(controller->entries, rows);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(model.index(0).data().toString(), "web");
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), "web https://127.0.0.1/");

    runTask(controller->deleteEntry(second));
    ASSERT_EQ(controller->entries.size(), 2);
    EXPECT_EQ(controller->entries[0].value("id"), first);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);

    // An entry deleted elsewhere meanwhile: saved again under its id, it is back in the table and in
    // its place in the list.
    runTask(deleteData(Qstart::table, { first }));
    runTask(controller->saveEntry({}, first, { "again", "", "", "", "" }));
    EXPECT_EQ(controller->entries, storedRows());
    EXPECT_EQ(textOf(controller->entries[0], "name"), "again");
    EXPECT_TRUE(updates.isEmpty()) << "the table is never read again";
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(QstartTest, QuickCommandsMatchExactlyAndTheFirstWins)
{
    addStored("none", "a", "");
    addStored("web", "b", "web");
    addStored("web again", "c", "web");
    ASSERT_NE(controller->findQuickCommand("web"), nullptr);
    EXPECT_EQ(textOf(*controller->findQuickCommand("web"), "name"), "web");
    EXPECT_EQ(textOf(*controller->findQuickCommand(""), "name"), "none");
    EXPECT_EQ(controller->findQuickCommand("Web"), nullptr);
    EXPECT_EQ(controller->findQuickCommand("we"), nullptr);
}

TEST_F(QstartTest, StartingAnEntryRunsItsPathWithItsArguments)
{
    addStored("client", FakePrograms::path("mstsc"), "m", "/v:127.0.0.1 \"a b\"");
    controller->start({}, controller->entries[0]);
    ASSERT_TRUE(waitUntil([&] { return fakes.startedCalls("mstsc").size() == 1; }));
    EXPECT_EQ(fakes.startedCalls("mstsc")[0], (QStringList { "/v:127.0.0.1", "a b" }));

    // A failing start reaches the error dialog with the runner's text.
    addStored("broken", "/nonexistent/file.txt", "b");
    fakes.setExitCode(FakePrograms::opener(), 3);
    controller->start({}, controller->entries[1]);
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors[0].startsWith("启动程序出错,error:ShellException("
        + FakePrograms::openCommand("/nonexistent/file.txt") + ", exitCode 3"))
        << errors[0].toStdString();
}
