#include "tools/controllers/terminalcontroller.h"

#include "tools/findserialport.h"
#include "tools/golib/golibloader.h"
#include "tools/nettest.h"
#include "tools/registry.h"
#include "tools/tasks.h"
#include "tools/typename.h"

#include <QPointer>

#include <typeinfo>

namespace {

const QString termTable = QStringLiteral("termdata");
const QString portError = QStringLiteral("端口填写错误!");
// Shown when a saved login's password cannot be turned back into plain text: the row was changed
// outside the program, or the key file beside the native library is gone or another one.
const QString undecryptable
    = QStringLiteral("保存的密码无法解密(配置被改动或密钥文件丢失),未启动登录.请编辑该配置重新输入密码");

QString columnText(const Row& row, const char* column)
{
    return textOf(row, QString::fromLatin1(column));
}

} // namespace

TerminalController::TerminalController(QObject* parent)
    : Controller(parent)
    , m_golib(&GolibLoader::instance())
{
    Row placeholder;
    placeholder.insert(QStringLiteral("id"), 0);
    placeholder.insert(QStringLiteral("icon"), QString());
    for (const char* column : { "name", "ip", "port", "username", "password", "back1", "protocol" }) {
        placeholder.insert(QString::fromLatin1(column), loadingText);
    }
    termList.append(placeholder);

    // The serial launchers read the line of the registered controller, made here when there is none.
    setSerialLineReader([]() {
        const auto* terminal = Registry::put<TerminalController>(tag);
        return SerialLine { terminal->serialPort, terminal->baudRate };
    });
}

const QStringList& TerminalController::protocols()
{
    static const QStringList names { "SSH", "TELNET", "RDP", "SFTP", "SCP", "FTP", "HTTP", "HTTPS" };
    return names;
}

const std::array<bool TerminalController::*, 8>& TerminalController::flags()
{
    static constexpr std::array<bool TerminalController::*, 8> members { &TerminalController::sshSelected,
        &TerminalController::telnetSelected, &TerminalController::rdpSelected,
        &TerminalController::sftpSelected, &TerminalController::scpSelected, &TerminalController::ftpSelected,
        &TerminalController::httpSelected, &TerminalController::httpsSelected };
    return members;
}

bool TerminalController::isSelected(const QString& protocol) const
{
    const qsizetype at = protocols().indexOf(protocol);
    return at >= 0 && this->*flags()[at];
}

QString TerminalController::findProtocol() const
{
    for (const QString& protocol : protocols()) {
        if (isSelected(protocol)) {
            return protocol;
        }
    }
    return noProtocol;
}

void TerminalController::setSelected(const QString& protocol, bool value)
{
    for (bool TerminalController::*flag : flags()) {
        this->*flag = false;
    }
    if (const qsizetype at = protocols().indexOf(protocol); at >= 0) {
        this->*flags()[at] = value;
    }
    upStateTerminal();
}

void TerminalController::clearSelection()
{
    setSelected(QString(), false);
}

void TerminalController::upStateTerminal()
{
    update({ QStringLiteral("terminal") });
}

bool TerminalController::isValidPort(const QString& port)
{
    if (port.isEmpty()) {
        return true;
    }
    for (const QChar c : port) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    bool ok = false;
    const int number = port.toInt(&ok);
    return ok && number >= 1 && number <= 65535;
}

std::optional<QString> TerminalController::checkTarget(const QString& target, const QString& port)
{
    if (target.isEmpty()) {
        return QStringLiteral("目标地址不能为空!");
    }
    if (!isValidPort(port)) {
        return portError;
    }
    return std::nullopt;
}

void TerminalController::startLogin(
    Context context, QString target, QString port, QString user, QString password)
{
    if (const auto message = checkTarget(target, port)) {
        reportError(context, *message);
        return;
    }
    const QString protocol = findProtocol();
    upStateTerminal();
    startDetached(terminalRun(context, protocol, target, port, user, password), "login start");
}

QCoro::Task<void> TerminalController::initTermDataList()
{
    QPointer<TerminalController> self(this);
    auto query = queryallDataFromTable(termTable);
    QList<Row> rows = co_await std::move(query);
    if (!self) {
        co_return;
    }
    termList = std::move(rows);
    update({ QStringLiteral("termcoleection") });
}

std::optional<QString> TerminalController::encrypt(const QString& password)
{
    try {
        return m_golib->aesEncryptCBC(password);
    } catch (const GolibError& error) {
        // The reason names the library's file or the library's own complaint, never the password.
        qWarning("saved login not stored: %s", error.what());
        return std::nullopt;
    }
}

