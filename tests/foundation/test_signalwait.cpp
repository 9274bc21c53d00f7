#include "programstate.h"
#include "tools/signalwait.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

// Waits for the object's name to change, twice, counting each end of a wait.
QCoro::Task<void> waitTwice(QObject* object, int* woken)
{
    for (int i = 0; i < 2; ++i) {
        co_await signalEmitted(object, &QObject::objectNameChanged);
        ++*woken;
    }
}

// The signal sent twice before the first wait is resumed: the second send is not taken for the next
// wait, nor delivered to the first one once it has ended.
TEST(SignalWait, TwoSendsInOnePassEndOneWait)
{
    QObject object;
    int woken = 0;
    auto task = waitTwice(&object, &woken);
    object.setObjectName(QStringLiteral("a"));
    object.setObjectName(QStringLiteral("b"));
    drainEvents();
    EXPECT_EQ(woken, 1);
    EXPECT_FALSE(task.isReady());
    object.setObjectName(QStringLiteral("c"));
    drainEvents();
    EXPECT_EQ(woken, 2);
    EXPECT_TRUE(task.isReady());
}

} // namespace
