#include "configpagetest.h"
#include "testutil.h"
#include "theme/icons.h"
#include "theme/themechoice.h"
#include "tools/controllers/configcontroller.h"
#include "tools/database/database.h"
#include "tools/registry.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(ThemeChoice, StoredValuesAndTheirFallbacks)
{
    struct Case {
        QVariant color;
        QVariant mode;
        QColor seed;
        Appearance appearance;
    };
    const Case cases[] = {
        { "#009688", "dark", QColor(0x00, 0x96, 0x88), Appearance::Dark },
        { "#ABCDEF", "system", QColor(0xAB, 0xCD, 0xEF), Appearance::System },
        { "#2196f3", "light", defaultSeed, Appearance::Light },
        // Nothing stored, or what the program does not know: today's look.
        { QVariant(), QVariant(), defaultSeed, Appearance::Light },
        { "blue", "Dark", defaultSeed, Appearance::Light },
        { "#12345", "night", defaultSeed, Appearance::Light },
        { "#1234567", "", defaultSeed, Appearance::Light },
        { "#gg0000", 42, defaultSeed, Appearance::Light },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.toString().toStdString() + " / " + c.mode.toString().toStdString());
        const ThemeChoice choice = themeChoiceFromRecord(c.color, c.mode);
        EXPECT_EQ(choice.seed, c.seed);
        EXPECT_EQ(choice.appearance, c.appearance);
    }
    EXPECT_EQ(storedColor(QColor(0x00, 0x96, 0x88)), "#009688");
    EXPECT_EQ(storedAppearance(Appearance::System), "system");
}

// The dark scheme turns the light one's tones round: light text on a dark surface, light primary with
// dark text on it.
TEST(ThemeChoice, DarkSchemeIsTheLightOnesPalettesAtDarkTones)
{
    for (const NamedSeed& named : namedSeeds) {
        SCOPED_TRACE(named.name);
        const QColor seed = QColor::fromRgb(named.rgb);
        const ColorScheme light = ColorScheme::fromSeed(seed);
        const ColorScheme dark = darkSchemeFromSeed(seed);
        EXPECT_LT(dark.surface.lightness(), 40);
        EXPECT_GT(dark.onSurface.lightness(), 200);
        EXPECT_GT(dark.primary.lightness(), light.primary.lightness());
        EXPECT_LT(dark.onPrimary.lightness(), light.onPrimary.lightness());
    }
}

class ThemeOptionTest : public ConfigPageTest {
protected:
    void TearDown() override
    {
        applyThemeChoice({ defaultSeed, Appearance::Light });
        HostTest::TearDown();
    }
};

TEST_F(ThemeOptionTest, DarkIsShownAtOnceEverywhereAndStored)
{
    runTask(saveData(
        Context(), QStringLiteral("configdata"), Row { { "id", 1 }, { "selectTermType", "putty" } }));
    startPage();
    // A widget whose palette was set from the light scheme, and an icon in one of its colours.
    QLabel tinted(host.get());
    QPalette palette = tinted.palette();
    palette.setColor(QPalette::WindowText, themeColors().onSurfaceVariant);
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    tinted.setPalette(palette);
    const QIcon icon = materialIcon(QStringLiteral("close"), 18, themeColors().primary);
    const QColor lightPrimary = themeColors().primary;

    QSignalSpy updates(config, &Controller::updated);
    QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("appearance_dark")), Qt::LeftButton);
    const ColorScheme dark = darkSchemeFromSeed(defaultSeed);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.surface);
    EXPECT_EQ(tinted.palette().color(QPalette::WindowText), dark.onSurfaceVariant);
    EXPECT_EQ(tinted.palette().color(QPalette::Window), QColor(1, 2, 3));
    const QImage drawn = icon.pixmap(18, 18).toImage();
    bool darkPrimary = false, lightLeft = false;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                darkPrimary |= pixel.rgb() == dark.primary.rgb();
                lightLeft |= pixel.rgb() == lightPrimary.rgb();
            }
        }
    }
    EXPECT_TRUE(darkPrimary);
    EXPECT_FALSE(lightLeft);

    ASSERT_TRUE(waitUntil([&]() { return updates.count() > 0; }));
    Row row = storedRow();
    EXPECT_EQ(row.value("themeLightMode").toString(), "dark");
    EXPECT_EQ(row.value("themeColor").toString(), "#2196f3");
    EXPECT_EQ(row.value("selectTermType").toString(), "putty");

    // A named colour keeps the appearance; the stored look survives a restart of the page.
    updates.clear();
    auto* colors = page->findChild<QComboBox*>(QStringLiteral("themeColorBox"));
    Q_EMIT colors->activated(1);
    ASSERT_TRUE(waitUntil([&]() { return updates.count() > 0; }));
    row = storedRow();
    EXPECT_EQ(row.value("themeColor").toString(), "#009688");
    EXPECT_EQ(row.value("themeLightMode").toString(), "dark");
    EXPECT_EQ(themeColors().surface, darkSchemeFromSeed(QColor(0x00, 0x96, 0x88)).surface);

    delete page;
    page = nullptr;
    Registry::clear();
    startPage();
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("appearance_dark"))->isChecked());
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("themeColorBox"))->currentText(), "青色");

    // Back to light: exactly the light scheme again.
    QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("appearance_light")), Qt::LeftButton);
    EXPECT_EQ(themeColors().surface, ColorScheme::fromSeed(QColor(0x00, 0x96, 0x88)).surface);
}

// Building the page over a record with values it does not know shows today's look and stores nothing.
TEST_F(ThemeOptionTest, UnknownStoredValuesFallBackQuietlyAndTheRecordStaysAsItWas)
{
    const Row stored { { "id", 1 }, { "themeColor", "purple-ish" }, { "themeLightMode", "sepia" },
        { "windowsMinHotKey", "Ctrl+Q" }, { "tag", "x" } };
    runTask(saveData(Context(), QStringLiteral("configdata"), stored));
    const Row before = storedRow();
    startPage();
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("appearance_light"))->isChecked());
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("themeColorBox"))->currentText(), "蓝色");
    QTest::qWait(50);
    EXPECT_EQ(storedRow(), before);
}
