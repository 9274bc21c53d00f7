#include "passwordcheck.h"
#include "programstate.h"
#include "testutil.h"
#include "tools/controllers/toolscontroller.h"
#include "tools/password_generate.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

const QString& lower = lowerLetters;
const QString& upper = upperLetters;
const QString& digits = digitCharacters;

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

// The generator's preconditions, with no panel: what the command-result dialog would show is
// collected here.
class ToolsControllerTest : public VarnekTest {
protected:
    void SetUp() override
    {
        setResultReporter(
            [this](QObject*, QCoro::Task<QString> pending) { outcomes << runTask(std::move(pending)); });
    }
    ToolsController tools;
    QStringList outcomes;
};

TEST_F(ToolsControllerTest, RefusesWithoutAClassOrWithoutSpecialCharacters)
{
    EXPECT_FALSE(tools.start(Context(), "", "", defaultSpecialCharacters));
    tools.setClass(ToolsController::CharacterClass::Special, true);
    EXPECT_FALSE(tools.start(Context(), "", "", ""));
    EXPECT_EQ(errors, (QStringList { "请选择包含元素", "请输入要包含的特殊字符" }));
    EXPECT_TRUE(outcomes.isEmpty());
}

TEST_F(ToolsControllerTest, EmptyFieldsMeanTenPasswordsOfEight)
{
    QStringList updates;
    QObject::connect(&tools, &Controller::updated, [&](const QStringList& ids) { updates += ids; });
    tools.setClass(ToolsController::CharacterClass::Digits, true);
    EXPECT_TRUE(tools.start(Context(), "", "", defaultSpecialCharacters));
    EXPECT_EQ(tools.count, 10);
    EXPECT_EQ(tools.length, 8);
    ASSERT_EQ(outcomes.size(), 1);
    expectPasswords(outcomes[0], 10, 8, digits);

    EXPECT_TRUE(tools.start(Context(), "3", "0", ""));
    EXPECT_EQ(outcomes.value(1), "\n\n");

    tools.clear();
    EXPECT_FALSE(tools.withDigits || tools.withLower || tools.withUpper || tools.withSpecial);
    EXPECT_EQ(updates, (QStringList { "password", "password" }));
}
