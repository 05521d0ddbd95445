// SPDX-License-Identifier: MIT
#include "AdapterTest.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "StderrCapture.h"
#include "stb/VornResultCodes.h"
#include "support/LogSettings.h"

namespace {

// Checks the path of playback reports from the library's callback through a bounded queue to the
// dispatch thread and on to the client. The adapter tests register a client, report numbered
// triples from the library's thread, and compare what the client recorded, which calls the library
// saw and which lines went to stderr. Two gates in the fixture fix the order between threads: one
// tells the test that the dispatch thread is held, the other lets it go. The last two tests use a
// queue of their own, without any thread.
const char* const REGISTRATION = "vornstbapi_setPlaybackEventCallback";
const std::string REGISTERED = std::string(REGISTRATION) + "(callback)";
const std::string UNREGISTERED = std::string(REGISTRATION) + "(NULL)";
// Compared as a whole line, so a change to the signature or the wording of the message has to be
// repeated here.
const std::string QUEUE_FULL_LINE = "[ERROR] static void VornStbApi::VornStbEventCallback(vornstbapi_playbackState, "
                                    "vornstbapi_playbackState, vornstbapi_playbackEvent): failed to queue event!\n";
const std::string FINISHED_LINE = "[INFO] static void* VornStbApi::EventProcessingThread(void*): finished\n";
const std::string NO_ADAPTER_LINE
    = "[ERROR] static void* VornStbApi::EventProcessingThread(void*): failed to fetch controller!\n";

// Has to match the capacity of the adapter's queue. The fullest test uses triples 0 to 101 (one
// held, 100 queued, one refused), which stays within the 128 distinct ones.
const int QUEUE_BOUND = 100;

// The fourth field is set to 0 and ToTriple drops it, so comparisons cover the three reported
// values only.
VornStbApi::PlaybackEventData ToData(const Triple& triple)
{
    return VornStbApi::PlaybackEventData { static_cast<vornstbapi_playbackState>(triple.previous),
        static_cast<vornstbapi_playbackState>(triple.next), static_cast<vornstbapi_playbackEvent>(triple.event), 0 };
}

Triple ToTriple(const VornStbApi::PlaybackEventData& data)
{
    return Triple { data.m_PreviousState, data.m_NewState, data.m_Event };
}

// The threads of this process, the fake library's and the sanitizer's included.
size_t ThreadCount()
{
    // Linux keeps one entry here for each thread of the process. Only the difference between two
    // counts means anything, as other threads are included.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

class DispatchTest : public AdapterTest {
protected:
    // Opens the gate before the base class cleans up, so that a test which an ASSERT ended early
    // does not leave the dispatch thread waiting in it. Opening it a second time changes nothing.
    void TearDown() override
    {
        m_Release.Open();
        AdapterTest::TearDown();
    }

    // Reports triples first to first + count - 1, then waits for the library's thread. On return
    // the reports have been made, but not necessarily delivered.
    void ReportFromLibrary(int first, int count)
    {
        for (int n = first; n < first + count; ++n) {
            const Triple triple = NthTriple(n);
            m_Player.ReportFromLibraryThread(triple.previous, triple.next, triple.event);
        }
        m_Player.WaitForLibraryThread();
    }

    // Every delivery waits for m_Release; the first opens m_Held.
    void HoldDeliveries()
    {
        Clients::SetReaction([this](const Triple&) {
            m_Held.Open();
            m_Release.Wait();
        });
    }

    Gate m_Held;
    Gate m_Release;
};

TEST_F(DispatchTest, ReportsReachTheClientInOrder)
{
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::First));
    ReportFromLibrary(0, 40);
    // Stopping delivers what is still queued, so the record is complete afterwards without a wait.
    // Forty reports fit the queue even if none has been delivered yet.
    EXPECT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(nullptr));

    EXPECT_EQ(FirstTriples(40), Clients::DeliveredTo(1));
    EXPECT_EQ((std::vector<std::string> { REGISTERED, UNREGISTERED }), m_Player.Calls());
}

// The first report is being delivered, so the queue fills with the next
// 100 and refuses the one after.
TEST_F(DispatchTest, HeldDispatchThreadRefusesThe101stWaitingReport)
{
    HoldDeliveries();
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::First));
    ReportFromLibrary(0, 1);
    // Once the delivery has begun, triple 0 has left the queue. Without this wait it could still
    // take up a place, and triple 100 would be refused as well.
    ASSERT_TRUE(m_Held.Wait());

    std::vector<std::string> lines;
    {
        StderrCapture capture;
        // Sends triples 1 to 101: the first 100 fill the queue and triple 101 is refused.
        ReportFromLibrary(1, QUEUE_BOUND + 1);
        lines = capture.Lines();
    }
    EXPECT_EQ(std::vector<std::string> { QUEUE_FULL_LINE }, lines);

    // Has to come before the unregistration, which waits for the queued deliveries; each would
    // otherwise last until the gate's wait gives up.
    m_Release.Open();
    EXPECT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(nullptr));
    EXPECT_EQ(FirstTriples(1 + QUEUE_BOUND), Clients::DeliveredTo(1));
}

