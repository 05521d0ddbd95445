// SPDX-License-Identifier: MIT
#include "VgPipeline.h"

#include <gst/video/videooverlay.h>

#include <cstring>

namespace {

// playbin's GstPlayFlags: video, audio, text, soft volume.
const guint PLAY_FLAG_TEXT = 1u << 2;

GstElement* FakeSink(const char* name)
{
    GstElement* sink = gst_element_factory_make("fakesink", name);
    if (sink != nullptr)
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

GstElement* WindowSink(unsigned long window)
{
    GstElement* sink = gst_element_factory_make("glimagesink", "video");
    if (sink == nullptr)
        return nullptr;
    // The video fills the rectangle, as a box's video plane does; the
    // browser has already fitted the rectangle to the picture.
    g_object_set(sink, "force-aspect-ratio", FALSE, "handle-events", FALSE, nullptr);
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);
    return sink;
}

bool HasProperty(GstElement* element, const char* name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

} // namespace

bool VgPipeline::Create(const VgSinks& sinks, Forward forward)
{
    m_Forward = std::move(forward);
    m_DecoderThreads = sinks.decoderThreads;
    GstElement* playbin = gst_element_factory_make("playbin", "vorngst");
    GstElement* video = sinks.window != 0 ? WindowSink(sinks.window) : FakeSink("video");
    GstElement* audio = sinks.realAudio ? gst_element_factory_make("autoaudiosink", "audio") : FakeSink("audio");
    if (playbin == nullptr || video == nullptr || audio == nullptr) {
        for (GstElement* element : { playbin, video, audio }) {
            if (element != nullptr)
                gst_object_unref(gst_object_ref_sink(element));
        }
        return false;
    }
    g_object_set(playbin, "video-sink", video, "audio-sink", audio, nullptr);
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(&VgPipeline::OnElementAdded), this);
    GstBus* bus = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus, &VgPipeline::OnMessage, this, nullptr);
    gst_object_unref(bus);
    WatchFlushes(video);
    WatchFlushes(audio);
    m_VideoSink = video;
    m_Playbin = playbin;
    return true;
}

void VgPipeline::WatchFlushes(GstElement* sink)
{
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    if (pad == nullptr)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_FLUSH, &VgPipeline::OnFlush, this, nullptr);
    gst_object_unref(pad);
}

void VgPipeline::SetUri(const std::string& uri)
{
    g_object_set(m_Playbin, "uri", uri.c_str(), nullptr);
}

GstStateChangeReturn VgPipeline::SetState(GstState state)
{
    return gst_element_set_state(m_Playbin, state);
}

// Backwards the segment runs from the start to the position, played from
// its end. The seek's sequence number is known before it is sent, so the
// ASYNC_DONE that ends it can be told from any other.
bool VgPipeline::Seek(double seconds, double rate, guint32& seqnum)
{
    GstSeekFlags flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    gint64 position = static_cast<gint64>(seconds * GST_SECOND);
    GstEvent* seek = rate < 0.0
        ? gst_event_new_seek(rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_SET, position)
        : gst_event_new_seek(rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, position, GST_SEEK_TYPE_NONE,
            GST_CLOCK_TIME_NONE);
    seqnum = gst_event_get_seqnum(seek);
    return gst_element_send_event(m_Playbin, seek) != FALSE;
}

bool VgPipeline::Position(double& seconds) const
{
    gint64 position = 0;
    if (!gst_element_query_position(m_Playbin, GST_FORMAT_TIME, &position) || position < 0)
        return false;
    seconds = static_cast<double>(position) / GST_SECOND;
    return true;
}

bool VgPipeline::Duration(double& seconds) const
{
    gint64 duration = 0;
    if (!gst_element_query_duration(m_Playbin, GST_FORMAT_TIME, &duration) || duration <= 0)
        return false;
    seconds = static_cast<double>(duration) / GST_SECOND;
    return true;
}

bool VgPipeline::Seekable() const
{
    GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    if (gst_element_query(m_Playbin, query))
        gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    gst_query_unref(query);
    return seekable != FALSE;
}

