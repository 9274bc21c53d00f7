#include "page/layout/router.h"
#include "page/tools/passwordwindow.h"
#include "testutil.h"
#include "tools/controllers/toolscontroller.h"
#include "tools/password_generate.h"
#include "tools/registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString digits = QStringLiteral("0123456789");

// Every line has the length and only characters of the pool.
void expectPasswords(const QString& text, int count, int length, const QString& pool)
{
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), count);
    for (const QString& line : lines) {
        ASSERT_EQ(line.size(), length);
        for (QChar ch : line) {
            ASSERT_TRUE(pool.contains(ch)) << "character outside the pool";
        }
    }
}

} // namespace

TEST(PasswordPool, JoinsTheTickedClassesInFixedOrder)
{
    struct Case {
        bool withDigits, withLower, withUpper, withSpecial;
        QString expected;
    };
    const QList<Case> cases {
        { true, true, true, true, lower + upper + digits + "#!#" },
        { true, false, false, false, digits },
        { true, false, true, false, upper + digits },
        { false, true, false, true, lower + "#!#" },
        { false, false, false, true, "#!#" },
        { false, false, false, false, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passwordPool(c.withDigits, c.withLower, c.withUpper, c.withSpecial, "#!#"), c.expected);
    }
    // The special characters count only while their box is ticked.
    EXPECT_EQ(passwordPool(true, false, false, false, "#!#"), digits);
}

TEST(PasswordPool, DefaultSpecialCharactersHoldTwoBackslashes)
{
    EXPECT_EQ(defaultSpecialCharacters.size(), 31);
    EXPECT_EQ(defaultSpecialCharacters.count(u'\\'), 2);
    EXPECT_TRUE(defaultSpecialCharacters.contains(QStringLiteral("#\\$")));
    EXPECT_TRUE(defaultSpecialCharacters.contains(QStringLiteral("]\\:")));
}

TEST(MakePasswords, CountsAndLengths)
{
    expectPasswords(makePasswords(10, 8, digits), 10, 8, digits);
    expectPasswords(makePasswords(999, 99, lower + upper + digits + defaultSpecialCharacters), 999, 99,
        lower + upper + digits + defaultSpecialCharacters);
    EXPECT_EQ(makePasswords(0, 8, digits), QString());
    EXPECT_EQ(makePasswords(3, 0, digits), QStringLiteral("\n\n"));
    EXPECT_EQ(makePasswords(1, 5, QStringLiteral("x")), QStringLiteral("xxxxx"));
}

TEST(MakePasswords, DrawsWholeCharactersOutsideTheBmp)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two UTF-16 units
    EXPECT_EQ(makePasswords(2, 3, emoji), emoji + emoji + emoji + "\n" + emoji + emoji + emoji);
}

TEST(MakePasswords, EveryCharacterOfThePoolIsDrawnAboutEquallyOften)
{
    // A repeated character is in the pool twice and so drawn twice as often.
    const QString text = makePasswords(1, 40000, QStringLiteral("abcc"));
    const double a = text.count(u'a') / 40000.0, b = text.count(u'b') / 40000.0,
                 c = text.count(u'c') / 40000.0;
    EXPECT_NEAR(a, 0.25, 0.02);
    EXPECT_NEAR(b, 0.25, 0.02);
    EXPECT_NEAR(c, 0.50, 0.02);
}

TEST(UnbiasedIndex, DrawsAgainFromTheIncompleteLastBlock)
{
    struct Case {
        std::uint32_t bound;
        std::deque<std::uint32_t> words;
        std::uint32_t expected;
        size_t used;
    };
    // 2^32 mod 10 = 6, so the six highest words are refused; 2^32 mod 3 = 1; powers of two refuse none.
    const QList<Case> cases {
        { 10, { 0xFFFFFFFFu, 0xFFFFFFFAu, 0xFFFFFFF9u }, 0xFFFFFFF9u % 10, 3 },
        { 3, { 0xFFFFFFFFu, 4 }, 1, 2 },
        { 3, { 0xFFFFFFFEu }, 0xFFFFFFFEu % 3, 1 },
        { 2, { 0xFFFFFFFFu }, 1, 1 },
        { 1, { 0xFFFFFFFFu }, 0, 1 },
    };
    for (const Case& c : cases) {
        std::deque<std::uint32_t> words = c.words;
        size_t used = 0;
        const auto next = [&]() {
            ++used;
            const std::uint32_t word = words.front();
            words.pop_front();
            return word;
        };
        EXPECT_EQ(unbiasedIndex(c.bound, next), c.expected) << "bound " << c.bound;
        EXPECT_EQ(used, c.used) << "bound " << c.bound;
    }
}

class PasswordWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Registry::clear();
        host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        host->show();
        Router::instance().setHost(host.get());
        window = new PasswordWindow(host.get());
        window->show();
        controller = Registry::find<ToolsController>(ToolsController::tag);
    }
    void TearDown() override
    {
        Router::instance().reset();
        host.reset();
        Registry::clear();
    }

    template <typename T> T* child(const char* name)
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    // The text of the topmost dialog once it no longer shows the running text.
    QString dialogText()
    {
        QLabel* label = nullptr;
        waitUntil([&]() {
            Layer* top = Router::instance().top();
            label = top ? top->findChild<QLabel*>(QStringLiteral("dialogText")) : nullptr;
            return label && label->text() != QStringLiteral("执行中，等待结果.......");
        });
        return label ? label->text() : QStringLiteral("<no dialog>");
    }

    std::unique_ptr<QWidget> host;
    PasswordWindow* window = nullptr;
    ToolsController* controller = nullptr;
};

