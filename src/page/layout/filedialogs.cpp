#include "page/layout/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace {

FileNameAsker& asker()
{
    static FileNameAsker installed;
    return installed;
}

} // namespace

QCoro::Task<QString> chosenFile(QFileDialog* opened)
{
    QPointer<QFileDialog> dialog = opened;
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog) {
        co_return QString();
    }
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

void setFileNameAsker(FileNameAsker installed)
{
    asker() = std::move(installed);
}

QCoro::Task<QString> askFileName(QWidget* parent, FileChoice choice, QString title, QString nameFilter)
{
    if (asker()) {
        co_return asker()(parent, choice);
    }
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setObjectName(QStringLiteral("askFileDialog"));
    dialog->setNameFilter(nameFilter);
    if (choice == FileChoice::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(QStringLiteral("json"));
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    auto chosen = chosenFile(dialog);
    co_return co_await std::move(chosen);
}