// The source says whether it is live in its answer to the latency query
// (the sinks answer "live" whenever they keep time, so the pipeline's own
// answer cannot tell).
bool VgPipeline::Live() const
{
    GstElement* source = nullptr;
    g_object_get(m_Playbin, "source", &source, nullptr);
    if (source == nullptr)
        return false;
    GstQuery* query = gst_query_new_latency();
    gboolean live = FALSE;
    if (gst_element_query(source, query))
        gst_query_parse_latency(query, &live, nullptr, nullptr);
    gst_query_unref(query);
    gst_object_unref(source);
    return live != FALSE;
}

void VgPipeline::RecalculateLatency()
{
    gst_bin_recalculate_latency(GST_BIN(m_Playbin));
}

bool VgPipeline::VideoSize(int& width, int& height) const
{
    GstPad* pad = nullptr;
    g_signal_emit_by_name(m_Playbin, "get-video-pad", 0, &pad);
    if (pad == nullptr)
        return false;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    if (caps == nullptr)
        return false;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    bool known = gst_structure_get_int(structure, "width", &width)
        && gst_structure_get_int(structure, "height", &height);
    gst_caps_unref(caps);
    return known;
}

// Streams without a language tag are listed as "und", the code for
// "undetermined".
std::vector<std::string> VgPipeline::Languages(bool audio) const
{
    std::vector<std::string> languages;
    gint count = 0;
    g_object_get(m_Playbin, audio ? "n-audio" : "n-text", &count, nullptr);
    for (gint index = 0; index < count; ++index) {
        GstTagList* tags = nullptr;
        g_signal_emit_by_name(m_Playbin, audio ? "get-audio-tags" : "get-text-tags", index, &tags);
        gchar* code = nullptr;
        if (tags != nullptr && gst_tag_list_get_string(tags, GST_TAG_LANGUAGE_CODE, &code))
            languages.push_back(code);
        else
            languages.push_back("und");
        g_free(code);
        if (tags != nullptr)
            gst_tag_list_unref(tags);
    }
    return languages;
}

// index -1 turns the subtitles off. Only what changes is set: a change of
// playbin's flags rebuilds its sinks' chains, which must not happen to a
// prerolled pipeline on every start (it can leave it waiting for data that
// never comes).
void VgPipeline::SelectTrack(bool audio, int index)
{
    const char* current = audio ? "current-audio" : "current-text";
    gint selected = -1;
    g_object_get(m_Playbin, current, &selected, nullptr);
    if (index >= 0 && selected != index)
        g_object_set(m_Playbin, current, index, nullptr);
    if (audio)
        return;
    guint flags = 0;
    g_object_get(m_Playbin, "flags", &flags, nullptr);
    guint wanted = index < 0 ? flags & ~PLAY_FLAG_TEXT : flags | PLAY_FLAG_TEXT;
    if (wanted != flags)
        g_object_set(m_Playbin, "flags", wanted, nullptr);
}

void VgPipeline::SetVolume(double volume, bool mute)
{
    g_object_set(m_Playbin, "volume", volume, "mute", mute ? TRUE : FALSE, nullptr);
}

void VgPipeline::SetRectangle(int x, int y, int width, int height)
{
    if (!GST_IS_VIDEO_OVERLAY(m_VideoSink))
        return;
    gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(m_VideoSink), x, y, width, height);
    gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_VideoSink));
}

// A synchronous handler that answers GST_BUS_DROP owns the message and
// must release it; the receiver takes a reference of its own to keep it.
GstBusSyncReply VgPipeline::OnMessage(GstBus*, GstMessage* message, gpointer pipeline)
{
    static_cast<VgPipeline*>(pipeline)->m_Forward(message);
    gst_message_unref(message);
    return GST_BUS_DROP;
}

GstPadProbeReturn VgPipeline::OnFlush(GstPad*, GstPadProbeInfo* info, gpointer pipeline)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP)
        static_cast<VgPipeline*>(pipeline)->m_Flushed = gst_event_get_seqnum(event);
    return GST_PAD_PROBE_OK;
}

// Decoders would otherwise start one thread per core, which a box's
// decoder does not and which makes many playbacks on one machine slow.
void VgPipeline::OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer pipeline)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory == nullptr || !gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER))
        return;
    guint threads = static_cast<VgPipeline*>(pipeline)->m_DecoderThreads;
    for (const char* name : { "threads", "max-threads" }) {
        if (HasProperty(element, name))
            g_object_set(element, name, threads, nullptr);
    }
}
