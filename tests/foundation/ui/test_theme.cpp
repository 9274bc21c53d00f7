#include "page/layout/textpieces.h"
#include "theme/iconmask.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "theme/themestyle.h"

#include "programtheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The generated style sheet: every value filled in, each where its rule wants it.
TEST(ThemeTest, StyleSheetHoldsEveryValueInItsRule)
{
    const ColorScheme& c = themeColors();
    const QString sheet = applicationStyleSheet(c);
    EXPECT_FALSE(sheet.contains(QRegularExpression(QStringLiteral("\\{[A-Za-z]+\\}"))))
        << sheet.toStdString();
    auto rule = [&](const QString& selector) {
        const QRegularExpression pattern(
            QRegularExpression::escape(selector) + QStringLiteral(" \\{([^}]*)\\}"));
        return pattern.match(sheet).captured(1);
    };
    const QString hex = c.primary.name(QColor::HexArgb);
    EXPECT_TRUE(rule(QStringLiteral("#titleBar")).contains(hex));
    EXPECT_TRUE(rule(QStringLiteral("FieldMessage")).contains(QStringLiteral("font-size: 12px")));
    EXPECT_TRUE(rule(QStringLiteral("QTabBar#tabStrip::tab")).contains(QStringLiteral("font-size: 18px")));
    EXPECT_TRUE(rule(QStringLiteral("QComboBox#cardSelector[connected=\"true\"]"))
                    .contains(QColor(cardConnectedColor).name(QColor::HexArgb)));
}

// Applied to the application, the sheet reaches the widgets: a field message takes its small size.
TEST(ThemeTest, FieldMessagesTakeTheSmallTextSize)
{
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(applicationStyleSheet(themeColors()));
    FieldMessage message(16);
    message.ensurePolished();
    EXPECT_EQ(message.font().pixelSize(), smallTextSize);
    qApp->setStyleSheet(before);
}

namespace {

// An icon as the program draws it when nothing was drawn for it at build time.
QImage drawnIcon(const QString& name, int side, const QColor& color)
{
    const QResource resource(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    const QRawFont base(resource.uncompressedData(), 24, QFont::PreferNoHinting);
    const QImage mask = renderIconMask(iconFontAt(base, side), iconGlyph(name), side);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    return image;
}

int coveredPixels(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            covered += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    return covered;
}

} // namespace

// Icons drawn by the build are the very images the program draws; the others are drawn when asked.
TEST(ThemeTest, BakedIconsMatchDrawnOnes)
{
    const QColor color(0xFF1565C0);
    for (const auto& [name, size, ratio] : { std::tuple { "add", 18, 1 }, std::tuple { "close", 24, 2 },
             std::tuple { "home_outlined", 18, 2 }, std::tuple { "note_alt", 24, 1 } }) {
        const QImage shown = materialPixmap(QString::fromLatin1(name), size, color, ratio)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage drawn = drawnIcon(QString::fromLatin1(name), size * ratio, color);
        EXPECT_EQ(shown.size(), QSize(size * ratio, size * ratio)) << name;
        EXPECT_TRUE(shown == drawn) << name;
        EXPECT_GT(coveredPixels(shown), size * ratio) << name;
    }
    // An unknown name gives an empty, transparent icon of the asked size.
    const QImage unknown = materialPixmap(QStringLiteral("no_such_icon"), 18, color, 1).toImage();
    EXPECT_EQ(unknown.size(), QSize(18, 18));
    EXPECT_EQ(coveredPixels(unknown), 0);
}

namespace {

// The darkest pixel of a widget as drawn: its text, for the controls below.
int darkestLightness(QWidget* widget)
{
    // Drawn over the page's surface, as on screen (a button has no background of its own).
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(themeColors().surface);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = qMin(darkest, QColor(image.pixel(x, y)).lightness());
        }
    }
    return darkest;
}

