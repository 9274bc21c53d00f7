#include "page/config/themeconfig.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/textpieces.h"
#include "theme/themechoice.h"
#include "theme/themedata.h"
#include "tools/controllers/configcontroller.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int customRole = Qt::UserRole + 1;

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    return QIcon(pixmap);
}

ThemeChoice storedChoice(const ConfigController* config)
{
    return themeChoiceFromRecord(config->configData.value(ConfigController::themeColorKey),
        config->configData.value(ConfigController::themeModeKey));
}

} // namespace

ThemeConfigWindow::ThemeConfigWindow(QWidget* parent)
    : QWidget(parent)
    , config(Registry::find<ConfigController>(ConfigController::tag))
{
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("外观"), 5);
    auto* card = new QWidget;
    auto* rows = outlinedCard<QVBoxLayout>(card, QMargins(12, 12, 12, 12), 10);

    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(10);
    colorRow->addWidget(optionLabel(QStringLiteral("主题颜色:")));
    colorBox = new QComboBox;
    colorBox->setObjectName(QStringLiteral("themeColorBox"));
    colorBox->setAccessibleName(QStringLiteral("主题颜色"));
    for (const NamedSeed& seed : namedSeeds) {
        const QColor color = QColor::fromRgb(seed.rgb);
        colorBox->addItem(swatch(color), QString::fromUtf8(seed.name), color);
    }
    colorBox->addItem(QStringLiteral("自定义..."));
    colorBox->setItemData(colorBox->count() - 1, true, customRole);
    colorRow->addWidget(colorBox);
    colorRow->addStretch();
    rows->addLayout(colorRow);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(20);
    modeRow->addWidget(optionLabel(QStringLiteral("外观:")));
    appearances = new QButtonGroup(this);
    const std::pair<const char*, Appearance> modes[]
        = { { "浅色", Appearance::Light }, { "深色", Appearance::Dark }, { "跟随系统", Appearance::System } };
    for (const auto& [title, appearance] : modes) {
        auto* radio = new QRadioButton(QString::fromUtf8(title));
        radio->setObjectName(QStringLiteral("appearance_") + storedAppearance(appearance));
        appearances->addButton(radio, int(appearance));
        modeRow->addWidget(radio);
    }
    modeRow->addStretch();
    rows->addLayout(modeRow);
    layout->addWidget(card);

    connect(colorBox, &QComboBox::activated, this, [this](int index) { chooseColor(index); });
    connect(appearances, &QButtonGroup::idClicked, this,
        [this](int id) { store(currentThemeChoice().seed, id); });
    bindUpdates(this, config, { QStringLiteral("config") }, [this]() { refresh(); });
    refresh();
}

void ThemeConfigWindow::refresh()
{
    const ThemeChoice choice = storedChoice(config);
    // A seed of its own shows as an entry before "自定义...".
    int index = colorBox->findData(choice.seed);
    if (index < 0) {
        const int custom = colorBox->count() - 1;
        if (custom > int(namedSeeds.size())) {
            colorBox->removeItem(int(namedSeeds.size()));
        }
        colorBox->insertItem(
            int(namedSeeds.size()), swatch(choice.seed), choice.seed.name(QColor::HexRgb), choice.seed);
        index = int(namedSeeds.size());
    }
    colorBox->setCurrentIndex(index);
    if (QAbstractButton* button = appearances->button(int(choice.appearance))) {
        button->setChecked(true);
    }
}

void ThemeConfigWindow::chooseColor(int index)
{
    const int appearance = int(currentThemeChoice().appearance);
    if (!colorBox->itemData(index, customRole).toBool()) {
        store(colorBox->itemData(index).value<QColor>(), appearance);
        return;
    }
    QPointer<ThemeConfigWindow> self(this);
    auto* dialog = new QColorDialog(currentThemeChoice().seed, window());
    dialog->setObjectName(QStringLiteral("themeColorDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this,
        [this, appearance](const QColor& color) { store(color, appearance); });
    connect(dialog, &QDialog::rejected, this, [self]() {
        if (self) {
            self->refresh();
        }
    });
    dialog->open();
}

void ThemeConfigWindow::store(const QColor& seed, int appearance)
{
    if (!seed.isValid()) {
        refresh();
        return;
    }
    const ThemeChoice choice { QColor(seed.rgb()), Appearance(appearance) };
    // Shown at once; the record follows.
    applyThemeChoice(choice);
    startDetached(
        config->setTheme(Context(this), storedColor(choice.seed), storedAppearance(choice.appearance)),
        "configuration save");
}

namespace {

// Re-reads the desktop's preference when the desktop says its look changed.
class DesktopThemeWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ThemeChange && currentThemeChoice().appearance == Appearance::System) {
            applyThemeChoice(currentThemeChoice());
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installStoredTheme(ConfigController* config, QWidget* window)
{
    window->installEventFilter(new DesktopThemeWatch(window));
    const auto showStored = [config]() { applyThemeChoice(storedChoice(config)); };
    QObject::connect(config, &ConfigController::recordLoaded, window, showStored);
    if (!config->configData.isEmpty()) {
        showStored();
    }
}
