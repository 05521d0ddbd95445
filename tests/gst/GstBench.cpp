// SPDX-License-Identifier: MIT
// The GStreamer player library beside plain playbin with the same sinks,
// side by side in one run on the same clip:
// - start: vornstbapi_play to the report of "playing", against
//   set_state(PLAYING) to the pipeline's message of having reached it;
// - seek: vornstbapi_setPositionInSeconds to the report that ends the seek,
//   against a flushing accurate seek while playing to its ASYNC_DONE;
// - CPU while a 720p clip plays headless.
// Targets: 1.2 times playbin's latency, 1.1 times its CPU.
//
//   vorngst_bench MEDIA_DIR [ROUNDS]
#include "GstLibrary.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// Times the player library and a plain playbin in the same process and prints the two side by side
// with their ratio. Library and PlainPlaybin offer matching Start, Seek and Stop calls: the first
// waits for reports recorded by GstLibrary, the second for messages on the pipeline's bus. The
// main function alternates between them for the latency rounds, then measures processor use for
// one after the other. Each side has to be stopped before the other starts, because processor time
// is counted for the whole process.
typedef std::chrono::steady_clock Clock;

// Both a start and a seek end with this change from buffering to playing, so the same report
// closes either measurement.
const Report PLAYING_AGAIN = { VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE };
const Report STOPPED = { VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_EVENT_NONE };
const std::chrono::milliseconds CPU_WINDOW(4000);
// Keeps the cost of starting up out of the processor measurement.
const std::chrono::milliseconds SETTLE(500);

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Takes a copy, so sorting leaves the caller's order alone. 15 values give the one at index 7, the
// exact middle; 4 values give index 2, the upper of the two middle ones. The list must not be
// empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Adds user and system time of all threads, GStreamer's streaming threads among them. 1.25 s of
// user and 0.5 s of system time give 1.75.
double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Plain playbin, as an application that uses GStreamer directly would:
// the same fake sinks with real-time sync, waiting on the bus.
class PlainPlaybin {
public:
    explicit PlainPlaybin(const std::string& uri)
    {
        m_Playbin = gst_element_factory_make("playbin", "plain");
        for (const char* property : { "video-sink", "audio-sink" }) {
            GstElement* sink = gst_element_factory_make("fakesink", nullptr);
            // Without sync a fakesink takes buffers as fast as they come, and the clip would run
            // through faster than real time.
            g_object_set(sink, "sync", TRUE, nullptr);
            g_object_set(m_Playbin, property, sink, nullptr);
        }
        g_object_set(m_Playbin, "uri", uri.c_str(), nullptr);
        // This returns a reference of its own, which the destructor releases.
        m_Bus = gst_element_get_bus(m_Playbin);
    }

    ~PlainPlaybin()
    {
        // GStreamer requires an element to be in the NULL state before its last reference goes.
        gst_element_set_state(m_Playbin, GST_STATE_NULL);
        gst_object_unref(m_Bus);
        gst_object_unref(m_Playbin);
    }

    double Start()
    {
        Clock::time_point start = Clock::now();
        gst_element_set_state(m_Playbin, GST_STATE_PLAYING);
        WaitFor(GST_MESSAGE_STATE_CHANGED, GST_STATE_PLAYING);
        return Milliseconds(Clock::now() - start);
    }

    double Seek(int seconds)
    {
        Clock::time_point start = Clock::now();
        // The position is in nanoseconds: 3 seconds become 3,000,000,000.
        gst_element_seek_simple(m_Playbin, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), seconds * GST_SECOND);
        // The state is a filler here; WaitFor looks at it for state changes alone.
        WaitFor(GST_MESSAGE_ASYNC_DONE, GST_STATE_VOID_PENDING);
        return Milliseconds(Clock::now() - start);
    }

    void Stop()
    {
        gst_element_set_state(m_Playbin, GST_STATE_READY);
        // Flushing empties the bus and turning it off lets messages in again. A message left over
        // from this round could otherwise end a wait of the next one too early.
        gst_bus_set_flushing(m_Bus, TRUE);
        gst_bus_set_flushing(m_Bus, FALSE);
    }

private:
    // The pipeline's own message: a state change to `state`, or any of the type.
    void WaitFor(GstMessageType type, GstState state)
    {
        for (;;) {
            // The ten seconds apply to each message, not to the whole wait. Messages of other
            // types are dropped on the way.
            GstMessage* message = gst_bus_timed_pop_filtered(m_Bus, 10 * GST_SECOND,
                static_cast<GstMessageType>(type | GST_MESSAGE_ERROR));
            if (message == nullptr) {
                std::fprintf(stderr, "playbin gave no %s\n", gst_message_type_get_name(type));
                std::exit(1);
            }
            bool done = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
            // Elements inside playbin post state changes too; those of the pipeline itself are the
            // ones that count.
            if (GST_MESSAGE_SRC(message) == GST_OBJECT_CAST(m_Playbin) && GST_MESSAGE_TYPE(message) == type) {
                GstState now = GST_STATE_VOID_PENDING;
                if (type == GST_MESSAGE_STATE_CHANGED)
                    gst_message_parse_state_changed(message, nullptr, &now, nullptr);
                // On the way up the pipeline also reports READY and PAUSED; these are passed over
                // until the wanted state is reached.
                done = type != GST_MESSAGE_STATE_CHANGED || now == state;
            }
            gst_message_unref(message);
            if (done)
                return;
        }
    }

    GstElement* m_Playbin = nullptr;
    GstBus* m_Bus = nullptr;
};