QCoro::Task<void> TerminalController::store(Context context, Row row)
{
    QPointer<TerminalController> self(this);
    try {
        auto save = saveData(context, termTable, std::move(row));
        co_await std::move(save);
    } catch (const std::exception& error) {
        // The database layer reports what it reports; the list then shows what the table holds.
        qWarning("saved login not stored (%s)", readableTypeName(typeid(error)).c_str());
    }
    if (!self) {
        co_return;
    }
    auto reload = initTermDataList();
    co_await std::move(reload);
}

QCoro::Task<bool> TerminalController::saveLogin(
    Context context, QString target, QString port, QString user, QString password)
{
    if (const auto message = checkTarget(target, port)) {
        reportError(context, *message);
        co_return false;
    }
    const QString protocol = findProtocol();
    if (protocol == noProtocol) {
        reportError(context, QStringLiteral("请选择协议"));
        co_return false;
    }
    const std::optional<QString> cipher = encrypt(password);
    if (!cipher) {
        co_return false;
    }
    Row row;
    row.insert(QStringLiteral("name"), QStringLiteral("快速保存") + user + u'@' + target);
    row.insert(QStringLiteral("icon"), QString());
    row.insert(QStringLiteral("ip"), target);
    row.insert(QStringLiteral("port"), port);
    row.insert(QStringLiteral("username"), user);
    row.insert(QStringLiteral("password"), *cipher);
    row.insert(QStringLiteral("back1"), QString());
    row.insert(QStringLiteral("protocol"), protocol);
    auto save = store(context, std::move(row));
    co_await std::move(save);
    co_return true;
}

QCoro::Task<void> TerminalController::addLogin(Context context)
{
    Row row;
    row.insert(QStringLiteral("name"), QStringLiteral("新建配置"));
    for (const char* column : { "icon", "ip", "port", "username", "password", "protocol", "back1" }) {
        row.insert(QString::fromLatin1(column), QString());
    }
    auto save = store(context, std::move(row));
    co_await std::move(save);
}

QCoro::Task<bool> TerminalController::editLogin(Context context, Row stored, TermData edited)
{
    if (!isValidPort(edited.port)) {
        reportError(context, portError);
        co_return false;
    }
    // An untouched input still holds the cipher text: it is stored again byte for byte.
    QString password = edited.password;
    if (password != stored.value(QStringLiteral("password")).toString()) {
        const std::optional<QString> cipher = encrypt(password);
        if (!cipher) {
            co_return false;
        }
        password = *cipher;
    }
    Row row;
    row.insert(QStringLiteral("id"), stored.value(QStringLiteral("id")));
    row.insert(QStringLiteral("name"), edited.name);
    row.insert(QStringLiteral("icon"), edited.icon);
    row.insert(QStringLiteral("ip"), edited.ip);
    row.insert(QStringLiteral("port"), edited.port);
    row.insert(QStringLiteral("username"), edited.username);
    row.insert(QStringLiteral("password"), password);
    row.insert(QStringLiteral("back1"), edited.back1);
    row.insert(QStringLiteral("protocol"), selectedProtocol);
    auto save = store(context, std::move(row));
    co_await std::move(save);
    co_return true;
}

QCoro::Task<void> TerminalController::deleteLogin(QVariant id)
{
    QPointer<TerminalController> self(this);
    QVariantList ids;
    ids << id;
    auto remove = deleteData(termTable, ids);
    co_await std::move(remove);
    if (!self) {
        co_return;
    }
    auto reload = initTermDataList();
    co_await std::move(reload);
}

void TerminalController::startFavourite(Context context, Row row)
{
    startFavourite(std::move(context), std::move(row), &terminalRun);
}

void TerminalController::startFavourite(Context context, Row row, const LoginLauncher& launch)
{
    const QString ip = columnText(row, "ip");
    if (ip.isEmpty()) {
        reportError(context, QStringLiteral("目标地址不能为空."));
        return;
    }
    const QString stored = columnText(row, "password");
    QString password;
    if (!stored.isEmpty()) {
        try {
            password = m_golib->aesDecryptCBC(stored);
        } catch (const GolibError& error) {
            if (error.reason() == GolibError::Reason::Refused) {
                reportError(context, undecryptable);
            } else {
                qWarning("saved login not started: %s", error.what());
            }
            return;
        }
    }
    startDetached(launch(context, columnText(row, "protocol"), ip, columnText(row, "port"),
                      columnText(row, "username"), password),
        "saved login start");
}

void TerminalController::updataSerial()
{
    serialPorts = m_listPorts();
    update({ QStringLiteral("serial") });
}
