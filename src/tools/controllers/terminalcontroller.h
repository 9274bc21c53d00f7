#pragma once

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/database/database.h"
#include "tools/findserialport.h"
#include "tools/launchsettings.h"

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <optional>

class GolibLoader;

// A saved login as the edit dialog hands it back: the columns typed in (the protocol is the
// controller's `selectedProtocol`). `password` is the text the password input held, which is the stored
// cipher text as long as nobody touched it.
struct TermData {
    QString name;
    QString icon;
    QString ip;
    QString port;
    QString username;
    QString password;
    QString back1;
};

// The terminal login form's protocol choice, the serial line's settings and the saved logins of the
// "termdata" table. Signals "terminal" (login form), "termcoleection" (saved logins) and "serial"
// (serial panel).
//
// Passwords of saved logins are only ever held here as the cipher text the native library made; the
// plain text exists for the length of a start and goes straight to the launcher.
class TerminalController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("terminal");
    static inline const QString noProtocol = QStringLiteral("未选择");

    explicit TerminalController(QObject* parent = nullptr);

    bool sshSelected = false;
    bool telnetSelected = false;
    bool rdpSelected = false;
    bool sftpSelected = false;
    bool scpSelected = false;
    bool ftpSelected = false;
    bool httpSelected = false;
    bool httpsSelected = false;

    // Serial login: the port names last listed, the chosen port ("" when none is) and baud rate.
    QStringList serialPorts;
    QString serialPort;
    QString baudRate = defaultBaudRate;
    // Lists the serial ports again and signals "serial".
    void updataSerial();

    // The protocol chosen in the edit dialog.
    QString selectedProtocol = QStringLiteral("SSH");

    // The saved logins as last read; one placeholder row until the first read ends.
    QList<Row> termList;

    // The eight protocols in the order the form tests them.
    static const QStringList& protocols();

    // The checked protocol, or "未选择" when none is.
    QString findProtocol() const;
    bool isSelected(const QString& protocol) const;
    // The boxes are a choice of one: setting a protocol's flag clears the seven others, and
    // clearing it leaves none. Signals "terminal".
    void setSelected(const QString& protocol, bool value);
    // "清空": no protocol chosen. Signals "terminal".
    void clearSelection();
    void upStateTerminal();

    // The form's checks in their order: the message to show, or none.
    static std::optional<QString> checkTarget(const QString& target, const QString& port);
    // A port is empty or a whole number from 1 to 65535.
    static bool isValidPort(const QString& port);

    // "开始" of the form: checks, then starts the checked protocol with the values as typed. Returns at the
    // client's start; the launcher reports its failures.
    void startLogin(Context context, QString target, QString port, QString user, QString password);

    // Reads all saved logins and signals "termcoleection".
    QCoro::Task<void> initTermDataList();

    // "保存" of the form: checks, encrypts the password (an empty one too) and stores a new row named
    // "快速保存" + user + "@" + target; then reads the list again. False when a check failed or the
    // password could not be encrypted (nothing is stored then).
    QCoro::Task<bool> saveLogin(
        Context context, QString target, QString port, QString user, QString password);

    // "点击添加": a new row "新建配置" with every other column empty; then reads the list again.
    QCoro::Task<void> addLogin(Context context);

    // "返回并保存" of the edit dialog for the stored row: the port is checked first (false, with its
    // message, when it is wrong); a password input that still holds the stored text is kept as it is,
    // anything else is encrypted. The row is replaced under its own id, then the list read again.
    QCoro::Task<bool> editLogin(Context context, Row stored, TermData edited);

    // Deletes the saved login with this id, then reads the list again.
    QCoro::Task<void> deleteLogin(QVariant id);

    // Starts a saved login: the stored password is decrypted at this moment and handed on. A password
    // that does not decrypt starts nothing and says so.
    void startFavourite(Context context, Row row);
    // The same with the launcher given (the command bar's, which tests replace).
    using LoginLauncher = std::function<QCoro::Task<void>(
        Context, QString protocol, QString host, QString port, QString user, QString password)>;
    void startFavourite(Context context, Row row, const LoginLauncher& launch);

    // The native library that encrypts and decrypts; tests hand in their own copy.
    void setGolib(GolibLoader* golib) { m_golib = golib; }
    // Where the port names come from (the machine's ports by default); tests hand in their own.
    void setSerialPortLister(std::function<QStringList()> lister) { m_listPorts = std::move(lister); }

private:
    // The flag of each protocol, in the order of protocols().
    static const std::array<bool TerminalController::*, 8>& flags();
    // The cipher text of the password, or none when the library could not make one (logged).
    std::optional<QString> encrypt(const QString& password);
    QCoro::Task<void> store(Context context, Row row);

    GolibLoader* m_golib;
    std::function<QStringList()> m_listPorts = &findSerialPort;
};
