// SPDX-License-Identifier: MIT
// The stress test's watchdog, on a clock that the test moves: it must end
// the process, naming the stuck thread and its phase, once a watched
// thread has been quiet for longer than the limit, and only then.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "Watchdog.h"

namespace {

const std::chrono::milliseconds LIMIT(10000);

class WatchdogTest : public ::testing::Test {
protected:
    WatchdogTest()
        : m_Now(std::chrono::steady_clock::time_point() + std::chrono::hours(1))
        , m_Watchdog(STDERR_FILENO, LIMIT, false, [this] { return m_Now; })
    {
    }

    void Advance(std::chrono::milliseconds step)
    {
        m_Now += step;
    }

    Watchdog::TimePoint m_Now;
    Watchdog m_Watchdog;
};

TEST_F(WatchdogTest, AbortsNamingTheThreadThatMadeNoProgress)
{
    const int browser = m_Watchdog.Watch("browser thread");
    const int library = m_Watchdog.Watch("library thread");
    m_Watchdog.Progress(browser, "g_play on slot 2");
    m_Watchdog.Progress(library, "reporting");
    Advance(std::chrono::milliseconds(6000));
    m_Watchdog.Progress(library, "reporting again");
    Advance(std::chrono::milliseconds(4001));
    EXPECT_DEATH(m_Watchdog.Check(), "STUCK browser thread: g_play on slot 2 \\(last progress 10001 ms ago\\)");
    EXPECT_DEATH(m_Watchdog.Check(), "ok    library thread: reporting again");
}

TEST_F(WatchdogTest, KeepsQuietWhileEveryThreadMovesOnInTime)
{
    const int browser = m_Watchdog.Watch("browser thread");
    for (int step = 0; step < 5; ++step) {
        Advance(LIMIT);
        m_Watchdog.Check();
        m_Watchdog.Progress(browser, "next command");
    }
    SUCCEED();
}

TEST_F(WatchdogTest, IgnoresAThreadThatIsDoneUntilItMovesAgain)
{
    const int library = m_Watchdog.Watch("library thread");
    m_Watchdog.Done(library);
    Advance(LIMIT * 3);
    m_Watchdog.Check();
    m_Watchdog.Progress(library, "resumed");
    Advance(LIMIT + std::chrono::milliseconds(1));
    EXPECT_DEATH(m_Watchdog.Check(), "STUCK library thread: resumed");
}

} // namespace
