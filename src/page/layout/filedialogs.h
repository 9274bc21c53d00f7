#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QFileDialog;

// Shows the file dialog window-modal without blocking the event loop; yields the chosen file's full
// path, or a null text when the user cancels. The dialog goes afterwards.
QCoro::Task<QString> chosenFile(QFileDialog* dialog);

enum class FileChoice { Open, Save };

// Asks for a file to read (an existing one) or to write, of the name filter's kind.
QCoro::Task<QString> askFileName(QWidget* parent, FileChoice choice, QString title, QString nameFilter);

// Replaces the dialog of askFileName, e.g. in tests; an empty function brings the dialog back.
using FileNameAsker = std::function<QString(QWidget* parent, FileChoice choice)>;
void setFileNameAsker(FileNameAsker asker);
