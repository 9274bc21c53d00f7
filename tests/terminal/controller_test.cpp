#include "terminalfixture.h"

#include <QDirIterator>
#include <QSignalSpy>

namespace {

// Every byte of the database folder, after the connection has written everything out.
QByteArray databaseBytes()
{
    runTask(closeDatabase());
    QByteArray all;
    QDirIterator files(programPaths().databaseDir, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        all += file.readAll();
    }
    return all;
}

} // namespace

class StartTest : public TerminalTest {
protected:
    // Starts a login that needs no decryption, and gives the clients started up to then.
    Commands startedAfterwards(Row row)
    {
        row["ip"] = "127.0.0.9";
        row["password"] = "";
        controller->startFavourite(Context(), row);
        return started(1);
    }
};

TEST_F(TerminalTest, StartsWithThePlaceholderRowAndNoProtocol)
{
    ASSERT_EQ(controller->termList.size(), 1);
    const Row& row = controller->termList[0];
    EXPECT_EQ(row["id"].toInt(), 0);
    EXPECT_EQ(row["icon"].toString(), "");
    for (const char* column : { "name", "ip", "port", "username", "password", "back1", "protocol" }) {
        EXPECT_EQ(row[column].toString(), "Loading..") << column;
    }
    EXPECT_EQ(controller->findProtocol(), "未选择");
    EXPECT_EQ(controller->baudRate, "9600");
    EXPECT_EQ(controller->selectedProtocol, "SSH");
}

TEST_F(TerminalTest, ProtocolBoxesAreAChoiceOfOne)
{
    QSignalSpy updates(controller, &Controller::updated);
    controller->setSelected("SSH", true);
    controller->setSelected("RDP", true);
    EXPECT_TRUE(controller->rdpSelected);
    EXPECT_FALSE(controller->sshSelected);
    EXPECT_EQ(controller->findProtocol(), "RDP");
    // Unchecking the checked box leaves none.
    controller->setSelected("RDP", false);
    EXPECT_EQ(controller->findProtocol(), "未选择");
    controller->setSelected("HTTPS", true);
    controller->clearSelection();
    EXPECT_EQ(controller->findProtocol(), "未选择");
    ASSERT_EQ(updates.size(), 5);
    for (const auto& signal : updates) {
        EXPECT_EQ(signal[0].toStringList(), QStringList { "terminal" });
    }
    // Flags set by hand: the first in the form's order wins.
    controller->httpsSelected = true;
    controller->telnetSelected = true;
    EXPECT_EQ(controller->findProtocol(), "TELNET");
}

