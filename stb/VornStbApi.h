// SPDX-License-Identifier: MIT
// The one door to the box's player library.
//
// Every library call is an operation of this singleton that holds
// m_ApiMutex for its whole length, first checks that the player's state
// allows the call, and turns the library's return value into a result code
// (stb/VornResultCodes.h). Play, Pause, Resume and Stop also wait for the
// player to reach the state they ask for. The player's reports arrive on a
// thread of the library's; they are queued and handed to the one client
// callback on a dispatch thread of the adapter's own.
//
// Threads and locks:
// - m_ApiMutex is held around every library call (transition waits of up
//   to 3 s included), so library calls never overlap. Callers: the
//   browser's thread and the dispatch thread.
// - m_CallbackMutex guards m_PlaybackEventCallback and m_EventThread. The
//   dispatch thread holds it while the client callback runs, so a client
//   reacting to a report takes m_ApiMutex after it: m_CallbackMutex is
//   always taken before m_ApiMutex, never after.
// - The library's thread runs VornStbEventCallback, which takes only the
//   queue's own lock, so it never waits for the client or a transition.
#ifndef STB_VORNSTBAPI_H
#define STB_VORNSTBAPI_H

#include <pthread.h>

#include <stddef.h>

#include <atomic>

#include "stb/VornStateMasks.h"
#include "support/Mutex.h"
#include "vornstbapi.h"

class VornStbApi {
public:
    // m_Sequence numbers the reports in the order they were queued, from 1.
    struct PlaybackEventData {
        vornstbapi_playbackState m_PreviousState;
        vornstbapi_playbackState m_NewState;
        vornstbapi_playbackEvent m_Event;
        unsigned long m_Sequence;
    };

    // The queue between the library's thread and the dispatch thread,
    // bounded so that a held-up dispatch thread cannot grow it without end.
    // A fixed ring: queueing and taking a report never allocate, so the
    // library's thread never waits for the heap.
    class EventFifo {
    public:
        static const size_t CAPACITY = 100;

        EventFifo();

        bool PutEventData(const PlaybackEventData& data);
        bool GetEventData(PlaybackEventData& data);

    private:
        Mutex m_Mutex;
        PlaybackEventData m_Ring[CAPACITY];
        size_t m_First;
        size_t m_Count;
    };

    // Null only when the adapter cannot be allocated; the next call tries again.
    static VornStbApi* GetInstance();

    virtual ~VornStbApi();

    VornStbApi(const VornStbApi&) = delete;
    VornStbApi& operator=(const VornStbApi&) = delete;

    // Registers the client callback, starting the dispatch thread and the
    // library's reports on first use; null unregisters and ends the thread
    // after it has delivered what is queued. Never call it with null from
    // the dispatch thread: the stop waits for that very thread.
    int SetPlaybackEventCallback(vornstbapi_playbackEventCallback callback);

    // Tell a report made after some moment from one made before it: the
    // number of the newest report queued so far (0 before any), and that
    // of the report whose delivery runs now (0 outside a delivery).
    unsigned long LastQueuedReport() const;
    unsigned long ReportInDelivery() const;

    // Transitions: synchronous, waiting up to 3 s for the player.
    int Play(const char* url);
    int Pause();
    int Resume();
    int Stop();

    int DisableSubtitleTrack();
    int GetSubtitleTracksDescription(vornstbapi_subtitleTrack** tracks, int* count);
    int SetSubtitleTrack(int track);
    int GetSubtitleTrack(int* track);
    int SetDefaultAudioLanguage(const char* language);
    int GetDefaultAudioLanguage(char** language);
    int SetDigitalAudioOutput(int output);
    int GetDigitalAudioOutput(int* output);
    int GetAudioTracksDescription(vornstbapi_audioTrack** tracks, int* count);
    int SetAudioTrack(int track);
    int GetAudioTrack(int* track);
    int DisableMute();
    int EnableMute();
    int IsMuteEnabled(int* enabled);
    int SetVolume(int volume);
    int GetVolume(int* volume);
    int SetVideoZoom(int zoom);
    int GetVideoZoom(int* zoom);
    int SetClipRect(int x, int y, int width, int height);
    int GetClipRect(int* x, int* y, int* width, int* height);
    int SetWindowRect(int x, int y, int width, int height);
    int GetWindowRect(int* x, int* y, int* width, int* height);
    int EnableWindowFullScreen();
    int IsWindowFullScreen(int* fullScreen);
    int GetPositionInSeconds(int* seconds);
    int SetSpeed(int speed);
    int GetSpeed(int* speed);

    int SetRcAutoRepeatPeriod(int period);
    int GetRcAutoRepeatPeriod(int* period);
    int GetVideoSize(int* width, int* height);
    int SetColorKey(int red, int green, int blue);
    int GetColorKey(int* red, int* green, int* blue);
    int SetScreenSize(int code);
    int GetScreenSize(int* code);
    int SetVideoMode(int mode);
    int GetVideoMode(int* mode);
    int SetVideoConnector(int connector);
    int GetVideoConnector(int* connector);
    int DisableVideoOnTop();
    int EnableVideoOnTop();
    int IsVideoOnTop(int* onTop);
    int DisableVideo();
    int EnableVideo();
    int IsVideoEnabled(int* enabled);

    int SetSpeedAndPositionInSeconds(int speed, int seconds);
    int SetPositionInSeconds(int seconds);
    int CanPause(int* canPause);

    int GetLengthInSeconds(int* seconds);
    int HasLength(int* hasLength);

    int SetInitialPositionInSeconds(int seconds);
    int SetInitialSpeed(int speed);

    int GetPlaybackState(vornstbapi_playbackState* state);
    int SetAspectRatio(int ratio);
    int GetAspectRatio(int* ratio);

    static void VornStbEventCallback(vornstbapi_playbackState previous, vornstbapi_playbackState next,
        vornstbapi_playbackEvent event);
    static void* EventProcessingThread(void* adapter);

private:
    struct TransitionRow;

    VornStbApi();

    template <typename LibraryCall>
    int CallChecked(VornStateMasks allowed, LibraryCall call);
    template <typename LibraryCall>
    int CallUnchecked(LibraryCall call);
    template <typename LibraryCall>
    int CallTransition(const TransitionRow& row, LibraryCall call);

    int StartEventThread(vornstbapi_playbackEventCallback callback);
    void StopEventThread();
    pthread_t RequestEventThreadStop();
    void DispatchEvents();
    void DeliverEvent(const PlaybackEventData& data);

    Mutex m_ApiMutex;
    Mutex m_CallbackMutex;
    pthread_t m_EventThread;
    EventFifo m_EventFifo;
    std::atomic<bool> m_StopEventThread;
    vornstbapi_playbackEventCallback m_PlaybackEventCallback;
    std::atomic<unsigned long> m_LastQueuedReport;
    std::atomic<unsigned long> m_ReportInDelivery;

    static std::atomic<VornStbApi*> m_Instance;
};

#endif
