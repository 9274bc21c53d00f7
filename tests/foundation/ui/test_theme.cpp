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
#include <QLabel>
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

// A field message takes its small size and colour, a dialog's text its large one, under the theme.
TEST(ThemeTest, NamedTextsTakeTheirSizes)
{
    const ProgramTheme theme;
    FieldMessage message(16);
    message.ensurePolished();
    EXPECT_EQ(message.font().pixelSize(), smallTextSize);
    EXPECT_EQ(message.palette().color(QPalette::WindowText), QColor(fieldMessageColor));
    QLabel text;
    text.setObjectName(QStringLiteral("dialogText"));
    text.ensurePolished();
    EXPECT_EQ(text.font().pixelSize(), 20);
    EXPECT_EQ(text.palette().color(QPalette::WindowText), themeColors().onSurfaceVariant);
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

} // namespace

// A check box beside an 18 px label has a box of 18 px.
TEST(ThemeTest, CheckBoxOfLargeTextHasALargeBox)
{
    const ProgramTheme theme;
    QCheckBox box(QStringLiteral("包含数字"));
    box.setProperty("textSize", 18);
    box.ensurePolished();
    QStyleOptionButton option;
    option.initFrom(&box);
    EXPECT_EQ(box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box).size(), QSize(18, 18));
}

// Every kind of control the screens disable is drawn in the disabled colours: its text is much
// lighter than when it is enabled.
TEST(ThemeTest, DisabledControlsLookDisabled)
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