TEST_F(TerminalTest, FormChecksTargetAndPortBeforeStartingOrSaving)
{
    const struct {
        const char* target;
        const char* port;
        const char* message; // "" when the check passes
    } cases[] = {
        { "", "22", "目标地址不能为空!" },
        { "", "0", "目标地址不能为空!" },
        { "127.0.0.1", "0", "端口填写错误!" },
        { "127.0.0.1", "65536", "端口填写错误!" },
        { "127.0.0.1", "1.5", "端口填写错误!" },
        { "127.0.0.1", "2a", "端口填写错误!" },
        { "127.0.0.1", "", "" },
        { "127.0.0.1", "1", "" },
        { "127.0.0.1", "65535", "" },
        { "127.0.0.1", "022", "" },
    };
    controller->setSelected("SSH", true);
    Commands expected;
    for (const auto& c : cases) {
        errors.clear();
        controller->startLogin(Context(), c.target, c.port, "root", "pw");
        if (*c.message) {
            EXPECT_EQ(errors, QStringList { c.message }) << c.target << " " << c.port;
            EXPECT_FALSE(runTask(controller->saveLogin(Context(), c.target, c.port, "root", "pw")));
            EXPECT_EQ(errors.size(), 2);
        } else {
            EXPECT_TRUE(errors.isEmpty()) << c.port;
            const QStringList port = QString(c.port).isEmpty() ? QStringList() : QStringList { "-P", c.port };
            expected << puttySsh(QStringList { "-l", "root", "-pw", "pw" } + port + QStringList { c.target });
            // One after the other, so the record keeps their order.
            EXPECT_EQ(started(expected.size()), expected);
        }
    }
    EXPECT_EQ(started(expected.size()), expected);
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(TerminalTest, WithoutAProtocolStartFindsNoneAndSaveRefuses)
{
    controller->setSelected("RDP", true);
    controller->setSelected("RDP", false);
    controller->startLogin(Context(), "127.0.0.1", "", "admin", testSecret);
    EXPECT_EQ(errors, QStringList { "没有找到登录协议" });
    errors.clear();
    EXPECT_FALSE(runTask(controller->saveLogin(Context(), "127.0.0.1", "", "admin", testSecret)));
    EXPECT_EQ(errors, QStringList { "请选择协议" });
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(TerminalTest, SavedLoginKeepsOnlyTheCipherTextAndStartsWithThePlainPassword)
{
    controller->setSelected("SSH", true);
    ASSERT_TRUE(runTask(controller->saveLogin(Context(), "127.0.0.1", "2323", "root", testSecret)));
    const QList<Row> rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    const Row& row = rows[0];
    EXPECT_EQ(row["name"].toString(), "快速保存root@127.0.0.1");
    EXPECT_EQ(row["icon"].toString(), "");
    EXPECT_EQ(row["ip"].toString(), "127.0.0.1");
    EXPECT_EQ(row["port"].toString(), "2323");
    EXPECT_EQ(row["username"].toString(), "root");
    EXPECT_EQ(row["protocol"].toString(), "SSH");
    EXPECT_EQ(row["back1"].toString(), "");
    EXPECT_TRUE(row["back2"].isNull());
    const QString cipher = row["password"].toString();
    EXPECT_FALSE(cipher.isEmpty());
    EXPECT_FALSE(cipher.contains(testSecretMark));
    EXPECT_EQ(controller->termList, rows);

    controller->startFavourite(Context(), controller->termList[0]);
    EXPECT_EQ(
        started(1), Commands { puttySsh({ "-l", "root", "-pw", testSecret, "-P", "2323", "127.0.0.1" }) });
    EXPECT_TRUE(errors.isEmpty());
    // Nothing the program keeps holds the password in clear.
    EXPECT_FALSE(controller->termList[0]["password"].toString().contains(testSecretMark));
    EXPECT_FALSE(databaseBytes().contains(testSecretMark));
    // The form keeps its inputs and the list is read again after the save.
    EXPECT_EQ(controller->findProtocol(), "SSH");
}

TEST_F(TerminalTest, EmptyPasswordIsStoredEncryptedAndStartsEmpty)
{
    controller->setSelected("SSH", true);
    ASSERT_TRUE(runTask(controller->saveLogin(Context(), "127.0.0.1", "", "root", "")));
    const Row row = storedRows().value(0);
    EXPECT_EQ(row["name"].toString(), "快速保存root@127.0.0.1");
    EXPECT_FALSE(row["password"].toString().isEmpty());
    EXPECT_EQ(golib->aesDecryptCBC(row["password"].toString()), "");
    // Xshell shows what it got: the user without a password.
    config->configData["selectTermType"] = "Xshell";
    controller->startFavourite(Context(), row);
    EXPECT_EQ(started(1), (Commands { { FakePrograms::name("Xshell"), "-url", "ssh://root@127.0.0.1" } }));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TerminalTest, EditKeepsAnUntouchedCipherTextAndEncryptsAnyChange)
{
    controller->setSelected("SSH", true);
    ASSERT_TRUE(runTask(controller->saveLogin(Context(), "127.0.0.1", "22", "root", testSecret)));
    ASSERT_TRUE(runTask(controller->saveLogin(Context(), "127.0.0.2", "22", "other", "x")));
    const Row stored = storedRows()[0];
    const QString cipher = stored["password"].toString();

    TermData edited { "lab", "/tmp/lab.png", "127.0.0.3", "2222", "admin", cipher, "lab1" };
    controller->selectedProtocol = "RDP";
    ASSERT_TRUE(runTask(controller->editLogin(Context(), stored, edited)));
    QList<Row> rows = storedRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["id"], stored["id"]);
    EXPECT_EQ(rows[0]["name"].toString(), "lab");
    EXPECT_EQ(rows[0]["icon"].toString(), "/tmp/lab.png");
    EXPECT_EQ(rows[0]["ip"].toString(), "127.0.0.3");
    EXPECT_EQ(rows[0]["port"].toString(), "2222");
    EXPECT_EQ(rows[0]["username"].toString(), "admin");
    EXPECT_EQ(rows[0]["back1"].toString(), "lab1");
    EXPECT_EQ(rows[0]["protocol"].toString(), "RDP");
    EXPECT_EQ(rows[0]["password"].toString(), cipher); // byte for byte
    EXPECT_EQ(controller->termList, rows);

    // A new password is encrypted; an emptied one becomes the cipher text of the empty password.
    edited.password = testSecret + "2";
    ASSERT_TRUE(runTask(controller->editLogin(Context(), rows[0], edited)));
    const QString changed = storedRows()[0]["password"].toString();
    EXPECT_NE(changed, cipher);
    EXPECT_EQ(golib->aesDecryptCBC(changed), testSecret + "2");
    edited.password = "";
    ASSERT_TRUE(runTask(controller->editLogin(Context(), storedRows()[0], edited)));
    const QString emptied = storedRows()[0]["password"].toString();
    EXPECT_FALSE(emptied.isEmpty());
    EXPECT_EQ(golib->aesDecryptCBC(emptied), "");
    EXPECT_FALSE(databaseBytes().contains(testSecretMark));

    // A wrong port keeps the dialog's row as it was.
    for (const char* port : { "0", "65536" }) {
        edited.port = port;
        edited.name = "changed";
        EXPECT_FALSE(runTask(controller->editLogin(Context(), storedRows()[0], edited)));
    }
    EXPECT_EQ(errors, QStringList(2, "端口填写错误!"));
    EXPECT_EQ(storedRows()[0]["name"].toString(), "lab");
    EXPECT_EQ(storedRows()[1]["ip"].toString(), "127.0.0.2");
}

TEST_F(TerminalTest, AddedLoginIsEmptyAndDeletingTheLastLeavesAnEmptyList)
{
    runTask(controller->addLogin(Context()));
    ASSERT_EQ(controller->termList.size(), 1);
    const Row row = controller->termList[0];
    EXPECT_EQ(row["name"].toString(), "新建配置");
    for (const char* column : { "icon", "ip", "port", "username", "password", "protocol", "back1" }) {
        EXPECT_EQ(row[column], QVariant(QString())) << column;
    }
    // Its target is empty: that is said before anything else.
    controller->startFavourite(Context(), row);
    EXPECT_EQ(errors, QStringList { "目标地址不能为空." });
    // With a target, its empty protocol is one the launcher does not know.
    Row withTarget = row;
    withTarget["ip"] = "127.0.0.1";
    controller->startFavourite(Context(), withTarget);
    EXPECT_EQ(errors, QStringList({ "目标地址不能为空.", "没有找到登录协议" }));

    // The list loses that one row; it is not read again.
    QSignalSpy updates(controller, &Controller::updated);
    QSignalSpy rows(controller, &Controller::rowChanged);
    runTask(controller->deleteLogin(row["id"]));
    EXPECT_TRUE(controller->termList.isEmpty());
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_TRUE(updates.isEmpty());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "termcoleection");
    EXPECT_EQ(rows[0][1].value<Controller::RowChange>(), Controller::RowChange::Remove);
}

