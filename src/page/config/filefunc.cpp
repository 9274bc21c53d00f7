#include "page/config/filefunc.h"

#include <QFileDialog>
#include <QPointer>

#include <QCoro/QCoroSignal>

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
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("pickFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("可执行文件 (*.exe)"));
    // Windows names ignore case: "PUTTY.EXE" is an executable too.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog) {
        co_return QString();
    }
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

namespace {
FilePicker& folderPicker()
{
    static FilePicker picker;
    return picker;
}
} // namespace

void setFolderPicker(FilePicker picker)
{
    folderPicker() = std::move(picker);
}

QCoro::Task<QString> pickFolderFullPathName(QWidget* parent)
{
    if (folderPicker()) {
        co_return folderPicker()(parent);
    }
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("pickFolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog) {
        co_return QString();
    }
    const QStringList folders = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return folders.isEmpty() ? QString() : QDir::toNativeSeparators(folders.first());
}