// Every kind of control the screens disable.
std::vector<std::pair<const char*, std::function<QWidget*()>>> disabledKinds()
{
    return {
        { "text field", [] { return new QLineEdit(QStringLiteral("!@#$%^&*")); } },
        { "button", [] { return new QPushButton(QStringLiteral("开始")); } },
        { "emphasised button",
            [] {
                auto* b = new QPushButton(QStringLiteral("开始"));
                b->setProperty("emphasis", true);
                return b;
            } },
        { "check box", [] { return new QCheckBox(QStringLiteral("特殊符号")); } },
        { "drop-down",
            [] {
                auto* box = new QComboBox;
                box->addItem(QStringLiteral("正文"));
                return box;
            } },
    };
}

class AppliedSheet {
public:
    AppliedSheet()
        : m_sheet(qApp->styleSheet())
        , m_palette(qApp->palette())
    {
        qApp->setPalette(themePalette(themeColors()));
        qApp->setStyleSheet(applicationStyleSheet(themeColors()));
    }
    ~AppliedSheet()
    {
        qApp->setStyleSheet(m_sheet);
        qApp->setPalette(m_palette);
    }

private:
    QString m_sheet;
    QPalette m_palette;
};

} // namespace

// Every kind of control the screens disable is drawn in the disabled colours: its text is much
// lighter than when it is enabled.
TEST(ThemeTest, DisabledControlsLookDisabled)
{
    AppliedSheet sheet;
    for (const auto& [name, make] : disabledKinds()) {
        std::unique_ptr<QWidget> enabled(make()), disabled(make());
        disabled->setEnabled(false);
        for (QWidget* w : { enabled.get(), disabled.get() }) {
            w->resize(w->sizeHint());
        }
        const int on = darkestLightness(enabled.get());
        const int off = darkestLightness(disabled.get());
        EXPECT_GT(off - on, 60) << name << ": enabled " << on << ", disabled " << off;
        EXPECT_GE(off, themeColors().disabledContent.lightness() - 10) << name;
    }
}

// A check box beside an 18 px label has a box of 18 px.
TEST(ThemeTest, CheckBoxOfLargeTextHasALargeBox)
{
    AppliedSheet sheet;
    QCheckBox box(QStringLiteral("包含数字"));
    box.setProperty("textSize", 18);
    box.ensurePolished();
    QStyleOptionButton option;
    option.initFrom(&box);
    EXPECT_EQ(box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box).size(), QSize(18, 18));
}

namespace {

// The widget drawn on the page's surface, as on screen.
QImage drawn(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(themeColors().surface);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The share of pixels that differ visibly (beyond the smoothing of a rounded corner's edge).
double differing(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q)) })
                > 64;
        }
    }
    return double(count) / (a.width() * a.height());
}

} // namespace

