#include "page/config/filefunc.h"

#include "page/layout/filedialogs.h"
#include "tools/launch/launchsettings.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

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

namespace {

class RunnableFiles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files) {
            return true;
        }
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }
};

} // namespace

QCoro::Task<QString> pickFileFullPathName(QWidget* parent, Os os)
{
    if (filePicker()) {
        co_return filePicker()(parent);
    }
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("pickFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QString nameFilter = clientProgramNameFilter(os);
    if (!nameFilter.isEmpty()) {
        dialog->setNameFilter(nameFilter);
        // Windows names ignore case: "PUTTY.EXE" is an executable too.
        dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    } else {
        // Folders to walk through, and the files that may be run (the dialog's own permission filter
        // cannot say "executable only", so a proxy model does).
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setProxyModel(new RunnableFiles(dialog));
    }
    auto chosen = chosenFile(dialog);
    co_return co_await std::move(chosen);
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
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("pickFolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    auto chosen = chosenFile(dialog);
    co_return co_await std::move(chosen);
}
