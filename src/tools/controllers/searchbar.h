#pragma once

// The command bar's commands: a text that begins with qs, start, cmd, ipset, term or serial and a
// blank starts a quick-launch entry, a client for a target, a program or a port test, applies saved IP
// settings, starts a saved login or opens a serial line. Problems end in the error dialog or in
// silence, never in a failure to the caller.

#include "tools/context.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

// Where the commands hand their work. The program's own launchers unless replaced; the command window
// and the port test are windows, which the user interface installs (setBarWindows).
struct BarLaunchers {
    std::function<QCoro::Task<void>(Context, QString path, QString arguments)> start;
    std::function<void(Context, QString program, QStringList arguments)> commandWindow;
    std::function<void(Context, QString host, QString port)> portTest;
    std::function<QCoro::Task<void>(
        Context, QString protocol, QString host, QString port, QString user, QString password)>
        login;
    std::function<QCoro::Task<void>(Context, QString host, QString port, QString user, QString password)>
        mstsc;
    std::function<QCoro::Task<void>(
        Context, QString scheme, QString host, QString port, QString user, QString password)>
        winScp;
    std::function<QCoro::Task<void>(Context, QString host, QString port)> http;
    std::function<QCoro::Task<void>(Context, QString host, QString port)> https;
    std::function<QCoro::Task<void>(Context)> serial;

    static BarLaunchers programs();
};

BarLaunchers& barLaunchers();
void setBarWindows(std::function<void(Context, QString, QStringList)> commandWindow,
    std::function<void(Context, QString, QString)> portTest);
// Back to the program's launchers with no windows (tests start from there).
void resetBarLaunchers();

// One command of the command bar (the command gate hands it only texts that begin with a command word).
void searchBarRun(Context context, QString text);