class Library {
public:
    Library()
    {
        m_Player.Call<int(vornstbapi_playbackEventCallback)>("vornstbapi_setPlaybackEventCallback")(
            &GstLibrary::Record);
    }

    double Start(const std::string& uri)
    {
        // Reports of an earlier round would otherwise satisfy the wait at once. Seek need not
        // clear: each wait continues after the report that the previous one matched.
        m_Player.ClearReports();
        Clock::time_point start = Clock::now();
        m_Player.Call<int(const char*)>("vornstbapi_play")(uri.c_str());
        Expect(PLAYING_AGAIN);
        return Milliseconds(Clock::now() - start);
    }

    double Seek(int seconds)
    {
        Clock::time_point start = Clock::now();
        m_Player.Call<int(int)>("vornstbapi_setPositionInSeconds")(seconds);
        Expect(PLAYING_AGAIN);
        return Milliseconds(Clock::now() - start);
    }

    void Stop()
    {
        m_Player.Call<int()>("vornstbapi_stop")();
        // Waiting here keeps the library's shutdown out of the playbin measurement that follows.
        Expect(STOPPED);
    }

private:
    // Ends the program when the report does not come, since a round without it has no time to
    // record.
    void Expect(const Report& report)
    {
        if (m_Player.WaitForReport(report))
            return;
        std::fprintf(stderr, "the library did not report %s: %s\n", Describe(report).c_str(),
            Describe(m_Player.Reports()).c_str());
        std::exit(1);
    }

    GstLibrary& m_Player = GstLibrary::Instance();
};

// 33 ms against 30 ms is 1.10x and within a target of 1.2; 39 ms is 1.30x and prints OVER. The
// verdict is only printed and does not change the exit status.
void Row(const char* name, double library, double plain, double target, const char* unit)
{
    double ratio = library / plain;
    std::printf("%-34s %10.2f %10.2f %s %8.2fx  (target %.1fx) %s\n", name, library, plain, unit, ratio, target,
        ratio <= target ? "ok" : "OVER");
}

template <typename Play, typename Stop>
double CpuWhilePlaying(Play play, Stop stop)
{
    play();
    std::this_thread::sleep_for(SETTLE);
    double before = CpuSeconds();
    std::this_thread::sleep_for(CPU_WINDOW);
    double used = CpuSeconds() - before;
    stop();
    return 100.0 * used / std::chrono::duration<double>(CPU_WINDOW).count();
}

std::string Machine()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2) + ", " + std::to_string(std::thread::hardware_concurrency())
                + " threads";
    }
    return std::to_string(std::thread::hardware_concurrency()) + " threads";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vorngst_bench MEDIA_DIR [ROUNDS]\n");
        return 2;
    }
    gst_init(nullptr, nullptr);
    // A file URI needs an absolute path. The result is allocated by realpath and freed once
    // copied.
    char* absolute = realpath(argv[1], nullptr);
    if (absolute == nullptr) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 2;
    }
    const std::string media = absolute;
    std::free(absolute);
    // At least 3 rounds, also when the argument is not a number and atoi gives 0; 15 without an
    // argument.
    const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 15;
    const std::string clip = "file://" + media + "/clip.webm";
    const std::string hd = "file://" + media + "/hd.webm";
    Library library;
    PlainPlaybin plain(clip);

    // Rounds alternate between the two so that a slow moment of the machine
    // falls on both.
    std::vector<double> libraryStarts, plainStarts, librarySeeks, plainSeeks;
    for (int round = 0; round < rounds; ++round) {
        libraryStarts.push_back(library.Start(clip));
        // Targets run from 1 to 6 seconds and start over, the same for both sides in a round.
        librarySeeks.push_back(library.Seek(1 + round % 6));
        library.Stop();
        plainStarts.push_back(plain.Start());
        plainSeeks.push_back(plain.Seek(1 + round % 6));
        plain.Stop();
    }

    PlainPlaybin plainHd(hd);
    // The library is stopped before playbin starts, so neither figure contains the other's work.
    double libraryCpu = CpuWhilePlaying([&] { library.Start(hd); }, [&] { library.Stop(); });
    double plainCpu = CpuWhilePlaying([&] { plainHd.Start(); }, [&] { plainHd.Stop(); });

    std::printf("machine: %s; %s\n", Machine().c_str(), gst_version_string());
    std::printf("%d rounds, medians; clip.webm (VP8/Vorbis 320x180), hd.webm (VP8/Vorbis 1280x720), fake sinks\n",
        rounds);
    std::printf("%-34s %10s %10s\n", "", "library", "playbin");
    Row("play -> playing", Median(libraryStarts), Median(plainStarts), 1.2, "ms");
    Row("seek -> seek ends", Median(librarySeeks), Median(plainSeeks), 1.2, "ms");
    Row("CPU playing 720p (% of one core)", libraryCpu, plainCpu, 1.1, "% ");
    return 0;
}
