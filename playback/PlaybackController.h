// SPDX-License-Identifier: MIT
// The one controller bound to the box's player, reached through the
// adapter VornStbApi. It keeps what the browser last asked for (its play
// state), remembers the window, volume and rate that the player can only
// take once it is ready, turns the browser's units into the player's
// (volume x100, rate x256, whole seconds) and raises playback events to
// its one registered handler: the proxy of the element owning the player.
//
// Threads and locks:
// - The browser's thread makes every interface call, through the element's
//   proxy, which holds the proxies' command lock; it also creates and
//   destroys the controller.
// - The adapter's dispatch thread runs PlaybackEventCallback, the reaction
//   to the player's reports, with the adapter's callback lock held.
// - m_PlayMutex is held by Play for its whole run, transition wait
//   included, and by the dispatch thread's start of a kept start, so two
//   starts never overlap; Stop takes it only to wait for a kept start
//   under way (never while it holds another lock of ours). Taken
//   before the adapter's lock; the dispatch thread takes it after the
//   adapter's callback lock, which no thread holding it waits for.
// - m_UrlMutex guards the URL, which both threads read.
// - m_HandlerMutex guards the handler and its user pointer; Notify holds it
//   while the handler runs, so a handler replaced by a registration is
//   neither running nor called again once the registration returns. Taken
//   after the adapter's callback lock, before the proxies' callback lock.
// - The play state, flags, pending position, cached duration, volume and
//   rate are shared by both threads and are atomics; the two remembered
//   rectangles are guarded by m_WindowMutex, held only while they are
//   copied. No lock of the controller is held while Destroy waits for the
//   dispatch thread, which may need one to finish a delivery.
#ifndef PLAYBACK_PLAYBACKCONTROLLER_H
#define PLAYBACK_PLAYBACKCONTROLLER_H

#include <atomic>

#include "playback/IPlaybackController.h"
#include "support/AtomicDouble.h"
#include "support/Mutex.h"
#include "vornstbapi.h"

class PlaybackController : public IPlaybackController {
public:
    enum PlayState { PLAY_STATE_IDLE = 0, PLAY_STATE_PLAYING = 1, PLAY_STATE_PAUSED = 2, PLAY_STATE_ENDED = 3 };

    // Null when the controller cannot be created; the next call tries again.
    static IPlaybackController* GetInstance();
    static void Destroy();
    static void VornEventCallback(vornstbapi_playbackState previous, vornstbapi_playbackState next,
        vornstbapi_playbackEvent event);
    static const char* VornPlaybackStateString(vornstbapi_playbackState state);
    static const char* VornPlaybackEventString(vornstbapi_playbackEvent event);

    void SetPlaybackUrl(std::string url) override;
    bool SetPlaybackWindow(OVB_Rect& first, OVB_Rect& second) override;
    bool SetVolume(double volume) override;
    bool SetPlaybackRate(double rate) override;
    bool Play() override;
    bool Pause() override;
    bool Stop() override;
    bool GetPosition(double& seconds) override;
    bool SetPosition(double seconds) override;
    bool GetDuration(double& seconds) override;
    void RegisterPlaybackEventHandler(PlaybackEventHandler handler, void* user) override;
    virtual ~PlaybackController();

    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    // The reaction to one report of the player, on the dispatch thread.
    void PlaybackEventCallback(vornstbapi_playbackState previous, vornstbapi_playbackState next,
        vornstbapi_playbackEvent event);
    void Notify(PlaybackEvents event);
    // Raises the "seek complete" that the owner still waits for, before
    // the owner loses the player.
    void CompleteOwedSeek();

    static const OVB_Rect NULL_RECTANGLE;

private:
    PlaybackController();

    bool SetVolumeImpl(double volume);
    bool SetPlaybackRateImpl(double rate);
    bool SetPositionImpl(double seconds);
    bool SetPlaybackWindowImpl(OVB_Rect first, OVB_Rect second);
    bool IsPlaybackActive(bool& active);
    static bool IsPlaybackActiveImpl(vornstbapi_playbackState state);
    bool IsLiveStream(bool& live);
    void DetectLiveStream();

    std::string PlaybackUrl() const;
    int StartPlayback();
    int ContinuePlayback();
    int RestartLiveStream();
    int StartOrKeepStart();
    int PlayUrl();
    void StartIfKept();
    void StartKeptStart();
    int KeepIfBusy(int result);
    bool IsBusy(int result, bool starting);
    int RestoreRequestIfRefused(int result, int requested, int previous);
    int PausePlayer();
    int StopLiveStream();
    void PauseAsAsked();
    void KeepPosition(double seconds);
    void ApplyKeptPosition();
    void NoteSeekUnderway(vornstbapi_playbackState previous, vornstbapi_playbackState next);
    void CompleteSupersededSeek();
    void CompleteSeek();
    bool IsMadeAfter(unsigned long mark) const;
    bool IsOfCurrentPlayback() const;
    void StoreWindow(const OVB_Rect& first, const OVB_Rect& second);
    void ApplyRememberedSettings();
    void ReactToPlaying();
    void ReactToDeinitializing(vornstbapi_playbackEvent event);
    void ReadLength();

    std::string m_PlaybackUrl;
    mutable Mutex m_UrlMutex;
    OVB_Rect m_FirstRect;
    OVB_Rect m_SecondRect;
    Mutex m_PlayMutex;
    Mutex m_HandlerMutex;
    AtomicDouble m_Volume;
    PlaybackEventHandler m_EventHandler;
    void* m_EventUserData;
    std::atomic<bool> m_IsLiveStream;
    std::atomic<bool> m_PlaybackStarted;
    std::atomic<bool> m_SeekCompletePending;
    AtomicDouble m_PendingPosition;
    std::atomic<bool> m_PositionPending;
    AtomicDouble m_Duration;
    std::atomic<int> m_PlayState;
    AtomicDouble m_PlaybackRate;
    Mutex m_WindowMutex;
    // The newest report queued when the current media was started, and
    // when the player accepted the seek that owes its "seek complete":
    // reports up to these numbers were made before.
    std::atomic<unsigned long> m_PlaybackMark;
    std::atomic<unsigned long> m_SeekMark;
    // A report queued after that acceptance showed the player seeking.
    std::atomic<bool> m_SeekUnderway;
    // A start kept for a player still closing the media before, and since
    // when the player refuses it after it reported "stopped" (0: not yet;
    // guarded by m_PlayMutex, not an atomic: 8-byte atomics need libatomic
    // on 32-bit MIPS).
    std::atomic<bool> m_StartKept;
    // The dispatch thread is in StartIfKept, under m_PlayMutex.
    std::atomic<bool> m_KeptStartUnderWay;
    long long m_StartRefusedSinceMs;

    static std::atomic<IPlaybackController*> m_Instance;
    static std::atomic<bool> m_UnderConstruction;
};

#endif
