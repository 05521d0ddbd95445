// SPDX-License-Identifier: MIT
// The GStreamer player seen from inside GStreamer: its `leaks` tracer
// (GST_TRACERS=leaks, set by main before the library starts GStreamer)
// must find nothing of a playback alive once it has stopped, and a hook
// on the state changes shows what the library asks of its pipeline.
#include "GstLibrary.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const vornstbapi_playbackState PLAYING = VORNSTBAPI_STATE_PLAYING;
const vornstbapi_playbackState SEEKING = VORNSTBAPI_STATE_SEEKING;
const vornstbapi_playbackState BUFFERING = VORNSTBAPI_STATE_BUFFERING;
const vornstbapi_playbackState STOPPED = VORNSTBAPI_STATE_STOPPED;
const vornstbapi_playbackEvent NONE = VORNSTBAPI_EVENT_NONE;

std::string FileUrl(const std::string& name)
{
    return std::string("file://") + VORNGST_MEDIA + "/" + name;
}

// The state changes of the library's playbin, recorded by a tracer hook.
std::mutex g_changesMutex;
std::vector<GstStateChange> g_changes;

void OnChangeState(GObject*, GstClockTime, GstElement* element, GstStateChange transition)
{
    if (!GST_IS_PIPELINE(element) || std::string(GST_OBJECT_NAME(element)) != "vorngst")
        return;
    std::lock_guard<std::mutex> lock(g_changesMutex);
    g_changes.push_back(transition);
}

std::vector<GstStateChange> Changes()
{
    std::lock_guard<std::mutex> lock(g_changesMutex);
    return g_changes;
}

struct ProbeTracer {
    GstTracer parent;
};
struct ProbeTracerClass {
    GstTracerClass parent;
};

GType ProbeTracerType()
{
    static GType type = g_type_register_static_simple(
        GST_TYPE_TRACER, "VgProbeTracer", sizeof(ProbeTracerClass), nullptr, sizeof(ProbeTracer),
        [](GTypeInstance* instance, gpointer) {
            gst_tracing_register_hook(GST_TRACER(instance), "element-change-state-pre", G_CALLBACK(&OnChangeState));
        },
        G_TYPE_FLAG_NONE);
    return type;
}

GstTracer* LeaksTracer()
{
    GList* tracers = gst_tracing_get_active_tracers();
    GstTracer* leaks = nullptr;
    for (GList* item = tracers; item != nullptr; item = item->next) {
        if (leaks == nullptr && std::string(G_OBJECT_TYPE_NAME(item->data)) == "GstLeaksTracer")
            leaks = GST_TRACER(gst_object_ref(item->data));
    }
    g_list_free_full(tracers, gst_object_unref);
    return leaks;
}

// The objects created since the tracer started tracking and still alive,
// by address: each checkpoint lists those created and those destroyed
// since the one before.
class Survivors {
public:
    explicit Survivors(GstTracer* leaks)
        : m_Leaks(leaks)
    {
        g_signal_emit_by_name(m_Leaks, "activity-start-tracking");
    }
    ~Survivors()
    {
        g_signal_emit_by_name(m_Leaks, "activity-stop-tracking");
    }

    // As "type" items, or empty.
    std::string Now()
    {
        GstStructure* checkpoint = nullptr;
        g_signal_emit_by_name(m_Leaks, "activity-get-checkpoint", &checkpoint);
        Each(checkpoint, "objects-created-list",
            [this](const std::string& address, const std::string& type) { m_Alive[address] = type; });
        Each(checkpoint, "objects-removed-list",
            [this](const std::string& address, const std::string&) { m_Alive.erase(address); });
        gst_structure_free(checkpoint);
        std::map<std::string, int> counts;
        for (const auto& entry : m_Alive)
            ++counts[entry.second];
        std::string text;
        for (const auto& entry : counts)
            text += entry.first + " x" + std::to_string(entry.second) + " ";
        return text;
    }

private:
    template <typename Visit>
    static void Each(const GstStructure* checkpoint, const char* field, Visit visit)
    {
        const GValue* list = gst_structure_get_value(checkpoint, field);
        for (guint index = 0; list != nullptr && index < gst_value_list_get_size(list); ++index) {
            const GstStructure* object = gst_value_get_structure(gst_value_list_get_value(list, index));
            const gchar* address = gst_structure_get_string(object, "address");
            const gchar* type = gst_structure_get_string(object, "type-name");
            visit(address != nullptr ? address : "?", type != nullptr ? type : "?");
        }
    }

