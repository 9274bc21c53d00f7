#include "page/layout/dialogs.h"
#include "page/layout/router.h"
#include "testutil.h"
#include "tools/password_generate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QCoro::Task<QString> finishedWith(QString text)
{
    co_return text;
}

class ResultDialogTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override
    {
        host.resize(GetParam());
        host.show();
        Router::instance().setHost(&host);
    }
    void TearDown() override { Router::instance().reset(); }
    QWidget host;
};

// 999 passwords of 99 characters: each line wider than any dialog the window can hold.
TEST_P(ResultDialogTest, LongPasswordsCanBeSeenWholeAndCopiedExactly)
{
    const QString pool = passwordPool(true, true, true, true, defaultSpecialCharacters);
    const QString passwords = makePasswords(999, 99, pool);
    showDialogFuture(&host, finishedWith(passwords));
    QLabel* text = Router::instance().top()->findChild<QLabel*>(QStringLiteral("dialogText"));
    auto* scroll = Router::instance().top()->findChild<QScrollArea*>(QStringLiteral("dialogScroll"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(scroll, nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(text->text(), passwords);

    // No line is cut: the value is as wide as its widest line and what the box does not show can be
    // scrolled to, across and down.
    int widest = 0;
    for (const QString& line : passwords.split(u'\n')) {
        widest = qMax(widest, text->fontMetrics().horizontalAdvance(line));
    }
    EXPECT_GT(widest, scroll->viewport()->width());
    EXPECT_GE(text->width() - text->contentsMargins().left() - text->contentsMargins().right(), widest);
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_EQ(scroll->viewport()->width() + scroll->horizontalScrollBar()->maximum(), text->width());
    EXPECT_EQ(scroll->viewport()->height() + scroll->verticalScrollBar()->maximum(), text->height());
    // One password a line, not wrapped into two.
    EXPECT_LE(text->height(), 999 * text->fontMetrics().lineSpacing() + 999 + 40);

    QGuiApplication::clipboard()->clear();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), passwords);
}

// A message of one paragraph wraps at its words; a word wider than the box is not cut but scrolls.
TEST_P(ResultDialogTest, MessagesWrapAndKeepTheirLongestWordWhole)
{
    const QString password = makePasswords(1, 99, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));
    const QString sentence = QStringLiteral("启动程序出错,无法找到程序,").repeated(12);
    const struct {
        QString text;
        bool scrollsSideways;
    } cases[] = { { password, true }, { sentence, false } };
    for (const auto& c : cases) {
        showErrDialog(&host, c.text);
        QLabel* text = Router::instance().top()->findChild<QLabel*>(QStringLiteral("dialogText"));
        auto* scroll = Router::instance().top()->findChild<QScrollArea*>(QStringLiteral("dialogScroll"));
        QCoreApplication::processEvents();
        EXPECT_EQ(text->text(), errorPrefix + c.text);
        EXPECT_TRUE(text->wordWrap());
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), c.scrollsSideways) << c.text.toStdString();
        if (c.scrollsSideways) {
            EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(c.text));
        }
        Router::instance().back();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ResultDialogTest, ::testing::Values(QSize(1280, 720), QSize(800, 600)),
    [](const auto& info) { return std::to_string(info.param.width()); });

} // namespace