// With times on, a line says which thread wrote it: the library's thread
// inside the callback, the dispatch thread at its end.
TEST_F(DispatchTest, TimedLinesNameThePlayerAndTheDispatchThread)
{
    HoldDeliveries();
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::First));
    ReportFromLibrary(0, 1);
    ASSERT_TRUE(m_Held.Wait());

    LogSettings::ApplyTime("monotonic");
    std::vector<std::string> lines;
    {
        StderrCapture capture;
        ReportFromLibrary(1, QUEUE_BOUND + 1);
        m_Release.Open();
        EXPECT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(nullptr));
        lines = capture.Lines();
    }
    // No ASSERT stands between the two ApplyTime calls, so a failed expectation cannot leave times
    // on for later tests, which compare lines without them.
    LogSettings::ApplyTime(nullptr);
    ASSERT_EQ(2u, lines.size());
    // "12.345678 player [ERROR] ...": the name after the time.
    EXPECT_EQ("player " + QUEUE_FULL_LINE, lines[0].substr(lines[0].find(' ') + 1));
    // The refusal was logged before the gate opened and this line after it, so the order of the
    // two is certain.
    EXPECT_EQ("dispatch " + FINISHED_LINE, lines[1].substr(lines[1].find(' ') + 1));
}

// The dispatch thread is held in its idle sleep while reports queue up, and
// let go from inside the stop's unregistration: the stop holds the
// callback lock then, so the thread can deliver nothing before the stop
// flag is set.
TEST_F(DispatchTest, StopDeliversEveryQueuedReportBeforeFinishing)
{
    m_Time.OnSleep([this](useconds_t) {
        m_Held.Open();
        m_Release.Wait();
    });
    // Deliveries are written to stderr so that one capture shows their order relative to the
    // thread's closing line.
    Clients::SetReaction([](const Triple& triple) {
        std::fprintf(stderr, "delivered (%d, %d, %d)\n", triple.previous, triple.next, triple.event);
    });
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::First));
    ASSERT_TRUE(m_Held.Wait());
    ReportFromLibrary(0, 5);
    // Set only after the first registration, which calls the same library function and would open
    // the gate too early.
    m_Player.OnCall(REGISTRATION, [this] { m_Release.Open(); });

    std::vector<std::string> lines;
    {
        StderrCapture capture;
        EXPECT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(nullptr));
        lines = capture.Lines();
    }
    std::vector<std::string> expected;
    for (const Triple& triple : FirstTriples(5)) {
        std::ostringstream line;
        // Relies on the stream operator of Triple giving the same "(a, b, c)" form as the fprintf
        // above.
        line << "delivered " << triple << "\n";
        expected.push_back(line.str());
    }
    expected.push_back(FINISHED_LINE);
    EXPECT_EQ(expected, lines);
    EXPECT_EQ(UNREGISTERED, m_Player.Calls().back());
}

TEST_F(DispatchTest, SecondRegistrationOnlyReplacesTheCallback)
{
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::First));
    // Counted after the first registration, so the dispatch thread is already included and a
    // second one would show.
    const size_t withThread = ThreadCount();
    EXPECT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::Second));

    EXPECT_EQ(withThread, ThreadCount());
    EXPECT_EQ(std::vector<std::string> { REGISTERED }, m_Player.Calls());

    ReportFromLibrary(0, 1);
    ASSERT_TRUE(Clients::WaitForDeliveries(1));
    std::vector<std::string> finished;
    {
        StderrCapture capture;
        EXPECT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(nullptr));
        // Exactly one closing line shows that a single thread was running.
        finished = capture.LinesWith(": finished");
    }
    EXPECT_EQ(FirstTriples(1), Clients::DeliveredTo(2));
    EXPECT_EQ(std::vector<Triple> {}, Clients::DeliveredTo(1));
    EXPECT_EQ(std::vector<std::string> { FINISHED_LINE }, finished);
}

