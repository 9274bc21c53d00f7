#include "tools/golib/golibloader.h"
#include "tools/tasks.h"
#include "tools/typename.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QStringList& captured()
{
    static QStringList lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    captured() << message;
}

QCoro::Task<int> failingRead()
{
    throw GolibError("the library is missing");
    co_return 0;
}

namespace inner {
struct Fault : std::exception { };
} // namespace inner

TEST(Diagnostics, FailedBackgroundTaskNamesItsErrorType)
{
    captured().clear();
    QtMessageHandler previous = qInstallMessageHandler(capture);
    startDetached(failingRead(), "card list read");
    qInstallMessageHandler(previous);
    ASSERT_EQ(captured().size(), 1);
    EXPECT_EQ(captured().first(), QStringLiteral("card list read failed (GolibError)"));
    // The error's own text can hold a command line: it stays out of the log.
    EXPECT_FALSE(captured().first().contains(QStringLiteral("missing")));
}

TEST(Diagnostics, TypeNamesAsWrittenInTheSource)
{
    EXPECT_EQ(readableTypeName(typeid(std::runtime_error)), "std::runtime_error");
    EXPECT_EQ(readableTypeName(typeid(inner::Fault)), "(anonymous namespace)::inner::Fault");
    EXPECT_EQ(readableTypeName(typeid(int)), "int");
}

} // namespace
