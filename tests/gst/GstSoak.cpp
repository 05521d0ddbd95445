// SPDX-License-Identifier: MIT
// Cycles of the GStreamer player on the generated clips, as a person
// leaving it running for an afternoon would drive it: open, play, seek,
// pause, resume, and hand the player over to the other clip. Prints the
// resident memory, threads and open descriptors at the start, after the
// warm-up and then every minute (or every --every cycles), and fails when
// the memory grew by more than --bound-kb after the warm-up.
//
//   vorngst_soak MEDIA_DIR (--cycles N | --minutes M) [--bound-kb K] [--every N] [--warm-up N] [--xvfb PATH]
//
// --xvfb plays into a window on an X server of its own (1280 x 720).
#include "GstLibrary.h"
#include "ProcessFigures.h"
#include "VirtualScreen.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const vornstbapi_playbackEvent NONE = VORNSTBAPI_EVENT_NONE;

struct Options {
    std::string media;
    long cycles = 0;
    long minutes = 0;
    long boundKb = -1;
    long every = 0;
    // GStreamer's registry, type finders and thread pools settle in the
    // first cycles (software OpenGL's caches in a few dozen); growth is
    // measured from then on.
    long warmUp = 5;
    std::string xvfb;
};

struct Sample {
    long residentKb;
    int threads;
    int descriptors;
};

// What the allocator has freed but kept goes back first, so that what is
// measured is what is still in use, not how the heap happens to lie.
Sample Measure()
{
    malloc_trim(0);
    return Sample { ProcessFigures::ResidentKilobytes(), ProcessFigures::Entries("/proc/self/task"),
        ProcessFigures::Entries("/proc/self/fd") };
}

void Print(const char* when, long cycle, double minutes, const Sample& sample)
{
    std::printf("%-8s cycle %6ld  %7.2f min  rss %7ld kB  threads %3d  fds %3d\n", when, cycle, minutes,
        sample.residentKb, sample.threads, sample.descriptors);
    std::fflush(stdout);
}

bool Parse(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return false;
    options.media = argv[1];
    for (int index = 2; index + 1 < argc; index += 2) {
        std::string name = argv[index];
        std::string value = argv[index + 1];
        if (name == "--cycles")
            options.cycles = std::atol(value.c_str());
        else if (name == "--minutes")
            options.minutes = std::atol(value.c_str());
        else if (name == "--bound-kb")
            options.boundKb = std::atol(value.c_str());
        else if (name == "--every")
            options.every = std::atol(value.c_str());
        else if (name == "--warm-up")
            options.warmUp = std::atol(value.c_str());
        else if (name == "--xvfb")
            options.xvfb = value;
        else
            return false;
    }
    return (options.cycles > 0) != (options.minutes > 0);
}

class Cycles {
public:
    explicit Cycles(const std::string& media)
        : m_Clips { "file://" + media + "/clip.webm", "file://" + media + "/clip.ogg" }
    {
        m_Player.Call<int(vornstbapi_playbackEventCallback)>("vornstbapi_setPlaybackEventCallback")(
            &GstLibrary::Record);
    }

    // One playback: play to "playing", seek, pause, seek while paused,
    // resume, stop; the next cycle plays the other clip.
    bool Run(long cycle)
    {
        m_Player.ClearReports();
        const std::string& clip = m_Clips[cycle % 2];
        bool ok = Call("vornstbapi_play", clip.c_str()) == 0
            && m_Player.WaitForReport({ VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, NONE })
            && Call("vornstbapi_setPositionInSeconds", 1 + cycle % 5) == 0
            && m_Player.WaitForReport({ VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_STATE_BUFFERING, NONE })
            && Call("vornstbapi_pause") == 0 && Call("vornstbapi_setPositionInSeconds", 2) == 0
            && m_Player.WaitForReport({ VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_STATE_PAUSED, NONE })
            && Call("vornstbapi_resume") == 0;
        Call("vornstbapi_stop");
        bool stopped = m_Player.WaitForState(VORNSTBAPI_STATE_STOPPED);
        if (!ok || !stopped)
            std::fprintf(stderr, "cycle %ld on %s went wrong: %s\n", cycle, clip.c_str(),
                Describe(m_Player.Reports()).c_str());
        return ok && stopped;
    }

private:
    int Call(const char* name)
    {
        return m_Player.Call<int()>(name)();
    }
    int Call(const char* name, int value)
    {
        return m_Player.Call<int(int)>(name)(value);
    }
    int Call(const char* name, const char* text)
    {
        return m_Player.Call<int(const char*)>(name)(text);
    }

    GstLibrary& m_Player = GstLibrary::Instance();
    std::string m_Clips[2];
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
            "usage: vorngst_soak MEDIA_DIR (--cycles N | --minutes M) [--bound-kb K] [--every N] [--warm-up N] [--xvfb "
            "PATH]\n");
        return 2;
    }
    VirtualScreen screen;
    if (options.xvfb.empty()) {
        setenv("VORNGST_VIDEO", "none", 1);
    } else if (screen.Start(options.xvfb)) {
        unsetenv("VORNGST_VIDEO");
    } else {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("VORNGST_AUDIO", "none", 1);
    auto start = std::chrono::steady_clock::now();
    auto minutes = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60; };
    Print("start", 0, 0.0, Measure());
    Cycles cycles(options.media);
    Sample warm {};
    double nextPrint = 1.0;
    long cycle = 0;
    for (; options.cycles > 0 ? cycle < options.cycles : minutes() < options.minutes; ++cycle) {
        if (!cycles.Run(cycle))
            return 1;
        if (cycle + 1 == options.warmUp) {
            warm = Measure();
            Print("warm", cycle + 1, minutes(), warm);
        }
        bool due = options.every > 0 ? (cycle + 1) % options.every == 0 : minutes() >= nextPrint;
        if (due) {
            Print("running", cycle + 1, minutes(), Measure());
            nextPrint += 1.0;
        }
    }
    Sample end = Measure();
    Print("end", cycle, minutes(), end);
    long growth = end.residentKb - warm.residentKb;
    std::printf("after the warm-up: rss %+ld kB, threads %+d, fds %+d over %ld cycles\n", growth,
        end.threads - warm.threads, end.descriptors - warm.descriptors, cycle - options.warmUp);
    // GStreamer's thread pool lets an idle thread go a moment after its
    // task: one more thread than after the warm-up is not yet a leak.
    if (options.boundKb >= 0
        && (growth > options.boundKb || end.threads > warm.threads + 1 || end.descriptors > warm.descriptors)) {
        std::printf("FAILED: more than %ld kB, or more threads or descriptors, after the warm-up\n", options.boundKb);
        return 1;
    }
    return 0;
}
