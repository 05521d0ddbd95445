// SPDX-License-Identifier: MIT
// One playbin with the sinks the library chose, kept for the life of the
// process and given a new URI for each playback.
//
// Every bus message goes through a synchronous handler to `forward`, on
// whichever thread posted it, so that the player's own thread sees the
// messages in the order they were posted, interleaved with its commands.
// State changes and seeks are made by the player's pipeline thread only;
// queries and property changes are safe from any thread. The probe on the
// sinks' pads runs on GStreamer's streaming threads and only stores the
// last flush's sequence number (an atomic), read when a message is
// forwarded.
#ifndef TOOLS_GST_VGPIPELINE_H
#define TOOLS_GST_VGPIPELINE_H

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

struct VgSinks {
    // 0: fake sinks that keep real-time sync; otherwise the X window to draw into.
    unsigned long window = 0;
    // The window for a sink that ignores the render rectangle (see VgWindow::Child).
    std::function<unsigned long()> child;
    bool realAudio = false;
    // GStreamer sink descriptions chosen by the user, used instead when set.
    std::string videoSink;
    std::string audioSink;
    unsigned decoderThreads = 2;
    // Called on the sink's own thread when a sink that says so (an OpenGL
    // sink) has taken a new size for its window.
    std::function<void()> resized;
};

class VgPipeline {
public:
    typedef std::function<void(GstMessage*)> Forward;

    VgPipeline() = default;
    VgPipeline(const VgPipeline&) = delete;
    VgPipeline& operator=(const VgPipeline&) = delete;

    // False when playbin or a sink cannot be made.
    bool Create(const VgSinks& sinks, Forward forward);
    // The user's video sink takes no rectangle: neither through the video
    // overlay interface nor by a rectangle property of its own.
    bool RectangleRefused() const
    {
        return m_RectangleRefused;
    }
    // The sink draws over the whole child window: the caller places that
    // window at the rectangle instead.
    bool DrawsIntoChild() const
    {
        return m_DrawsIntoChild;
    }
    bool Created() const
    {
        return m_Playbin != nullptr;
    }
    // The sequence number of the last FLUSH_STOP that reached a sink.
    guint32 LastFlush() const
    {
        return m_Flushed.load();
    }
    bool IsPlaybin(const GstObject* object) const
    {
        return object == GST_OBJECT_CAST(m_Playbin);
    }

    void SetUri(const std::string& uri);
    GstStateChangeReturn SetState(GstState state);
    // A flushing, accurate seek in the current state that also sets the
    // rate; seqnum is the seek's sequence number.
    bool Seek(double seconds, double rate, guint32& seqnum);

    bool Position(double& seconds) const;
    bool Duration(double& seconds) const;
    bool Seekable() const;
    bool Live() const;
    // What a LATENCY message asks of the application.
    void RecalculateLatency();
    bool VideoSize(int& width, int& height) const;
    std::vector<std::string> Languages(bool audio) const;
    void SelectTrack(bool audio, int index);

    void SetVolume(double volume, bool mute);
    void SetRectangle(int x, int y, int width, int height);
    // Draws the last picture again, in the sink's window as it is.
    void DrawLastPicture();
    // Gives the sink the child window again and draws the last picture.
    void Redraw();
    // Asks the elements before the video sink to negotiate again.
    void Renegotiate();

private:
    static GstBusSyncReply OnMessage(GstBus* bus, GstMessage* message, gpointer pipeline);
    static void OnElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer pipeline);
    static GstPadProbeReturn OnFlush(GstPad* pad, GstPadProbeInfo* info, gpointer pipeline);
    static gboolean OnReshape(GstElement* sink, gpointer context, guint width, guint height, gpointer pipeline);
    void WatchFlushes(GstElement* sink);
    void WatchResizes(GstElement* sink);
    GstElement* Overlay() const;
    GstElement* MakeVideoSink(const VgSinks& sinks);
    void FindRectangleTaker(GstElement* sink);

    GstElement* m_Playbin = nullptr;
    GstElement* m_VideoSink = nullptr;
    // Where the rectangle goes: the element with the video overlay
    // interface, or else the one with a rectangle property (and its name).
    GstElement* m_Overlay = nullptr;
    GstElement* m_RectangleElement = nullptr;
    const char* m_RectangleProperty = nullptr;
    bool m_RectangleRefused = false;
    bool m_DrawsIntoChild = false;
    unsigned long m_Child = 0;
    Forward m_Forward;
    std::function<void()> m_Resized;
    std::atomic<guint32> m_Flushed { GST_SEQNUM_INVALID };
    unsigned m_DecoderThreads = 2;
};

#endif
