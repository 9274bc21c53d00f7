#pragma once

#include "tools/platform/platform.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// Asks for one executable file (".exe" on Windows, one that may be run on Linux); yields its full path,
// or a null text when the user cancels. The dialog is window-modal over `parent`'s window and does not
// block the event loop.
QCoro::Task<QString> pickFileFullPathName(QWidget* parent = nullptr, Os os = hostOs);

// Replaces the file dialog, e.g. in tests; an empty function brings the dialog back.
using FilePicker = std::function<QString(QWidget* parent)>;
void setFilePicker(FilePicker picker);

// Asks for one existing folder; yields its full path, or a null text when the user cancels.
QCoro::Task<QString> pickFolderFullPathName(QWidget* parent = nullptr);
// Replaces the folder dialog, e.g. in tests; an empty function brings the dialog back.
void setFolderPicker(FilePicker picker);