TEST_F(StartTest, PasswordThatDoesNotDecryptStartsNothingAndSaysSo)
{
    controller->setSelected("SSH", true);
    ASSERT_TRUE(runTask(controller->saveLogin(Context(), "127.0.0.1", "", "root", testSecret)));
    const Row stored = storedRows()[0];
    const QString cipher = stored["password"].toString();
    const QString undecryptable
        = "保存的密码无法解密(配置被改动或密钥文件丢失),未启动登录.请编辑该配置重新输入密码";

    // An altered row: one character of the cipher text changed, or the text cut short.
    Row altered = stored;
    QString flipped = cipher;
    flipped[5] = flipped[5] == u'A' ? u'B' : u'A';
    for (const QString& text : { flipped, cipher.left(cipher.size() - 4), QString("Loading..") }) {
        altered["password"] = text;
        controller->startFavourite(Context(), altered);
    }
    EXPECT_EQ(errors, QStringList(3, undecryptable));

    // The key file lost: a library with no key beside it cannot read what the first one wrote.
    QTemporaryDir other;
    std::unique_ptr<GolibLoader> keyless = copyOfBuiltLibrary(other.path());
    ASSERT_TRUE(keyless);
    controller->setGolib(keyless.get());
    errors.clear();
    controller->startFavourite(Context(), stored);
    EXPECT_EQ(errors, QStringList { undecryptable });
    // Nothing was started: the first client to start is the one started now.
    EXPECT_EQ(startedAfterwards(stored), Commands { puttySsh({ "127.0.0.9" }) });
    for (const QString& error : errors) {
        EXPECT_FALSE(error.contains(testSecretMark));
    }
}

TEST_F(StartTest, WithoutTheNativeLibraryNothingIsSavedOrStartedAndNoDialogShows)
{
    controller->setSelected("SSH", true);
    ASSERT_TRUE(runTask(controller->saveLogin(Context(), "127.0.0.1", "", "root", testSecret)));
    const Row stored = storedRows()[0];

    GolibLoader missing(dir.filePath("nowhere/golib.a"));
    controller->setGolib(&missing);
    EXPECT_FALSE(runTask(controller->saveLogin(Context(), "127.0.0.2", "", "root", testSecret)));
    TermData edited { "x", "", "127.0.0.1", "", "root", "new", "" };
    EXPECT_FALSE(runTask(controller->editLogin(Context(), stored, edited)));
    controller->startFavourite(Context(), stored);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(startedAfterwards(stored), Commands { puttySsh({ "127.0.0.9" }) });
    EXPECT_EQ(storedRows(), QList<Row> { stored });
    // An untouched cipher text is stored again without the library.
    edited.password = stored["password"].toString();
    EXPECT_TRUE(runTask(controller->editLogin(Context(), stored, edited)));
    EXPECT_EQ(storedRows()[0]["name"].toString(), "x");
}
