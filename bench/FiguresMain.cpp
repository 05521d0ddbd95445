// SPDX-License-Identifier: MIT
// vb_figures: the figures of the plug-in that are not ratios, taken as a
// browser meets them, with the player simulator (or another player
// library, with URLs it plays: the GStreamer player and two clips) as the
// library:
//
//   vb_figures PLAYER.so PLUGIN.so [STEADY_SECONDS [FIRST_URL SECOND_URL]]
//
// - the process's resident memory before the plug-in, and after its load
//   and VideoInitialize;
// - the dispatch thread's stack: its reservation and guard, and how deep
//   the plug-in's own frames are when the browser's notify_event runs;
// - bytes of diagnostic output per start, hand-over, pause, resume,
//   destroy of a playing element, and per minute of steady playback with
//   the browser polling position and duration at 4 Hz and at 66 Hz;
// - how long each of those calls blocks the browser's thread, split into
//   the plug-in's designed sleeps (usleep, counted by the one defined
//   here, which the plug-in's calls reach first), the player's own time
//   (inside the library calls, wrapped here for the calls these paths
//   make) and the rest, the plug-in's own.
//
// Standard error goes to a temporary file whose size counts the bytes.
// Sees only the platform headers, like the other tools. Builds with the
// cross compilers too: run it under qemu-arm for the ARM figures.

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "ovb_backend.h"
#include "vornstbapi.h"

namespace {

const long long QUIET_MS = 400;
const long long EVENT_TIMEOUT_MS = 10000;

void* g_player = nullptr;
thread_local long long t_sleptUs = 0;
thread_local long long t_libraryNs = 0;
std::atomic<int> g_events(0);
std::atomic<long> g_stackReserved(0);
std::atomic<long> g_stackGuard(0);
std::atomic<long> g_stackDepth(0);

long long NowNs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void SleepMs(long long ms)
{
    struct timespec pause = { static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000 * 1000000) };
    nanosleep(&pause, nullptr);
}

long ResidentKiB()
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (status != nullptr && fgets(line, sizeof line, status) != nullptr) {
        if (strncmp(line, "VmRSS:", 6) == 0) {
            kib = strtol(line + 6, nullptr, 10);
        }
    }
    if (status != nullptr) {
        fclose(status);
    }
    return kib;
}

long LogBytes()
{
    struct stat info;
    return fstat(STDERR_FILENO, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Where the dispatch thread's stack ends (its highest address) and how
// far below it this frame is: the plug-in's frames and the dispatch loop.
void MeasureStack()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return;
    }
    void* low = nullptr;
    size_t size = 0;
    size_t guard = 0;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    const char* high = static_cast<const char*>(low) + size;
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    g_stackReserved = static_cast<long>(size);
    g_stackGuard = static_cast<long>(guard);
    const long depth = static_cast<long>(high - here);
    if (depth > g_stackDepth) {
        g_stackDepth = depth;
    }
}

int Notify(OVB_t*, OVB_Event)
{
    MeasureStack();
    ++g_events;
    return 0;
}

bool WaitForEvents(int count)
{
    const long long deadline = NowNs() + EVENT_TIMEOUT_MS * 1000000LL;
    while (g_events < count) {
        if (NowNs() > deadline) {
            return false;
        }
        SleepMs(5);
    }
    return true;
}

template <typename Function>
Function Forwarded(const char* name)
{
    return reinterpret_cast<Function>(dlsym(g_player, name));
}

// One library call, its time counted as the player's own.
template <typename Function, typename... Arguments>
int Timed(const char* name, Arguments... arguments)
{
    static const Function function = Forwarded<Function>(name);
    const long long start = NowNs();
    const int result = function(arguments...);
    t_libraryNs += NowNs() - start;
    return result;
}

struct Row {
    const char* name;
    long long blockedNs;
    long long sleptUs;
    long long libraryNs;
    long bytes;
};

void PrintRow(FILE* out, const Row& row)
{
    const double blockedMs = static_cast<double>(row.blockedNs) / 1e6;
    const double sleptMs = static_cast<double>(row.sleptUs) / 1e3;
    const double libraryMs = static_cast<double>(row.libraryNs) / 1e6;
    fprintf(out,
        "%-10s blocked %8.3f ms = sleeps %8.3f ms + player %7.3f ms + plug-in %7.3f ms; %5ld bytes, %6.3f s at 115200 "
        "baud\n",
        row.name, blockedMs, sleptMs, libraryMs, blockedMs - sleptMs - libraryMs, row.bytes,
        static_cast<double>(row.bytes) * 10.0 / 115200.0);
}

// One browser call on this thread, timed, then the wait for its events;
// the bytes written until all is quiet again (the dispatch thread's lines
// for the reports included).
template <typename Call>
Row Measure(const char* name, Call call, int events = 0)
{
    const long before = LogBytes();
    t_sleptUs = 0;
    t_libraryNs = 0;
    const long long start = NowNs();
    call();
    Row row = { name, NowNs() - start, t_sleptUs, t_libraryNs, 0 };
    WaitForEvents(events);
    SleepMs(QUIET_MS);
    row.bytes = LogBytes() - before;
    return row;
}

// Polls position and duration at the rate for the time given; the bytes
// per minute.
long SteadyBytesPerMinute(const VideoBackendFuncs& table, OVB_t* element, double hertz, int seconds)
{
    const long before = LogBytes();
    const long long intervalNs = static_cast<long long>(1e9 / hertz);
    const long long end = NowNs() + seconds * 1000000000LL;
    for (long long next = NowNs(); next < end; next += intervalNs) {
        double value = 0.0;
        table.get_position(element, &value);
        table.get_duration(element, &value);
        const long long wait = next + intervalNs - NowNs();
        if (wait > 0) {
            SleepMs(wait / 1000000);
        }
    }
    return (LogBytes() - before) * 60 / seconds;
}

} // namespace

