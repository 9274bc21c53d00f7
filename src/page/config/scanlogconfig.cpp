#include "page/config/scanlogconfig.h"

#include "page/config/filefunc.h"
#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/textpieces.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/configcontroller.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ScanLogConfigWindow::ScanLogConfigWindow(QWidget* parent)
    : QWidget(parent)
    , config(Registry::find<ConfigController>(ConfigController::tag))
{
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("扫描日志"), 5);
    auto* card = new QWidget;
    auto* row = outlinedCard<QHBoxLayout>(card, QMargins(12, 12, 12, 12));
    row->addWidget(optionLabel(QStringLiteral("保存位置:   ")));
    folderField = new QLineEdit;
    folderField->setObjectName(QStringLiteral("scanLogPathField"));
    folderField->setMaximumWidth(400);
    folderField->setMinimumWidth(120);
    folderField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    folderField->setReadOnly(true);
    folderField->setPlaceholderText(QStringLiteral("     不保存;浏览选择一个文件夹后每次扫描结束时保存结果"));
    QAction* clear
        = folderField->addAction(materialIcon(QStringLiteral("close"), 18, themeColors().onSurfaceVariant),
            QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("scanLogClear"));
    clear->setToolTip(QStringLiteral("不再保存扫描日志"));
    connect(clear, &QAction::triggered, this, [this]() {
        startDetached(config->setScanLogFolder(Context(this), QString::fromLatin1("")), "configuration save");
    });
    row->addWidget(folderField, 1);
    row->addSpacing(10);
    auto* browseButton = new QPushButton(QStringLiteral("浏览"));
    browseButton->setObjectName(QStringLiteral("scanLogBrowse"));
    connect(
        browseButton, &QPushButton::clicked, this, [this]() { startDetached(browse(), "folder choice"); });
    row->addWidget(browseButton);
    row->addStretch();
    layout->addWidget(card);

    bindUpdates(this, config, { QStringLiteral("config") }, [this]() { refresh(); });
    refresh();
}

void ScanLogConfigWindow::refresh()
{
    folderField->setText(config->configData.value(ConfigController::scanLogPathKey).toString());
}

QCoro::Task<void> ScanLogConfigWindow::browse()
{
    QPointer<ScanLogConfigWindow> self(this);
    auto pick = pickFolderFullPathName(this);
    const QString folder = co_await std::move(pick);
    // A cancelled choice keeps the folder there was.
    if (!self || folder.isNull()) {
        co_return;
    }
    auto store = self->config->setScanLogFolder(Context(self), folder);
    co_await std::move(store);
}
