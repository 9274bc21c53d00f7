#include "tools/desktop/programoptions.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QStringList arguments;
    // What the first look, before the application object, answers (-1: nothing, the start goes on).
    int infoCode;
    // What the second look, with Qt's options already removed, answers.
    int restCode;
    const char* out; // part of what is printed
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<Case> { };

TEST_P(CommandLine, AnswersOrGoesOn)
{
    const Case& c = GetParam();
    const QStringList arguments = QStringList { QStringLiteral("varnek") } + c.arguments;
    const CommandLineAnswer info = answerInfoOptions(arguments);
    EXPECT_EQ(info.exitCode.value_or(-1), c.infoCode);
    const CommandLineAnswer rest = checkRemainingArguments(arguments);
    EXPECT_EQ(rest.exitCode.value_or(-1), c.restCode);
    const CommandLineAnswer& shown = info.exitCode ? info : rest;
    EXPECT_TRUE((shown.out + shown.err).contains(QString::fromUtf8(c.out)))
        << qPrintable(shown.out + shown.err);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
    ::testing::Values(Case { "none", {}, -1, -1, "" },
        Case { "version", { "--version" }, 0, 0, "Varnek " VARNEK_VERSION_TEXT "\n" },
        Case { "versionShort", { "-v" }, 0, 0, "Varnek " VARNEK_VERSION_TEXT },
        Case { "help", { "--help" }, 0, 0, "用法: varnek [选项]" },
        Case { "helpShort", { "-h" }, 0, 0, "--version  显示版本并退出" },
        // Qt's own options are left for the application object; none of them is read as ours.
        Case { "qtOptionWithVersion", { "-platform", "offscreen", "--version" }, 0, 0, "Varnek" },
        Case { "qtWordHoldingAV", { "-reverse" }, -1, 2, "-reverse" },
        Case { "unknownOption", { "--verbose" }, -1, 2, "无法识别的参数: --verbose" },
        Case { "fileArgument", { "notes.txt" }, -1, 2, "notes.txt" }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
