#include "page/layout.h"
#include "theme/themedata.h"

#include <QApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(
        rule(QStringLiteral("QLabel[fieldMessage=\"true\"]")).contains(QStringLiteral("font-size: 12px")));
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
