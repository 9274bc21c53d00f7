#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Every test starts and ends with the process as a fresh program has it, whatever form the test
// takes: the test mains install a listener that, around each test, flushes deferred deletes, lets the
// database finish and close, empties the registry, drops the message reporters, lets go of the native
// library, resets the card choice, and gives the test a fresh temporary working directory (current
// directory and program paths) that is removed afterwards.
void installProgramStateReset();

// A further reset for pieces only some test programs link (the page router of the UI tests).
void addProgramStateReset(std::function<void()> reset);

// Delivers the deletes waiting for the event loop, so that a widget closed by the test is gone.
void flushDeletes();

// Lets everything already posted to the event loop happen: what a queued call, a timer of zero or a
// window-system event would do next has been done when this returns. "Nothing happened" checks look
// after it, instead of after a fixed sleep.
void drainEvents();

// A test with the program's working directory and, on demand, its database; the messages the logic
// reports are collected here unless the test installs its own reporters.
class VarnekTest : public ::testing::Test {
protected:
    VarnekTest();
    // Drops the reporters, which may point into the test.
    ~VarnekTest() override;

    // The test's working directory; the program's paths point into it.
    static QString workDir();
    // Makes the database there as the program's start-up does.
    static void startDatabase();

    QStringList errors;
    QStringList notices;
};
