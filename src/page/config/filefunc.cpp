#include "page/config/filefunc.h"

#include "page/layout/filedialogs.h"

#include <QFileDialog>

namespace {
FilePicker& filePicker()
{
    static FilePicker picker;
    return picker;
}
} // namespace

void setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

QCoro::Task<QString> pickFileFullPathName(QWidget* parent)
{
    if (filePicker()) {
        co_return filePicker()(parent);
    }
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("pickFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("可执行文件 (*.exe)"));
    // Windows names ignore case: "PUTTY.EXE" is an executable too.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    auto chosen = chosenFile(dialog);
    co_return co_await std::move(chosen);
}
