#include "page/config/terminalconfig.h"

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
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A choice that reacts to a click anywhere on its whole width, not only on its circle and title.
class WideRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

TerminalConfigWindow::TerminalConfigWindow(QWidget* parent)
    : QWidget(parent)
    , config(Registry::find<ConfigController>(ConfigController::tag))
{
    const ColorScheme& c = themeColors();
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("命令行终端工具配置"), 5);

    auto* card = new QWidget;
    auto* rows = outlinedCard<QVBoxLayout>(card, QMargins(12, 12, 12, 12));

    auto* radios = new QHBoxLayout;
    radios->setSpacing(0);
    m_termTypes = new QButtonGroup(this);
    const QStringList titles { QStringLiteral("PuTTY"), QStringLiteral("SecureCRT"),
        QStringLiteral("Xshell") };
    for (int i = 0; i < titles.size(); ++i) {
        // Xshell says beside its name where it is for Windows only.
        const QString note
            = config->termTypes[i] == QLatin1String("Xshell") ? xshellNote(config->clientForms) : QString();
        auto* radio = new WideRadioButton(note.isEmpty() ? titles[i] : titles[i] + u' ' + note);
        radio->setObjectName(QStringLiteral("termType_") + config->termTypes[i]);
        // 200 wide where the column has room; in a narrow one they close up to their titles.
        radio->setMaximumWidth(200);
        radio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_termTypes->addButton(radio, i);
        radios->addWidget(radio, 1);
    }
    radios->addStretch();
    rows->addLayout(radios);
    rows->addSpacing(10);

    const auto pathRow = [&](const QString& label, const QString& key, const QString& name) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(optionLabel(label));
        auto* field = new QLineEdit;
        field->setObjectName(name + QStringLiteral("PathField"));
        // 400 wide where the column has room, narrower in a narrow one: the card fits its column.
        field->setMaximumWidth(400);
        field->setMinimumWidth(120);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        field->setReadOnly(true);
        field->setPlaceholderText(QStringLiteral("     浏览选择可执行文件"));
        QAction* clear = field->addAction(
            materialIcon(QStringLiteral("close"), 18, c.onSurfaceVariant), QLineEdit::TrailingPosition);
        clear->setObjectName(name + QStringLiteral("Clear"));
        connect(clear, &QAction::triggered, this, [this, key]() {
            startDetached(
                config->setClientPath(Context(this), key, QStringLiteral("")), "configuration save");
        });
        row->addWidget(field, 1);
        row->addSpacing(10);
        auto* browseButton = new QPushButton(QStringLiteral("浏览"));
        browseButton->setObjectName(name + QStringLiteral("Browse"));
        connect(browseButton, &QPushButton::clicked, this,
            [this, key]() { startDetached(browse(key), "file choice"); });
        row->addWidget(browseButton);
        row->addStretch();
        rows->addLayout(row);
        return field;
    };
    secureCrtPathField = pathRow(
        QStringLiteral("SecureCRT:   "), ConfigController::secureCrtPathKey, QStringLiteral("secureCrt"));
    rows->addSpacing(5);
    xshellPathField = pathRow(
        QStringLiteral("       Xshell  :   "), ConfigController::xshellPathKey, QStringLiteral("xshell"));
    rows->addSpacing(5);
    layout->addWidget(card);

    connect(m_termTypes, &QButtonGroup::idClicked, this,
        [this](int id) { startDetached(config->chooseTermType(Context(this), id), "configuration save"); });

    bindUpdates(this, config, { QStringLiteral("config") }, [this]() { refresh(); });
    refresh();
}

void TerminalConfigWindow::refresh()
{
    const Row& record = config->configData;
    const QVariant selected = record.value(ConfigController::termTypeKey);
    // An exclusive group cannot show "none chosen"; lift it while setting the buttons.
    m_termTypes->setExclusive(false);
    for (int i = 0; i < config->termTypes.size(); ++i) {
        m_termTypes->button(i)->setChecked(!selected.isNull() && config->termTypes[i] == selected.toString());
    }
    m_termTypes->setExclusive(true);
    // setText leaves the cursor at the end.
    secureCrtPathField->setText(record.value(ConfigController::secureCrtPathKey).toString());
    xshellPathField->setText(record.value(ConfigController::xshellPathKey).toString());
}

QCoro::Task<void> TerminalConfigWindow::browse(QString key)
{
    QPointer<TerminalConfigWindow> self(this);
    auto pick
        = pickFileFullPathName(this, Registry::find<ConfigController>(ConfigController::tag)->clientForms);
    const QString path = co_await std::move(pick);
    if (!self) {
        co_return;
    }
    // A cancelled choice (a null path) clears the setting.
    auto store = self->config->setClientPath(Context(self), key, path);
    co_await std::move(store);
}