    GstTracer* m_Leaks;
    std::map<std::string, std::string> m_Alive;
};

class GstTracedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0,
            m_Player.Call<int(vornstbapi_playbackEventCallback)>("vornstbapi_setPlaybackEventCallback")(
                &GstLibrary::Record));
        m_Player.ClearReports();
    }

    void TearDown() override
    {
        Call("vornstbapi_stop");
        EXPECT_TRUE(m_Player.WaitForState(STOPPED));
    }

    int Call(const char* name)
    {
        return m_Player.Call<int()>(name)();
    }
    int Call(const char* name, int value)
    {
        return m_Player.Call<int(int)>(name)(value);
    }

    void StartPlaying(const std::string& url)
    {
        m_Player.ClearReports();
        ASSERT_EQ(0, m_Player.Call<int(const char*)>("vornstbapi_play")(url.c_str()));
        ASSERT_TRUE(m_Player.WaitForReport({ BUFFERING, PLAYING, NONE })) << Describe(m_Player.Reports());
    }

    // Open, play, seek, pause, seek while paused, stop.
    void Cycle(const std::string& url)
    {
        ASSERT_NO_FATAL_FAILURE(StartPlaying(url));
        ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", 3));
        ASSERT_TRUE(m_Player.WaitForReport({ BUFFERING, PLAYING, NONE })) << Describe(m_Player.Reports());
        ASSERT_EQ(0, Call("vornstbapi_pause"));
        ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", 5));
        ASSERT_TRUE(m_Player.WaitForReport({ SEEKING, VORNSTBAPI_STATE_PAUSED, NONE })) << Describe(m_Player.Reports());
        ASSERT_EQ(0, Call("vornstbapi_stop"));
        ASSERT_TRUE(m_Player.WaitForState(STOPPED));
    }

    GstLibrary& m_Player = GstLibrary::Instance();
};

// The first playbacks make what GStreamer keeps for good (the playbin,
// its sinks, caches); every later one must leave nothing behind. The
// messages of the last one may still be on their way to the pipeline
// thread, so the count is read again until it has settled.
TEST_F(GstTracedTest, NothingOfAPlaybackIsAliveAfterItsStop)
{
    GstTracer* leaks = LeaksTracer();
    ASSERT_NE(nullptr, leaks) << "GST_TRACERS=leaks is not active";
    for (const char* clip : { "clip.webm", "clip.ogg" })
        ASSERT_NO_FATAL_FAILURE(Cycle(FileUrl(clip)));
    Survivors survivors(leaks);
    for (int round = 0; round < 4; ++round)
        ASSERT_NO_FATAL_FAILURE(Cycle(FileUrl(round % 2 ? "clip.ogg" : "clip.webm")));
    std::string alive = survivors.Now();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!alive.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        alive = survivors.Now();
    }
    EXPECT_EQ("", alive) << "alive after four more playbacks";
    gst_object_unref(leaks);
}

// A seek while playing is one flushing seek in PLAYING: the pipeline is
// never paused for it.
TEST_F(GstTracedTest, SeekWhilePlayingNeverPausesThePipeline)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    std::size_t before = Changes().size();
    for (int seconds : { 2, 5, 1 }) {
        ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", seconds));
        ASSERT_TRUE(m_Player.WaitForReport({ BUFFERING, PLAYING, NONE })) << Describe(m_Player.Reports());
    }
    std::vector<GstStateChange> changes = Changes();
    for (std::size_t index = before; index < changes.size(); ++index)
        EXPECT_NE(GST_STATE_CHANGE_PLAYING_TO_PAUSED, changes[index]) << "change " << index - before;
}

} // namespace

// The tracers are chosen when GStreamer starts, which the library does
// when it is first called; the hook's tracer is made once it has.
int main(int argc, char** argv)
{
    setenv("GST_TRACERS", "leaks(stack-traces-flags=none)", 1);
    setenv("VORNGST_VIDEO", "none", 1);
    setenv("VORNGST_AUDIO", "none", 1);
    ::testing::InitGoogleTest(&argc, argv);
    vornstbapi_playbackState state;
    GstLibrary::Instance().Call<int(vornstbapi_playbackState*)>("vornstbapi_getPlaybackState")(&state);
    g_object_new(ProbeTracerType(), nullptr);
    return RUN_ALL_TESTS();
}