// The first tab's controls, drawn by the theme's style, have the sizes and the looks the style sheet
// gives the same controls on the other tabs: a rule changed in one place and not the other shows here.
TEST(ThemeTest, ThemeStyleDrawsWhatTheStyleSheetDraws)
{
    const ProgramTheme theme;
    const auto button = [](const char* property, const QVariant& value, const char* name = "") {
        return [=]() -> QWidget* {
            auto* b = new QPushButton(QStringLiteral("开始配置"));
            b->setObjectName(QLatin1String(name));
            if (property) {
                b->setProperty(property, value);
            }
            return b;
        };
    };
    const std::pair<const char*, std::function<QWidget*()>> kinds[] = {
        { "button", button(nullptr, {}) },
        { "emphasised button", button("emphasis", true) },
        { "secondary button", button("tone", QStringLiteral("secondary")) },
        { "filled button", button(nullptr, {}, "filledButton") },
        { "button with icon",
            [] {
                return new QPushButton(materialIcon(QStringLiteral("refresh"), 18, themeColors().primary),
                    QStringLiteral("刷新"));
            } },
        { "field", [] { return new QLineEdit(QStringLiteral("192.0.2.2")); } },
        { "command field",
            [] {
                auto* field = new QLineEdit(QStringLiteral("ping 127.0.0.1"));
                field->setProperty("commandField", true);
                return field;
            } },
        { "disabled field",
            [] {
                auto* field = new QLineEdit(QStringLiteral("255.255.255.0"));
                field->setEnabled(false);
                return field;
            } },
        { "drop-down",
            [] {
                auto* box = new QComboBox;
                box->addItem(QStringLiteral("eth0               ||当前状态: 已连接"));
                return box;
            } },
        { "card selector",
            [] {
                auto* box = new QComboBox;
                box->setObjectName(QStringLiteral("cardSelector"));
                box->setProperty("connected", true);
                box->addItem(QStringLiteral("eth0               ||当前状态: 已连接"));
                return box;
            } },
        { "icon button",
            [] {
                auto* b = new QToolButton;
                b->setIcon(materialIcon(QStringLiteral("add"), 20, themeColors().primary));
                b->setIconSize(QSize(20, 20));
                return b;
            } },
        { "outlined icon button",
            [] {
                auto* b = new QToolButton;
                b->setObjectName(QStringLiteral("todoAdd"));
                b->setIcon(materialIcon(QStringLiteral("add"), 18, themeColors().primary));
                b->setIconSize(QSize(18, 18));
                return b;
            } },
    };
    for (const auto& [name, make] : kinds) {
        QWidget sheetHolder, styleHolder;
        applyThemeSheet(&sheetHolder);
        ASSERT_FALSE(sheetHolder.styleSheet().isEmpty());
        QWidget* bySheet = make();
        QWidget* byStyle = make();
        (new QVBoxLayout(&sheetHolder))->addWidget(bySheet);
        (new QVBoxLayout(&styleHolder))->addWidget(byStyle);
        bySheet->ensurePolished();
        byStyle->ensurePolished();
        EXPECT_NE(qobject_cast<ThemeStyle*>(byStyle->style()), nullptr) << name;
        EXPECT_EQ(qobject_cast<ThemeStyle*>(bySheet->style()), nullptr) << name;
        EXPECT_EQ(byStyle->sizeHint(), bySheet->sizeHint()) << name;
        bySheet->resize(bySheet->sizeHint());
        byStyle->resize(bySheet->sizeHint());
        const auto compare = [&, name = name](const char* state) {
            const double share = differing(drawn(bySheet), drawn(byStyle));
            EXPECT_LT(share, 0.02) << name << state << ": " << share * 100 << " % of the pixels differ";
        };
        compare("");
        // Buttons also under the pointer and pressed.
        auto* sheetButton = qobject_cast<QAbstractButton*>(bySheet);
        auto* styleButton = qobject_cast<QAbstractButton*>(byStyle);
        if (sheetButton && styleButton) {
            for (QWidget* w : { bySheet, byStyle }) {
                w->setAttribute(Qt::WA_UnderMouse);
            }
            compare(" under the pointer");
            sheetButton->setDown(true);
            styleButton->setDown(true);
            compare(" pressed");
        }
    }
}

// Disabled controls of the first tab look disabled too.
TEST(ThemeTest, ThemeStyleDrawsDisabledControlsDisabled)
{
    const ProgramTheme theme;
    for (const auto& [name, make] : disabledKinds()) {
        std::unique_ptr<QWidget> enabled(make()), disabled(make());
        disabled->setEnabled(false);
        for (QWidget* w : { enabled.get(), disabled.get() }) {
            ASSERT_NE(qobject_cast<ThemeStyle*>(w->style()), nullptr);
            w->resize(w->sizeHint());
        }
        const int on = darkestLightness(enabled.get());
        const int off = darkestLightness(disabled.get());
        EXPECT_GT(off - on, 60) << name << ": enabled " << on << ", disabled " << off;
        EXPECT_GE(off, themeColors().disabledContent.lightness() - 10) << name;
    }
}
