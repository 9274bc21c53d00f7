#include "page/config/hotkeyconfig.h"

#include "page/hotkey/globalhotkey.h"
#include "page/hotkey/hotkeychord.h"
#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/textpieces.h"
#include "theme/themedata.h"
#include "tools/controllers/configcontroller.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

HotkeyConfigWindow::HotkeyConfigWindow(QWidget* parent)
    : QWidget(parent)
    , config(Registry::find<ConfigController>(ConfigController::tag))
{
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("快捷键"), 5);
    auto* card = new QWidget;
    auto* rows = outlinedCard<QVBoxLayout>(card, QMargins(12, 12, 12, 12), 5);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(optionLabel(QStringLiteral("显示/隐藏快捷键:")));
    hotkeyField = new QKeySequenceEdit;
    hotkeyField->setObjectName(QStringLiteral("hotkeyField"));
    hotkeyField->setMaximumWidth(240);
    hotkeyField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hotkeyField->setToolTip(QStringLiteral("点击后按下组合键,例如 Ctrl+Alt+V"));
    hotkeyField->setAccessibleName(QStringLiteral("显示/隐藏快捷键"));
    row->addWidget(hotkeyField, 1);
    auto* clearButton = new QPushButton(QStringLiteral("清除"));
    clearButton->setObjectName(QStringLiteral("hotkeyClear"));
    row->addWidget(clearButton);
    row->addStretch();
    rows->addLayout(row);

    note = new QLabel;
    note->setObjectName(QStringLiteral("hotkeyNote"));
    note->setWordWrap(true);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, themeColors().onSurfaceVariant);
    note->setPalette(palette);
    rows->addWidget(note);
    layout->addWidget(card);

    GlobalHotkey& hotkey = GlobalHotkey::instance();
    if (hotkey.supported()) {
        note->setText(QStringLiteral("在任何程序中按下此组合键即可显示本窗口,窗口在前时按下则隐藏"));
    } else {
        note->setText(hotkey.unsupportedReason());
        hotkeyField->setEnabled(false);
        clearButton->setEnabled(false);
    }

    connect(hotkeyField, &QKeySequenceEdit::editingFinished, this, [this]() { choose(); });
    connect(clearButton, &QPushButton::clicked, this, [this]() { clearHotkey(); });
    bindUpdates(this, config, { QStringLiteral("config") }, [this]() { refresh(); });
    refresh();
}

void HotkeyConfigWindow::refresh()
{
    const std::optional<QKeyCombination> stored
        = parseHotkey(config->configData.value(ConfigController::hotkeyKey).toString());
    hotkeyField->setKeySequence(stored ? QKeySequence(*stored) : QKeySequence());
}

void HotkeyConfigWindow::choose()
{
    const QKeySequence typed = hotkeyField->keySequence();
    // Nothing typed, or the hotkey itself pressed in the field (the grab takes the key, the field only
    // sees Ctrl and Alt and starts over): the stored combination stays and shows again.
    if (typed.isEmpty()) {
        refresh();
        return;
    }
    // One combination: a second chord typed into the field is not kept.
    const QKeyCombination chord = typed[0];
    const QString problem = hotkeyProblem(chord);
    if (!problem.isEmpty()) {
        refresh();
        showErrDialog(this, problem);
        return;
    }
    const QString text = hotkeyText(chord);
    if (text == config->configData.value(ConfigController::hotkeyKey).toString()) {
        refresh();
        return;
    }
    switch (GlobalHotkey::instance().set(chord)) {
    case GlobalHotkey::Outcome::Grabbed:
        startDetached(config->setHotkey(Context(this), text), "configuration save");
        return;
    case GlobalHotkey::Outcome::Taken:
        refresh();
        showErrDialog(this,
            QStringLiteral("快捷键 %1 已被其他程序占用,未保存,请换一个组合")
                .arg(QKeySequence(chord).toString(QKeySequence::NativeText)));
        return;
    case GlobalHotkey::Outcome::Unsupported:
        refresh();
        showErrDialog(this, GlobalHotkey::instance().unsupportedReason());
        return;
    }
}

void HotkeyConfigWindow::clearHotkey()
{
    GlobalHotkey::instance().clear();
    hotkeyField->clear();
    if (!config->configData.value(ConfigController::hotkeyKey).toString().isEmpty()) {
        startDetached(config->setHotkey(Context(this), QString::fromLatin1("")), "configuration save");
    }
}

void toggleWindowFromHotkey(QWidget* window)
{
    if (window->isVisible() && !window->isMinimized() && window->isActiveWindow()) {
        window->showMinimized();
        return;
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void installStoredHotkey(ConfigController* config, QWidget* window)
{
    QPointer<QWidget> target(window);
    QObject::connect(&GlobalHotkey::instance(), &GlobalHotkey::activated, window, [target]() {
        if (target) {
            toggleWindowFromHotkey(target);
        }
    });
    const auto grabStored = [config]() {
        const std::optional<QKeyCombination> stored
            = parseHotkey(config->configData.value(ConfigController::hotkeyKey).toString());
        if (stored) {
            GlobalHotkey::instance().set(*stored);
        }
    };
    QObject::connect(config, &ConfigController::recordLoaded, window, grabStored);
    if (!config->configData.isEmpty()) {
        grabStored();
    }
}
