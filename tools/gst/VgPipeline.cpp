// SPDX-License-Identifier: MIT
#include "VgPipeline.h"

#include "VgTrace.h"

#include <gst/video/videooverlay.h>

#include <cstdio>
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

// One element, or a chain put in a bin with a ghost pad.
GstElement* SinkFrom(const std::string& description)
{
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (sink == nullptr || error != nullptr) {
        VgTrace::Line(1, 1, "sink '%s' cannot be made: %s", description.c_str(),
            error != nullptr ? error->message : "no reason given");
        g_clear_error(&error);
        if (sink != nullptr)
            gst_object_unref(gst_object_ref_sink(sink));
        return nullptr;
    }
    return sink;
}

// The names a sink's own rectangle property goes by.
const char* const RECTANGLE_PROPERTIES[] = { "render-rectangle", "rectangle" };

const char* RectangleProperty(GstElement* element)
{
    for (const char* name : RECTANGLE_PROPERTIES) {
        if (HasProperty(element, name))
            return name;
    }
    return nullptr;
}

} // namespace

bool VgPipeline::Create(const VgSinks& sinks, Forward forward)
{
    m_Forward = std::move(forward);
    m_Resized = sinks.resized;
    m_DecoderThreads = sinks.decoderThreads;
    GstElement* playbin = gst_element_factory_make("playbin", "vorngst");
    GstElement* video = MakeVideoSink(sinks);
    GstElement* audio = !sinks.audioSink.empty() ? SinkFrom(sinks.audioSink)
        : sinks.realAudio                        ? gst_element_factory_make("autoaudiosink", "audio")
                                                 : FakeSink("audio");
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
    WatchResizes(video);
    m_VideoSink = video;
    m_Playbin = playbin;
    return true;
}

// The user's sink draws into the window when it takes one; without a
// display it is given the rectangle alone (a plane of the box's own).
GstElement* VgPipeline::MakeVideoSink(const VgSinks& sinks)
{
    if (sinks.videoSink.empty())
        return sinks.window != 0 ? WindowSink(sinks.window) : FakeSink("video");
    GstElement* sink = SinkFrom(sinks.videoSink);
    if (sink == nullptr)
        return nullptr;
    FindRectangleTaker(sink);
    m_RectangleRefused = m_Overlay == nullptr && m_RectangleElement == nullptr;
    if (m_Overlay == nullptr || sinks.window == 0)
        return sink;
    // A sink without a render rectangle of its own says so here; it is
    // given a window placed at the rectangle instead.
    m_DrawsIntoChild = !gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(m_Overlay), 0, 0, 1, 1);
    m_Child = m_DrawsIntoChild ? sinks.child() : 0;
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_Overlay), m_DrawsIntoChild ? m_Child : sinks.window);
    return sink;
}

// The sink itself, or the first element of its chain that can take it.
void VgPipeline::FindRectangleTaker(GstElement* sink)
{
    if (GST_IS_VIDEO_OVERLAY(sink)) {
        m_Overlay = sink;
        return;
    }
    m_RectangleProperty = RectangleProperty(sink);
    if (m_RectangleProperty != nullptr) {
        m_RectangleElement = sink;
        return;
    }
    if (!GST_IS_BIN(sink))
        return;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (m_Overlay == nullptr && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        GstElement* element = GST_ELEMENT(g_value_get_object(&item));
        if (GST_IS_VIDEO_OVERLAY(element)) {
            m_Overlay = element;
        } else if (m_RectangleElement == nullptr && RectangleProperty(element) != nullptr) {
            m_RectangleElement = element;
            m_RectangleProperty = RectangleProperty(element);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
}

void VgPipeline::WatchFlushes(GstElement* sink)
{
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    if (pad == nullptr)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_FLUSH, &VgPipeline::OnFlush, this, nullptr);
    gst_object_unref(pad);
}

// An OpenGL sink takes a new size for its window on its own thread, after
// the rectangle was set: a picture it draws again before that is drawn at
// the old size, in a corner of the new rectangle, and a paused one stays
// so. It says when it has taken the size.
void VgPipeline::WatchResizes(GstElement* sink)
{
    if (g_signal_lookup("client-reshape", G_OBJECT_TYPE(sink)) != 0)
        g_signal_connect(sink, "client-reshape", G_CALLBACK(&VgPipeline::OnReshape), this);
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

void VgPipeline::DrawLastPicture()
{
    GstElement* overlay = Overlay();
    if (overlay != nullptr)
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(overlay));
}

// The sink that draws into the child window is given it again for each
// playback: reused from READY it otherwise draws nothing.
void VgPipeline::Redraw()
{
    if (m_Overlay == nullptr)
        return;
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_Overlay), m_Child);
    gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_Overlay));
}

void VgPipeline::Renegotiate()
{
    GstPad* pad = gst_element_get_static_pad(m_VideoSink, "sink");
    if (pad == nullptr)
        return;
    gst_pad_push_event(pad, gst_event_new_reconfigure());
    gst_object_unref(pad);
}

// A rectangle property is set from its text form, which GStreamer reads
// by the property's type: "x,y,w,h" for a string, "<x, y, w, h>" for an
// array.
void VgPipeline::SetRectangle(int x, int y, int width, int height)
{
    GstElement* overlay = Overlay();
    if (overlay != nullptr) {
        gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(overlay), x, y, width, height);
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(overlay));
        return;
    }
    if (m_RectangleElement == nullptr)
        return;
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(m_RectangleElement), m_RectangleProperty);
    char text[64];
    if (G_PARAM_SPEC_VALUE_TYPE(property) == G_TYPE_STRING)
        std::snprintf(text, sizeof(text), "%d,%d,%d,%d", x, y, width, height);
    else
        std::snprintf(text, sizeof(text), "<%d, %d, %d, %d>", x, y, width, height);
    gst_util_set_object_arg(G_OBJECT(m_RectangleElement), m_RectangleProperty, text);
}

// A synchronous handler that answers GST_BUS_DROP owns the message and
// must release it; the receiver takes a reference of its own to keep it.
GstBusSyncReply VgPipeline::OnMessage(GstBus*, GstMessage* message, gpointer pipeline)
{
    static_cast<VgPipeline*>(pipeline)->m_Forward(message);
    gst_message_unref(message);
    return GST_BUS_DROP;
}

GstElement* VgPipeline::Overlay() const
{
    return m_Overlay != nullptr ? m_Overlay : GST_IS_VIDEO_OVERLAY(m_VideoSink) ? m_VideoSink : nullptr;
}

// FALSE: the sink sets its own view to the new size, as without a handler.
gboolean VgPipeline::OnReshape(GstElement*, gpointer, guint, guint, gpointer pipeline)
{
    const std::function<void()>& resized = static_cast<VgPipeline*>(pipeline)->m_Resized;
    if (resized)
        resized();
    return FALSE;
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