// The plug-in's sleeps, counted per thread, then made.
extern "C" int usleep(useconds_t us)
{
    t_sleptUs += us;
    struct timespec pause = { static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000 * 1000) };
    return nanosleep(&pause, nullptr);
}

// The wait for another thread to end (the dispatch thread finishing its
// poll's sleep) counts with the designed sleeps.
extern "C" int pthread_join(pthread_t thread, void** result)
{
    typedef int (*Join)(pthread_t, void**);
    static const Join join = reinterpret_cast<Join>(dlsym(RTLD_NEXT, "pthread_join"));
    const long long start = NowNs();
    const int joined = join(thread, result);
    t_sleptUs += (NowNs() - start) / 1000;
    return joined;
}

extern "C" int vornstbapi_play(const char* url)
{
    return Timed<int (*)(const char*)>("vornstbapi_play", url);
}

extern "C" int vornstbapi_pause()
{
    return Timed<int (*)()>("vornstbapi_pause");
}

extern "C" int vornstbapi_resume()
{
    return Timed<int (*)()>("vornstbapi_resume");
}

extern "C" int vornstbapi_stop()
{
    return Timed<int (*)()>("vornstbapi_stop");
}

extern "C" int vornstbapi_getPlaybackState(vornstbapi_playbackState* state)
{
    return Timed<int (*)(vornstbapi_playbackState*)>("vornstbapi_getPlaybackState", state);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: vb_figures PLAYER.so PLUGIN.so [STEADY_SECONDS [FIRST_URL SECOND_URL]]\n");
        return 2;
    }
    const int steadySeconds = argc > 3 ? atoi(argv[3]) : 60;
    FILE* out = stdout;
    char logPath[] = "/tmp/vb_figures_XXXXXX";
    const int log = mkstemp(logPath);
    if (log < 0 || dup2(log, STDERR_FILENO) < 0) {
        fprintf(out, "vb_figures: cannot send standard error to a file\n");
        return 1;
    }
    unlink(logPath);

    const long baseKiB = ResidentKiB();
    g_player = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    const long playerKiB = ResidentKiB();
    void* plugin = g_player != nullptr ? dlopen(argv[2], RTLD_NOW) : nullptr;
    VideoInitializeFunc initialize = plugin != nullptr
        ? reinterpret_cast<VideoInitializeFunc>(dlsym(plugin, "VideoInitialize"))
        : nullptr;
    if (initialize == nullptr) {
        fprintf(out, "vb_figures: cannot load %s or %s: %s\n", argv[1], argv[2], dlerror());
        return 1;
    }
    BrowserVideoFuncs browser = { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION, Notify };
    VideoBackendFuncs table;
    memset(&table, 0, sizeof table);
    const long beforeInitializeBytes = LogBytes();
    if (initialize(&browser, &table) != 0) {
        fprintf(out, "vb_figures: VideoInitialize failed\n");
        return 1;
    }
    const long initializedKiB = ResidentKiB();
    const long initializeBytes = LogBytes() - beforeInitializeBytes;

    char urlName[] = "url";
    char firstUrl[] = "sim://first?duration=3600";
    char secondUrl[] = "sim://second?duration=3600";
    char* names[] = { urlName };
    char* firstValues[] = { argc > 5 ? argv[4] : firstUrl };
    char* secondValues[] = { argc > 5 ? argv[5] : secondUrl };
    OVB_t first = { nullptr };
    OVB_t second = { nullptr };

    table.new_instance(&first, 1, names, firstValues, 0);
    const Row start = Measure(
        "start", [&] { table.play(&first); }, g_events + 2);
    const long steady4 = SteadyBytesPerMinute(table, &first, 4.0, steadySeconds);
    const long steady66 = SteadyBytesPerMinute(table, &first, 66.0, steadySeconds);
    table.new_instance(&second, 1, names, secondValues, 0);
    const Row handOver = Measure(
        "hand-over", [&] { table.play(&second); }, g_events + 2);
    const Row pause = Measure("pause", [&] { table.pause(&second); });
    const Row resume = Measure("resume", [&] { table.play(&second); });
    const Row destroy = Measure("destroy", [&] { table.destroy(&second); });
    table.destroy(&first);

    fprintf(out,
        "resident memory: %ld KiB before, %ld KiB with the player library, %ld KiB after the plug-in's load and "
        "VideoInitialize (+%ld KiB); VideoInitialize wrote %ld bytes\n",
        baseKiB, playerKiB, initializedKiB, initializedKiB - playerKiB, initializeBytes);
    fprintf(out, "dispatch thread stack: %ld KiB reserved, %ld KiB guard; notify_event runs %ld bytes below its top\n",
        g_stackReserved.load() / 1024, g_stackGuard.load() / 1024, g_stackDepth.load());
    PrintRow(out, start);
    PrintRow(out, handOver);
    PrintRow(out, pause);
    PrintRow(out, resume);
    PrintRow(out, destroy);
    fprintf(out, "steady playback, polling at 4 Hz: %ld bytes per minute, %.3f s at 115200 baud\n", steady4,
        static_cast<double>(steady4) * 10.0 / 115200.0);
    fprintf(out, "steady playback, polling at 66 Hz: %ld bytes per minute, %.3f s at 115200 baud\n", steady66,
        static_cast<double>(steady66) * 10.0 / 115200.0);
    reinterpret_cast<VideoShutdownFunc>(dlsym(plugin, "VideoShutdown"))();
    return 0;
}