// A refusal with 1001 still gives 4; no thread was started, so the next
// registration asks the library again.
TEST_F(DispatchTest, RefusedRegistrationFailsWithoutThread)
{
    m_Player.SetResult(REGISTRATION, 1001);
    const size_t before = ThreadCount();

    EXPECT_EQ(STB_FAILED, Adapter().SetPlaybackEventCallback(&Clients::First));
    EXPECT_EQ(before, ThreadCount());

    m_Player.SetResult(REGISTRATION, 0);
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::First));
    EXPECT_EQ((std::vector<std::string> { REGISTERED, REGISTERED }), m_Player.Calls());
    ReportFromLibrary(0, 1);
    EXPECT_TRUE(Clients::WaitForDeliveries(1));
}

TEST_F(DispatchTest, UnregisterWithoutThreadOnlyTellsTheLibrary)
{
    std::vector<std::string> lines;
    {
        StderrCapture capture;
        EXPECT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(nullptr));
        // With no thread to stop, no closing line may appear.
        lines = capture.Lines();
    }
    EXPECT_EQ(std::vector<std::string> { UNREGISTERED }, m_Player.Calls());
    EXPECT_EQ(std::vector<std::string> {}, lines);
}

// Nothing empties the queue but a dispatch thread: a report that comes
// after the stop waits for the next registration and its callback, and
// the new thread goes on delivering after it.
TEST_F(DispatchTest, ReportAfterStopWaitsForTheNextThread)
{
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::First));
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(nullptr));
    const Triple late = NthTriple(7);
    // Called directly, because after the unregistration the fake library has no callback to report
    // to.
    VornStbApi::VornStbEventCallback(static_cast<vornstbapi_playbackState>(late.previous),
        static_cast<vornstbapi_playbackState>(late.next), static_cast<vornstbapi_playbackEvent>(late.event));
    m_Player.ClearCalls();

    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::Second));
    EXPECT_EQ(std::vector<std::string> { REGISTERED }, m_Player.Calls());
    // Waiting for the late report first shows that the thread keeps running after the leftovers
    // and takes new ones.
    ASSERT_TRUE(Clients::WaitForDeliveries(1));
    ReportFromLibrary(0, 1);
    ASSERT_TRUE(Clients::WaitForDeliveries(2));
    EXPECT_EQ((std::vector<Triple> { late, NthTriple(0) }), Clients::DeliveredTo(2));
    EXPECT_EQ(std::vector<Triple> {}, Clients::DeliveredTo(1));
}

TEST_F(DispatchTest, ThreadWithoutAdapterEndsAtOnce)
{
    std::vector<std::string> lines;
    {
        StderrCapture capture;
        // Runs the thread function on the test's own thread, so it has to return for the test to
        // go on.
        EXPECT_EQ(nullptr, VornStbApi::EventProcessingThread(nullptr));
        lines = capture.Lines();
    }
    EXPECT_EQ(std::vector<std::string> { NO_ADAPTER_LINE }, lines);
}

TEST(EventFifoTest, EmptyQueueLeavesTheArgumentAlone)
{
    VornStbApi::EventFifo fifo;
    const Triple kept = NthTriple(9);
    VornStbApi::PlaybackEventData data = ToData(kept);

    EXPECT_FALSE(fifo.GetEventData(data));
    EXPECT_EQ(kept, ToTriple(data));

    ASSERT_TRUE(fifo.PutEventData(ToData(NthTriple(1))));
    ASSERT_TRUE(fifo.GetEventData(data));
    // The successful read put triple 1 here. Restoring triple 9 makes a stale copy from the
    // emptied queue visible.
    data = ToData(kept);
    EXPECT_FALSE(fifo.GetEventData(data));
    EXPECT_EQ(kept, ToTriple(data));
}

TEST(EventFifoTest, HoldsAHundredFirstInFirstOut)
{
    VornStbApi::EventFifo fifo;
    for (int n = 0; n < QUEUE_BOUND; ++n) {
        ASSERT_TRUE(fifo.PutEventData(ToData(NthTriple(n)))) << "triple " << n;
    }
    // Triple 100 is the 101st entry. The drain below shows that its refusal neither stored it nor
    // overwrote an older one.
    EXPECT_FALSE(fifo.PutEventData(ToData(NthTriple(QUEUE_BOUND))));

    std::vector<Triple> taken;
    VornStbApi::PlaybackEventData data;
    while (fifo.GetEventData(data)) {
        taken.push_back(ToTriple(data));
    }
    EXPECT_EQ(FirstTriples(QUEUE_BOUND), taken);
    // Accepted now, as a refusal lasts only while the queue is full.
    EXPECT_TRUE(fifo.PutEventData(ToData(NthTriple(QUEUE_BOUND))));
}

} // namespace
