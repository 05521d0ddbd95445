// SPDX-License-Identifier: MIT
// The library's one player: the interface's state machine over a playbin.
//
// Threads and locks:
// - Callers (any thread) take m_Mutex, check the call against the state,
//   change the state at once, post the report and queue work for the
//   pipeline thread; they never wait for GStreamer. Queries (position) are
//   made with m_Mutex released.
// - The pipeline thread (RunPipeline) takes work from m_Work in order:
//   commands from the calls and the bus messages that VgPipeline forwards
//   synchronously from GStreamer's threads. It makes every state change
//   and seek with no lock held, then takes m_Mutex to move the state on.
// - VgReports' thread delivers the reports.
// - An OpenGL sink's own thread, once its window has taken a new size,
//   only puts an expose job in m_Work (no other lock).
// Order: m_Mutex before the lock of m_Work (VgQueue) and before the
// reports' queue lock; neither queue's lock is held while anything else is
// taken.
//
// Bus messages carry the epoch they were posted in; the pipeline thread
// starts a new epoch whenever it has brought the pipeline down, so that the
// late messages of an ended playback never reach the next one. They also
// carry the sequence number of the last flush that had reached the sinks,
// so that a seek ends with the first ASYNC_DONE posted after its own flush
// (which carries the seek's sequence number), never with an earlier one.
//
// What has to wait (the close of a failing playback, the redraw of a
// paused picture in a window that has just changed size) waits as a timed
// job of the pipeline thread's, which goes on with its other work
// meanwhile.
#ifndef TOOLS_GST_VGPLAYER_H
#define TOOLS_GST_VGPLAYER_H

#include "VgPipeline.h"
#include "VgQueue.h"
#include "VgReports.h"
#include "VgSettings.h"
#include "VgWindow.h"
#include "vornstbapi.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VgPlayer {
public:
    // Created on first use and never destroyed: a call made while the
    // process exits still finds the player.
    static VgPlayer& Instance();

    int SetCallback(vornstbapi_playbackEventCallback callback);
    vornstbapi_playbackState State();

    int Play(const char* url);
    int Pause();
    int Resume();
    int Stop();
    int SetPosition(int seconds);
    int SetSpeed(int speed);
    int SetSpeedAndPosition(int speed, int seconds);

    int GetSpeed(int& speed);
    int GetPosition(int& seconds);
    int GetLength(int& seconds);
    int HasLength(int& hasLength);
    int CanPause(int& canPause);
    void GetVideoSize(int& width, int& height);

    int Store(VgSetting setting, const VgSettings::Values& values);
    int Read(VgSetting setting, VgSettings::Values& values);

    int AudioTracks(vornstbapi_audioTrack*& tracks, int& count);
    int SubtitleTracks(vornstbapi_subtitleTrack*& tracks, int& count);
    int SelectTrack(bool audio, int track);
    int SelectedTrack(bool audio, int& track);
    int SetDefaultAudioLanguage(const char* language);
    int GetDefaultAudioLanguage(char*& language);

    int TraceLevel() const
    {
        return m_TraceLevel;
    }

private:
    enum class Job {
        Open,
        Pause,
        Resume,
        Stop,
        Seek,
        Rate,
        Volume,
        Window,
        Tracks,
        OpenFailed,
        Message,
        Closed,
        Redraw,
        DrawLastPicture
    };

    struct Work {
        Job job;
        std::string url;
        double position;
        double rate;
        GstMessage* message;
        unsigned epoch;
        guint32 flush;
    };

    struct Timer {
        std::chrono::steady_clock::time_point due;
        Job job;
    };

    // What the open media is; cleared when the player stops.
    struct Media {
        bool prerolled = false;
        bool opened = false;
        bool live = false;
        bool seekable = false;
        bool hasLength = false;
        double length = 0.0;
        int width = 0;
        int height = 0;
        std::vector<vornstbapi_audioTrack> audio;
        std::vector<vornstbapi_subtitleTrack> subtitles;
    };

    VgPlayer();
    void SetUpDisplay();

    void Enter(vornstbapi_playbackState next, vornstbapi_playbackEvent event);
    void Queue(Job job, double position = 0.0, double rate = 1.0);
    void QueueOnce(Job job);
    void Dequeued(Job job);
    int CheckSpeed(int speed) const;
    template <typename Answer>
    int AboutTheMedia(int& out, Answer answer);
    int StartSeek(int seconds);

    void RunPipeline();
    bool NextWork(Work& work);
    void After(std::chrono::milliseconds delay, Job job);
    void Execute(Work& work);
    void Open(const std::string& url, double position, double rate);
    GstStateChangeReturn SetPipelineState(GstState state);
    void HandleMessage(GstMessage* message, guint32 flush);
    void HandleError(GstMessage* message);
    void HandleOther(GstMessage* message);
    void ReadMedia(Media& media) const;
    void Prerolled();
    void PipelinePlaying();
    void DurationChanged();
    void SeekDone();
    void SeekFailed();
    void Seek(double position, double rate);
    void ChangeRate();
    void Buffering(int percent);
    bool RewoundToTheStart();
    void Finish();
    void Fail(vornstbapi_playbackEvent event);
    void TearDown(GstState target = GST_STATE_READY);
    void BringDown(GstState target);
    void Stopped();
    void PlayPipeline();
    void ApplyVolume();
    void ApplyWindow();
    void RedrawPaused();
    void ApplyTracks();

    int m_TraceLevel;
    VgReports m_Reports;
    VgWindow m_Window;
    bool m_HasWindow = false;
    VgPipeline m_Pipeline;

    // Guarded by m_Mutex.
    std::mutex m_Mutex;
    vornstbapi_playbackState m_State = VORNSTBAPI_STATE_STOPPED;
    vornstbapi_playbackState m_StateAfterSeek = VORNSTBAPI_STATE_PLAYING;
    // The position the player is going to or has last read.
    double m_Position = 0.0;
    // From a seek's call until the pipeline has done it: the position is its target.
    bool m_SeekInFlight = false;
    int m_Speed = 256;
    bool m_Described = false;
    Media m_Media;
    VgSettings m_Settings;
    int m_AudioTrack = 1;
    int m_SubtitleTrack = -1;
    char m_AudioLanguage[8] = "eng";
    // One bit per job that QueueOnce has queued and that has not yet run.
    unsigned m_Queued = 0;

    VgQueue<Work> m_Work;
    std::atomic<unsigned> m_Epoch { 0 };

    // The pipeline thread's own.
    std::vector<Timer> m_Timers;
    bool m_SeekPending = false;
    guint32 m_SeekSeqnum = GST_SEQNUM_INVALID;
    // The server refused a seek of this playback: GStreamer said it could.
    bool m_SeekFailed = false;
    bool m_StartSeek = false;
    double m_StartPosition = 0.0;
    double m_StartRate = 1.0;
    bool m_Stalled = false;
    std::thread m_Thread;
};

#endif
