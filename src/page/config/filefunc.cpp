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
