#pragma once

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/database/database.h"
#include "tools/launch/launchsettings.h"

#include <QCoro/QCoroTask>

// Holds the live copy of the one "configdata" row (id 1) and what the About page shows.
class ConfigController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("config");
    static inline const QString termTypeKey = QStringLiteral("selectTermType");
    static inline const QString secureCrtPathKey = QStringLiteral("secureCRTPath");
    static inline const QString xshellPathKey = QStringLiteral("xshellPath");
    // The show/hide hotkey, as Qt's portable key text ("Ctrl+Alt+V"); "" or missing for none.
    // The look: the seed colour ("#rrggbb") and "light", "dark" or "system".
    static inline const QString themeColorKey = QStringLiteral("themeColor");
    static inline const QString themeModeKey = QStringLiteral("themeLightMode");
    // The folder that keeps every scan's output and finds; "" or missing for none.
    static inline const QString scanLogPathKey = QStringLiteral("scanLogPath");
    static inline const QString hotkeyKey = QStringLiteral("windowsMaxHotKey");

    explicit ConfigController(QObject* parent = nullptr);

    Row configData;
    // Whose client forms the launchers run: this system's (tests choose the Windows ones here).
    Os clientForms = hostOs;
    const QStringList termTypes { QStringLiteral("putty"), QStringLiteral("SecureCRT"),
        QStringLiteral("Xshell") };
    double latestVersion = 0.0;
    QString updateDescription;
    QString upgradeUrl1;
    QString upgradeUrl2;
    QString readmeText;

    // Replaces configData with row 1 as stored; silent when there is none.
    QCoro::Task<void> initConfigData();

    // Writes the record back as row 1 (spare columns become null) and signals "config".
    QCoro::Task<void> upDataConfigPage(Context context);

    // The options page's writes: each sets one key of the record, then stores the whole record.
    // The client of termTypes[index].
    QCoro::Task<void> chooseTermType(Context context, int index);
    // An install path (secureCrtPathKey or xshellPathKey): a null path (a cancelled file choice)
    // stores null, "" (the clear button) stores "".
    QCoro::Task<void> setClientPath(Context context, QString key, QString path);
    // The show/hide hotkey; "" for none.
    QCoro::Task<void> setHotkey(Context context, QString text);
    // The look: both keys at once.
    QCoro::Task<void> setTheme(Context context, QString color, QString mode);
    // The scan log folder; "" for none.
    QCoro::Task<void> setScanLogFolder(Context context, QString folder);
    // What each of them does: sets these keys of the record, then stores the whole record.
    QCoro::Task<void> storeWith(Context context, Row changes);

    void upDataAboutPage() { update({ QStringLiteral("about") }); }

    // Reads the readme file into readmeText and signals "about"; silent when it cannot be read.
    QCoro::Task<void> loadReadme();

    // The keys written back by upDataConfigPage, in column order.
    static const QStringList& storedKeys();

Q_SIGNALS:
    // Row 1 has been read into configData (not sent when there is none).
    void recordLoaded();
};

// Creates and registers the one ConfigController, then starts loading row 1 without waiting.
ConfigController* initConfigData();

// What the launchers are handed at a start: the client settings of the registered record and the
// serial line of the registered TerminalController (nothing configured when neither is there).
LaunchSettings launchSettings();