TEST_F(PasswordWindowTest, StartsWithTheDefaultSpecialCharactersAndNothingTicked)
{
    EXPECT_EQ(child<QLineEdit>("specialField")->text(), defaultSpecialCharacters);
    EXPECT_FALSE(child<QLineEdit>("specialField")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("lengthField")->placeholderText(), "默认8位");
    EXPECT_EQ(child<QLineEdit>("countField")->placeholderText(), "默认10个");
    for (const char* box : { "digitsBox", "lowerBox", "upperBox", "specialBox" }) {
        EXPECT_FALSE(child<QCheckBox>(box)->isChecked()) << box;
    }
}

TEST_F(PasswordWindowTest, FieldsTakeOnlyDigitsUpToTheirLimit)
{
    QTest::keyClicks(child<QLineEdit>("lengthField"), "a1-b234");
    QTest::keyClicks(child<QLineEdit>("countField"), "9x9.99");
    EXPECT_EQ(child<QLineEdit>("lengthField")->text(), "12");
    EXPECT_EQ(child<QLineEdit>("countField")->text(), "999");
}

TEST_F(PasswordWindowTest, NothingTickedIsRefused)
{
    click("startButton");
    EXPECT_EQ(dialogText(), "发生错误: 请选择包含元素");
    EXPECT_EQ(Router::instance().depth(), 1);
}

TEST_F(PasswordWindowTest, DigitsWithEmptyFieldsGiveTenPasswordsOfEight)
{
    click("digitsBox");
    EXPECT_TRUE(controller->withDigits);
    click("startButton");
    expectPasswords(dialogText(), 10, 8, digits);
    EXPECT_EQ(controller->count, 10);
    EXPECT_EQ(controller->length, 8);
}

TEST_F(PasswordWindowTest, ZeroLengthAndZeroCount)
{
    click("lowerBox");
    QTest::keyClicks(child<QLineEdit>("lengthField"), "0");
    QTest::keyClicks(child<QLineEdit>("countField"), "3");
    click("startButton");
    EXPECT_EQ(dialogText(), "\n\n");
    Router::instance().back();

    child<QLineEdit>("countField")->clear();
    QTest::keyClicks(child<QLineEdit>("countField"), "0");
    click("startButton");
    EXPECT_EQ(dialogText(), "");
}

TEST_F(PasswordWindowTest, LargestBatchUsesEveryTickedClass)
{
    for (const char* box : { "digitsBox", "lowerBox", "upperBox", "specialBox" }) {
        click(box);
    }
    QTest::keyClicks(child<QLineEdit>("lengthField"), "99");
    QTest::keyClicks(child<QLineEdit>("countField"), "999");
    click("startButton");
    expectPasswords(dialogText(), 999, 99, lower + upper + digits + defaultSpecialCharacters);
}

TEST_F(PasswordWindowTest, SpecialCharactersAreRequiredWhenTicked)
{
    click("specialBox");
    EXPECT_TRUE(child<QLineEdit>("specialField")->isEnabled());
    child<QLineEdit>("specialField")->clear();
    click("startButton");
    EXPECT_EQ(dialogText(), "发生错误: 请输入要包含的特殊字符");
    Router::instance().back();

    QTest::keyClicks(child<QLineEdit>("specialField"), "@@");
    click("startButton");
    expectPasswords(dialogText(), 10, 8, "@");
}

TEST_F(PasswordWindowTest, UntickingSpecialBringsBackTheDefault)
{
    click("specialBox");
    child<QLineEdit>("specialField")->setText("%%");
    click("specialBox");
    EXPECT_FALSE(controller->withSpecial);
    EXPECT_EQ(child<QLineEdit>("specialField")->text(), defaultSpecialCharacters);
}

TEST_F(PasswordWindowTest, ClearKeepsTheSpecialCharactersAndResetsTheRest)
{
    click("specialBox");
    click("upperBox");
    child<QLineEdit>("specialField")->setText("+");
    QTest::keyClicks(child<QLineEdit>("lengthField"), "4");
    QTest::keyClicks(child<QLineEdit>("countField"), "2");
    click("clearButton");
    EXPECT_EQ(child<QLineEdit>("lengthField")->text(), "");
    EXPECT_EQ(child<QLineEdit>("countField")->text(), "");
    EXPECT_EQ(child<QLineEdit>("specialField")->text(), "+");
    for (const char* box : { "digitsBox", "lowerBox", "upperBox", "specialBox" }) {
        EXPECT_FALSE(child<QCheckBox>(box)->isChecked()) << box;
    }
    EXPECT_FALSE(controller->withSpecial || controller->withUpper);

    click("digitsBox");
    click("startButton");
    expectPasswords(dialogText(), 10, 8, digits);
}
