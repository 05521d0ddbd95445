// SPDX-License-Identifier: MIT
#include "VgPlayer.h"

#include "VgErrors.h"
#include "VgStates.h"
#include "VgTrace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const int NORMAL_SPEED = 256;
const int FASTEST_SPEED = 32 * NORMAL_SPEED;
// playbin's volume stops at ten times the media's own level.
const double LOUDEST = 10.0;
// A position read just below a whole second after an accurate seek to it
// still counts as that second.
const double POSITION_SLACK = 0.0005;
const std::chrono::milliseconds CLOSING_TIME(50);
// A video sink that draws over its window learns the window's new size
// from the X events it reads every 50 ms.
const std::chrono::milliseconds RESIZE_TIME(100);

const vornstbapi_audioTrack NO_AUDIO_TRACK = { 0, "" };
const vornstbapi_subtitleTrack NO_SUBTITLE_TRACK = { 0, "" };

long Environment(const char* name, long fallback, long low, long high)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < low || value > high) {
        VgTrace::Line(1, 1, "%s=%s ignored: not a number from %ld to %ld", name, text, low, high);
        return fallback;
    }
    return value;
}

std::string Text(const char* name)
{
    const char* text = std::getenv(name);
    return text != nullptr ? text : "";
}

bool EnvironmentIs(const char* name, const char* value)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::strcmp(text, value) == 0;
}

// The interface's screen-size and video-mode codes for a display.
int ScreenSizeCode(int width, int height)
{
    const int sizes[][2] = { { 720, 480 }, { 720, 576 }, { 1280, 720 }, { 1920, 1080 } };
    for (int code = 0; code < 4; ++code) {
        if (sizes[code][0] == width && sizes[code][1] == height)
            return code + 1;
    }
    return 0;
}

int VideoModeCode(int height)
{
    if (height >= 1080)
        return 6;
    if (height >= 720)
        return 4;
    return height >= 576 ? 2 : 0;
}

template <typename Track>
void CopyTracks(const std::vector<std::string>& languages, std::vector<Track>& tracks)
{
    tracks.clear();
    for (std::size_t index = 0; index < languages.size(); ++index) {
        Track track { static_cast<int>(index) + 1, "" };
        std::strncpy(track.language, languages[index].c_str(), sizeof(track.language) - 1);
        tracks.push_back(track);
    }
}

} // namespace

VgPlayer& VgPlayer::Instance()
{
    static VgPlayer* player = new VgPlayer();
    return *player;
}

VgPlayer::VgPlayer()
    : m_TraceLevel(TraceLevel::FromEnvironment("VORNGST_TRACE", "[vorngst]", 0))
    , m_Reports(m_TraceLevel)
{
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        VgTrace::Line(1, 1, "GStreamer does not start: %s", error != nullptr ? error->message : "no reason given");
        g_clear_error(&error);
    } else {
        SetUpDisplay();
        VgSinks sinks;
        sinks.window = m_HasWindow ? m_Window.Handle() : 0;
        sinks.child = [this] { return m_Window.Child(); };
        sinks.realAudio = m_HasWindow && !EnvironmentIs("VORNGST_AUDIO", "none");
        if (!EnvironmentIs("VORNGST_VIDEO", "none"))
            sinks.videoSink = Text("VORNGST_VIDEO_SINK");
        if (!EnvironmentIs("VORNGST_AUDIO", "none"))
            sinks.audioSink = Text("VORNGST_AUDIO_SINK");
        sinks.decoderThreads = static_cast<unsigned>(Environment("VORNGST_DECODER_THREADS", 2, 1, 16));
        sinks.resized = [this] { Queue(Job::DrawLastPicture); };
        if (!m_Pipeline.Create(sinks, [this](GstMessage* message) {
                m_Work.Put(Work { Job::Message, "", 0.0, 1.0, gst_message_ref(message), m_Epoch.load(),
                    m_Pipeline.LastFlush() });
            }))
            VgTrace::Line(1, 1, "playbin or its sinks cannot be made: every playback fails");
    }
    m_Thread = std::thread(&VgPlayer::RunPipeline, this);
}

// The screen-size and video-mode codes then answer the real display.
void VgPlayer::SetUpDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || EnvironmentIs("VORNGST_VIDEO", "none"))
        return;
    m_HasWindow = m_Window.Open(display);
    if (!m_HasWindow) {
        VgTrace::Line(1, 1, "cannot open the display %s: playing without a picture", display);
        return;
    }
    m_Settings.Put(VgSetting::ScreenSize, { ScreenSizeCode(m_Window.Width(), m_Window.Height()) });
    m_Settings.Put(VgSetting::VideoMode, { VideoModeCode(m_Window.Height()) });
    m_Settings.Put(VgSetting::WindowRect, { 0, 0, m_Window.Width(), m_Window.Height() });
    m_Settings.Put(VgSetting::ClipRect, { 0, 0, m_Window.Width(), m_Window.Height() });
}

int VgPlayer::SetCallback(vornstbapi_playbackEventCallback callback)
{
    m_Reports.SetCallback(callback);
    return VgStates::OK;
}

vornstbapi_playbackState VgPlayer::State()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_State;
}

int VgPlayer::Play(const char* url)
{
    if (url == nullptr)
        return VgStates::BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_State != VORNSTBAPI_STATE_STOPPED)
        return VgStates::WRONG_STATE;
    // The picture would land anywhere but at the element's rectangle.
    if (m_Pipeline.RectangleRefused()) {
        VgTrace::Line(1, 1,
            "play refused: the video sink '%s' takes no rectangle (no video overlay interface, no rectangle property)",
            Text("VORNGST_VIDEO_SINK").c_str());
        return VgStates::NOT_AVAILABLE;
    }
    m_Media = Media();
    m_Described = false;
    m_Position = m_Settings.Value(VgSetting::InitialPosition)[0];
    // Nothing plays backwards from the start: a backward initial speed, or
    // none, starts forward.
    int speed = m_Settings.Value(VgSetting::InitialSpeed)[0];
    m_Speed = speed > 0 ? speed : NORMAL_SPEED;
    m_AudioTrack = 1;
    Enter(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE);
    m_Work.Put(Work { Job::Open, url, m_Position, static_cast<double>(m_Speed) / NORMAL_SPEED, nullptr, 0, 0 });
    return VgStates::OK;
}

int VgPlayer::Pause()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_State == VORNSTBAPI_STATE_PAUSED)
        return VgStates::OK;
    if (!VgStates::In(m_State, VgStates::PAUSABLE))
        return VgStates::WRONG_STATE;
    if (m_Media.live)
        return VgStates::NOT_AVAILABLE;
    Enter(VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_EVENT_NONE);
    Queue(Job::Pause);
    return VgStates::OK;
}

int VgPlayer::Resume()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_State != VORNSTBAPI_STATE_PAUSED)
        return VgStates::WRONG_STATE;
    Enter(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
    Queue(Job::Resume);
    return VgStates::OK;
}

int VgPlayer::Stop()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!VgStates::In(m_State, VgStates::STOPPABLE))
        return VgStates::WRONG_STATE;
    Enter(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_EXTERNAL_ACTION);
    Queue(Job::Stop);
    return VgStates::OK;
}

int VgPlayer::SetPosition(int seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return StartSeek(seconds);
}

// Called with m_Mutex held. Beyond the end is the end.
int VgPlayer::StartSeek(int seconds)
{
    if (!VgStates::In(m_State, VgStates::SEEKABLE))
        return VgStates::WRONG_STATE;
    if (!m_Media.seekable)
        return VgStates::NOT_AVAILABLE;
    if (seconds < 0)
        return VgStates::BAD_ARGUMENT;
    m_Position = m_Media.hasLength ? std::min<double>(seconds, m_Media.length) : seconds;
    m_StateAfterSeek = m_State;
    m_SeekInFlight = true;
    Enter(VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_EVENT_NONE);
    Queue(Job::Seek, m_Position, static_cast<double>(m_Speed) / NORMAL_SPEED);
    return VgStates::OK;
}

// Called with m_Mutex held. GStreamer never stands still at speed 0: it
// is refused rather than ignored.
int VgPlayer::CheckSpeed(int speed) const
{
    if (!VgStates::In(m_State, VgStates::ACTIVE))
        return VgStates::WRONG_STATE;
    if (std::abs(speed) > FASTEST_SPEED)
        return VgStates::BAD_ARGUMENT;
    if (speed == 0)
        return VgStates::NOT_AVAILABLE;
    bool fixed = m_Media.live || (m_Media.prerolled && !m_Media.seekable);
    if (speed != NORMAL_SPEED && fixed)
        return VgStates::NOT_AVAILABLE;
    return VgStates::OK;
}

int VgPlayer::SetSpeed(int speed)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int result = CheckSpeed(speed);
    if (result != VgStates::OK || speed == m_Speed)
        return result;
    m_Speed = speed;
    QueueOnce(Job::Rate);
    return VgStates::OK;
}

// One seek carries both the speed and the position.
int VgPlayer::SetSpeedAndPosition(int speed, int seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_State != VORNSTBAPI_STATE_PLAYING)
        return VgStates::WRONG_STATE;
    int result = CheckSpeed(speed);
    if (result != VgStates::OK)
        return result;
    int previous = m_Speed;
    m_Speed = speed;
    result = StartSeek(seconds);
    if (result != VgStates::OK)
        m_Speed = previous;
    return result;
}

int VgPlayer::GetSpeed(int& speed)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!VgStates::In(m_State, VgStates::ACTIVE))
        return VgStates::WRONG_STATE;
    speed = m_Speed;
    return VgStates::OK;
}

// While starting, seeking or finished the player answers the position it
// is going to or has reached; otherwise the pipeline's, read without the
// lock because the query goes through GStreamer's own.
int VgPlayer::GetPosition(int& seconds)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!VgStates::In(m_State, VgStates::POSITIONED))
            return VgStates::WRONG_STATE;
        bool settled = m_State == VORNSTBAPI_STATE_INITIALIZING || m_State == VORNSTBAPI_STATE_FINISHED
            || !m_Media.prerolled || m_SeekInFlight;
        if (settled) {
            seconds = static_cast<int>(m_Position + POSITION_SLACK);
            return VgStates::OK;
        }
    }
    double position = 0.0;
    bool known = m_Pipeline.Position(position);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (known)
        m_Position = position;
    seconds = static_cast<int>(m_Position + POSITION_SLACK);
    return VgStates::OK;
}

// What the media is, known once it has played: `answer` gives the value
// or leaves it for 1001.
template <typename Answer>
int VgPlayer::AboutTheMedia(int& out, Answer answer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Media.opened || !VgStates::In(m_State, VgStates::OPEN))
        return VgStates::WRONG_STATE;
    return answer(m_Media, out) ? VgStates::OK : VgStates::NOT_AVAILABLE;
}

int VgPlayer::GetLength(int& seconds)
{
    return AboutTheMedia(seconds, [](const Media& media, int& out) {
        out = static_cast<int>(std::lround(media.length));
        return media.hasLength;
    });
}

int VgPlayer::HasLength(int& hasLength)
{
    return AboutTheMedia(hasLength, [](const Media& media, int& out) {
        out = media.hasLength ? 1 : 0;
        return true;
    });
}

int VgPlayer::CanPause(int& canPause)
{
    return AboutTheMedia(canPause, [](const Media& media, int& out) {
        out = media.live ? 0 : 1;
        return true;
    });
}

void VgPlayer::GetVideoSize(int& width, int& height)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    width = m_Media.width;
    height = m_Media.height;
}

// With a real display the screen cannot be switched to another size.
int VgPlayer::Store(VgSetting setting, const VgSettings::Values& values)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    bool display = setting == VgSetting::ScreenSize || setting == VgSetting::VideoMode;
    if (display && m_HasWindow && values[0] != m_Settings.Value(setting)[0])
        return values[0] < 0 || values[0] > (setting == VgSetting::ScreenSize ? 4 : 11) ? VgStates::BAD_ARGUMENT
                                                                                        : VgStates::NOT_AVAILABLE;
    int result = m_Settings.Store(setting, m_State, values);
    if (result != VgStates::OK)
        return result;
    switch (setting) {
    case VgSetting::Volume:
    case VgSetting::Mute:
        QueueOnce(Job::Volume);
        break;
    case VgSetting::WindowRect:
        // A window of its own ends full-screen display.
        m_Settings.Put(VgSetting::FullScreen, { 0 });
        QueueOnce(Job::Window);
        break;
    case VgSetting::FullScreen:
    case VgSetting::VideoEnabled:
        QueueOnce(Job::Window);
        break;
    default:
        break;
    }
    return VgStates::OK;
}

int VgPlayer::Read(VgSetting setting, VgSettings::Values& values)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Settings.Read(setting, m_State, values);
}

// The records stay valid until the next playback has opened.
int VgPlayer::AudioTracks(vornstbapi_audioTrack*& tracks, int& count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!VgStates::In(m_State, VgStates::ACTIVE))
        return VgStates::WRONG_STATE;
    tracks = m_Media.audio.empty() ? const_cast<vornstbapi_audioTrack*>(&NO_AUDIO_TRACK) : m_Media.audio.data();
    count = static_cast<int>(m_Media.audio.size());
    return VgStates::OK;
}

int VgPlayer::SubtitleTracks(vornstbapi_subtitleTrack*& tracks, int& count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!VgStates::In(m_State, VgStates::ACTIVE))
        return VgStates::WRONG_STATE;
    tracks = m_Media.subtitles.empty() ? const_cast<vornstbapi_subtitleTrack*>(&NO_SUBTITLE_TRACK)
                                       : m_Media.subtitles.data();
    count = static_cast<int>(m_Media.subtitles.size());
    return VgStates::OK;
}

// Tracks are numbered from 1 in the media's order; subtitle track -1 is off.
int VgPlayer::SelectTrack(bool audio, int track)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!VgStates::In(m_State, VgStates::ACTIVE))
        return VgStates::WRONG_STATE;
    int count = static_cast<int>(audio ? m_Media.audio.size() : m_Media.subtitles.size());
    bool off = !audio && track == -1;
    if (!off && (track < 1 || track > count))
        return VgStates::BAD_ARGUMENT;
    (audio ? m_AudioTrack : m_SubtitleTrack) = track;
    QueueOnce(Job::Tracks);
    return VgStates::OK;
}

int VgPlayer::SelectedTrack(bool audio, int& track)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!VgStates::In(m_State, VgStates::ACTIVE))
        return VgStates::WRONG_STATE;
    track = audio ? m_AudioTrack : m_SubtitleTrack;
    return VgStates::OK;
}

// The language picks the audio track when the next media opens.
int VgPlayer::SetDefaultAudioLanguage(const char* language)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!VgStates::In(m_State, VgStates::ACTIVE))
        return VgStates::WRONG_STATE;
    if (language == nullptr || *language == '\0' || std::strlen(language) >= sizeof(m_AudioLanguage))
        return VgStates::BAD_ARGUMENT;
    std::strcpy(m_AudioLanguage, language);
    return VgStates::OK;
}

int VgPlayer::GetDefaultAudioLanguage(char*& language)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!VgStates::In(m_State, VgStates::ACTIVE))
        return VgStates::WRONG_STATE;
    language = m_AudioLanguage;
    return VgStates::OK;
}

// Called with m_Mutex held: the state changes and its report is queued
// in the same step, so reports keep the order of the changes.
void VgPlayer::Enter(vornstbapi_playbackState next, vornstbapi_playbackEvent event)
{
    m_Reports.Post(VgReport { m_State, next, event });
    m_State = next;
}

// Called with m_Mutex held. The job applies the settings as they are when
// it runs, so one queued is enough however often they change meanwhile: a
// caller setting the volume in a loop must not bury a stop under its jobs.
void VgPlayer::QueueOnce(Job job)
{
    unsigned bit = 1u << static_cast<unsigned>(job);
    if ((m_Queued & bit) != 0)
        return;
    m_Queued |= bit;
    Queue(job);
}

void VgPlayer::Queue(Job job, double position, double rate)
{
    m_Work.Put(Work { job, "", position, rate, nullptr, 0, 0 });
}

void VgPlayer::RunPipeline()
{
    for (;;) {
        Work work { Job::Message, "", 0.0, 1.0, nullptr, 0, 0 };
        if (!NextWork(work))
            continue;
        Execute(work);
        if (work.message != nullptr)
            gst_message_unref(work.message);
    }
}

// The next queued work, or the first timed job once it is due; false when
// neither came (a timer that is not the first became due meanwhile).
bool VgPlayer::NextWork(Work& work)
{
    if (m_Timers.empty()) {
        work = m_Work.Take();
        return true;
    }
    auto first = std::min_element(m_Timers.begin(), m_Timers.end(),
        [](const Timer& one, const Timer& other) { return one.due < other.due; });
    if (m_Work.TakeBefore(first->due, work))
        return true;
    work.job = first->job;
    m_Timers.erase(first);
    return true;
}

// Called on the pipeline thread only.
void VgPlayer::After(std::chrono::milliseconds delay, Job job)
{
    m_Timers.push_back(Timer { std::chrono::steady_clock::now() + delay, job });
}

void VgPlayer::Execute(Work& work)
{
    switch (work.job) {
    case Job::Open:
        Open(work.url, work.position, work.rate);
        break;
    case Job::Pause:
        SetPipelineState(GST_STATE_PAUSED);
        break;
    case Job::Resume:
        if (!m_SeekPending)
            PlayPipeline();
        break;
    case Job::Stop:
        TearDown();
        break;
    case Job::Seek:
        Seek(work.position, work.rate);
        break;
    case Job::Rate:
        Dequeued(work.job);
        ChangeRate();
        break;
    case Job::Volume:
        Dequeued(work.job);
        ApplyVolume();
        break;
    case Job::Window:
        Dequeued(work.job);
        ApplyWindow();
        break;
    case Job::Tracks:
        Dequeued(work.job);
        ApplyTracks();
        break;
    case Job::OpenFailed:
        if (State() == VORNSTBAPI_STATE_INITIALIZING)
            Fail(VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR);
        break;
    case Job::Message:
        if (work.epoch == m_Epoch.load())
            HandleMessage(work.message, work.flush);
        break;
    case Job::Closed:
        Stopped();
        break;
    case Job::Redraw:
        RedrawPaused();
        break;
    case Job::DrawLastPicture:
        m_Pipeline.DrawLastPicture();
        break;
    }
}

// A URL that playbin could not even take fails here, as the box's player
// fails a URL it cannot parse, without the pipeline.
void VgPlayer::Open(const std::string& url, double position, double rate)
{
    VgTrace::Line(m_TraceLevel, VgTrace::COMMANDS, "open '%s' at %.3f s, rate %.3f", url.c_str(), position, rate);
    if (!m_Pipeline.Created())
        return Fail(VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR);
    if (!gst_uri_is_valid(url.c_str()))
        return Fail(VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED);
    gchar* protocol = gst_uri_get_protocol(url.c_str());
    bool supported = gst_uri_protocol_is_supported(GST_URI_SRC, protocol);
    g_free(protocol);
    if (!supported)
        return Fail(VORNSTBAPI_EVENT_ERROR_MEDIA_PROTOCOL_NOT_SUPPORTED);
    m_Pipeline.SetUri(url);
    ApplyVolume();
    ApplyWindow();
    ApplyTracks();
    m_StartPosition = position;
    m_StartRate = rate;
    m_StartSeek = position > 0.0 || rate != 1.0;
    m_SeekFailed = false;
    // Without a start position the pipeline goes straight on to playing,
    // as fast as playbin alone; with one it stops after prerolling to seek.
    // The error that made it fail is already queued before this.
    if (SetPipelineState(m_StartSeek ? GST_STATE_PAUSED : GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        Queue(Job::OpenFailed);
}

// A state change that answers NO_PREROLL is GStreamer's word for a live
// pipeline.
GstStateChangeReturn VgPlayer::SetPipelineState(GstState state)
{
    GstStateChangeReturn result = m_Pipeline.SetState(state);
    if (result == GST_STATE_CHANGE_NO_PREROLL) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Media.live = true;
        m_Media.seekable = false;
    }
    return result;
}

// flush: the sequence number of the last flush that had reached the sinks
// when the message was posted.
void VgPlayer::HandleMessage(GstMessage* message, guint32 flush)
{
    VgTrace::Line(m_TraceLevel, VgTrace::MESSAGES, "message %s from %s", GST_MESSAGE_TYPE_NAME(message),
        GST_MESSAGE_SRC_NAME(message));
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        HandleError(message);
        break;
    case GST_MESSAGE_EOS:
        if (!RewoundToTheStart())
            Finish();
        break;
    case GST_MESSAGE_STATE_CHANGED: {
        if (!m_Pipeline.IsPlaybin(GST_MESSAGE_SRC(message)))
            break;
        GstState old = GST_STATE_VOID_PENDING;
        GstState now = GST_STATE_VOID_PENDING;
        gst_message_parse_state_changed(message, &old, &now, nullptr);
        if (old == GST_STATE_READY && now == GST_STATE_PAUSED)
            Prerolled();
        else if (now == GST_STATE_PLAYING)
            PipelinePlaying();
        break;
    }
    case GST_MESSAGE_ASYNC_DONE:
        // The preroll, or a pause while the seek runs, ends with an
        // ASYNC_DONE of its own, posted before the seek's flush.
        if (m_SeekPending && flush == m_SeekSeqnum && m_Pipeline.IsPlaybin(GST_MESSAGE_SRC(message))) {
            m_SeekPending = false;
            SeekDone();
        }
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        Buffering(percent);
        break;
    }
    case GST_MESSAGE_DURATION_CHANGED:
        DurationChanged();
        break;
    default:
        HandleOther(message);
        break;
    }
}

// A seek that the server refuses after GStreamer took it (an HTTP server
// that ignores byte ranges without saying so) ends the seek, not the
// playback.
void VgPlayer::HandleError(GstMessage* message)
{
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        opened = m_Media.prerolled;
    }
    VgTrace::Line(m_TraceLevel, VgTrace::COMMANDS, "error from %s: %s", GST_MESSAGE_SRC_NAME(message),
        error != nullptr ? error->message : "");
    bool seekRefused = m_SeekPending && error != nullptr
        && g_error_matches(error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_SEEK);
    vornstbapi_playbackEvent event = VgErrors::EventFor(error, opened);
    g_clear_error(&error);
    if (seekRefused)
        SeekFailed();
    else
        Fail(event);
}

// The messages GStreamer asks an application to act on, and the warnings,
// which change nothing but are worth a line.
void VgPlayer::HandleOther(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_CLOCK_LOST: {
        // A new clock is chosen by going to PAUSED and back to PLAYING.
        VgTrace::Line(m_TraceLevel, VgTrace::COMMANDS, "clock lost: choosing a new one");
        if (State() == VORNSTBAPI_STATE_PLAYING && SetPipelineState(GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE)
            PlayPipeline();
        break;
    }
    case GST_MESSAGE_LATENCY:
        m_Pipeline.RecalculateLatency();
        break;
    case GST_MESSAGE_REQUEST_STATE: {
        // The interface's state is the caller's to change: the request is
        // only noted.
        GstState requested = GST_STATE_VOID_PENDING;
        gst_message_parse_request_state(message, &requested);
        VgTrace::Line(m_TraceLevel, VgTrace::COMMANDS, "%s asks for the state %s: left to the caller",
            GST_MESSAGE_SRC_NAME(message), gst_element_state_get_name(requested));
        break;
    }
    case GST_MESSAGE_WARNING: {
        GError* warning = nullptr;
        gst_message_parse_warning(message, &warning, nullptr);
        VgTrace::Line(m_TraceLevel, VgTrace::COMMANDS, "warning from %s: %s", GST_MESSAGE_SRC_NAME(message),
            warning != nullptr ? warning->message : "");
        g_clear_error(&warning);
        break;
    }
    default:
        break;
    }
}

// What the pipeline says of the media it has open. A live pipeline has
// neither a length nor positions to seek to, whatever its source claims.
void VgPlayer::ReadMedia(Media& media) const
{
    media.prerolled = true;
    media.live = media.live || m_Pipeline.Live();
    media.hasLength = !media.live && m_Pipeline.Duration(media.length);
    media.seekable = !media.live && !m_SeekFailed && m_Pipeline.Seekable();
    m_Pipeline.VideoSize(media.width, media.height);
    CopyTracks(m_Pipeline.Languages(true), media.audio);
    CopyTracks(m_Pipeline.Languages(false), media.subtitles);
}

// The pipeline has the media open: what it is can now be asked.
void VgPlayer::Prerolled()
{
    Media media;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        media.live = m_Media.live;
        media.opened = m_Media.opened;
    }
    ReadMedia(media);
    vornstbapi_playbackState state;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        media.live = media.live || m_Media.live;
        m_Media = media;
        auto chosen = std::find_if(media.audio.begin(), media.audio.end(),
            [this](const vornstbapi_audioTrack& track) { return std::strcmp(track.language, m_AudioLanguage) == 0; });
        m_AudioTrack = chosen == media.audio.end() ? 1 : static_cast<int>(chosen - media.audio.begin()) + 1;
        if (m_State == VORNSTBAPI_STATE_INITIALIZING)
            Enter(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE);
        state = m_State;
    }
    ApplyTracks();
    if (m_StartSeek && media.seekable) {
        Seek(m_StartPosition, m_StartRate);
        return;
    }
    if (state == VORNSTBAPI_STATE_BUFFERING || state == VORNSTBAPI_STATE_PLAYING)
        PlayPipeline();
}

// The first time the media plays the player describes it. A live
// pipeline prerolls only now, so what it plays is read again; its latency
// query may say it is live when its state change did not.
void VgPlayer::PipelinePlaying()
{
    Media media;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        first = !m_Described;
        media = m_Media;
    }
    if (first && (media.live || m_Pipeline.Live()))
        ReadMedia(media);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (first && media.live)
        m_Media = media;
    if (m_State == VORNSTBAPI_STATE_BUFFERING)
        Enter(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
    if (m_State != VORNSTBAPI_STATE_PLAYING || m_Described)
        return;
    m_Described = true;
    m_Media.opened = true;
    if (m_Media.hasLength)
        m_Reports.Post(VgReport { VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PLAYING,
            VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED });
}

// A length that becomes known or changes while the media plays is
// described again, once the media has been described at all.
void VgPlayer::DurationChanged()
{
    double length = 0.0;
    bool known = m_Pipeline.Duration(length);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Media.live || !m_Media.prerolled
        || (known == m_Media.hasLength && std::lround(length) == std::lround(m_Media.length)))
        return;
    m_Media.hasLength = known;
    m_Media.length = known ? length : 0.0;
    if (m_Described && VgStates::In(m_State, VgStates::OPEN))
        m_Reports.Post(VgReport { m_State, m_State, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED });
}

// One flushing seek in the state the pipeline is in; the pause or the
// play the caller asks for meanwhile is made when it comes.
void VgPlayer::Seek(double position, double rate)
{
    VgTrace::Line(m_TraceLevel, VgTrace::COMMANDS, "seek to %.3f s at rate %.3f", position, rate);
    m_SeekPending = true;
    if (m_Pipeline.Seek(position, rate, m_SeekSeqnum))
        return;
    VgTrace::Line(m_TraceLevel, VgTrace::COMMANDS, "the pipeline refused the seek");
    m_SeekPending = false;
    SeekDone();
}

// The source has stopped at the refused seek: the media opens again from
// its start, now known not to seek, and plays on (or stays paused) as
// before the seek.
void VgPlayer::SeekFailed()
{
    VgTrace::Line(m_TraceLevel, VgTrace::COMMANDS, "the source refused the seek: the media starts again");
    m_SeekPending = false;
    m_SeekFailed = true;
    BringDown(GST_STATE_READY);
    GstState target = GST_STATE_PAUSED;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Media.seekable = false;
        m_Position = 0.0;
        if (m_State == VORNSTBAPI_STATE_SEEKING)
            Enter(m_StateAfterSeek, VORNSTBAPI_EVENT_NONE);
        if (m_State == VORNSTBAPI_STATE_PLAYING)
            target = GST_STATE_PLAYING;
    }
    if (SetPipelineState(target) == GST_STATE_CHANGE_FAILURE)
        Queue(Job::OpenFailed);
}

void VgPlayer::SeekDone()
{
    bool play = false;
    bool paused = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_SeekInFlight = false;
        switch (m_State) {
        case VORNSTBAPI_STATE_SEEKING:
            play = m_StateAfterSeek == VORNSTBAPI_STATE_PLAYING;
            Enter(play ? VORNSTBAPI_STATE_BUFFERING : VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_EVENT_NONE);
            break;
        case VORNSTBAPI_STATE_BUFFERING:
        case VORNSTBAPI_STATE_PLAYING:
            play = true;
            break;
        default:
            break;
        }
        paused = m_State == VORNSTBAPI_STATE_PAUSED;
    }
    if (play)
        PlayPipeline();
    else if (paused)
        SetPipelineState(GST_STATE_PAUSED);
}

// Before the media has opened the rate waits for the seek after prerolling.
void VgPlayer::Dequeued(Job job)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queued &= ~(1u << static_cast<unsigned>(job));
}

void VgPlayer::ChangeRate()
{
    bool prerolled = false;
    double rate = 1.0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        prerolled = m_Media.prerolled;
        rate = static_cast<double>(m_Speed) / NORMAL_SPEED;
    }
    if (!prerolled) {
        m_StartRate = rate;
        m_StartSeek = true;
        return;
    }
    double position = 0.0;
    m_Pipeline.Position(position);
    Seek(position, rate);
}

// A network source that runs dry stalls the playback until its buffer is
// full again; a file never buffers.
void VgPlayer::Buffering(int percent)
{
    bool resume = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (percent < 100 && !m_Stalled && m_State == VORNSTBAPI_STATE_PLAYING && m_Described) {
            m_Stalled = true;
            Enter(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_MEDIA_READ_STALLED);
        } else if (percent >= 100 && m_Stalled) {
            m_Stalled = false;
            resume = m_State == VORNSTBAPI_STATE_BUFFERING;
        } else {
            return;
        }
    }
    if (resume)
        PlayPipeline();
    else
        SetPipelineState(GST_STATE_PAUSED);
}

// A rewind that reaches the start goes on forward at normal speed, as a
// remote's rewind does, instead of ending the media.
bool VgPlayer::RewoundToTheStart()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Speed >= 0 || !VgStates::In(m_State, VgStates::OPEN))
            return false;
        m_Speed = NORMAL_SPEED;
        m_SeekInFlight = true;
        m_Position = 0.0;
    }
    Seek(0.0, 1.0);
    return true;
}

void VgPlayer::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!VgStates::In(m_State, VgStates::OPEN))
            return;
        if (m_Media.hasLength)
            m_Position = m_Media.length;
        Enter(VORNSTBAPI_STATE_FINISHED, VORNSTBAPI_EVENT_END_OF_MEDIA);
    }
    TearDown();
}

// After an error playbin is brought down all the way: reused from READY
// it can fail the next media at its type finding. The failing playback
// stays deinitializing for a moment, as a box's player does while it
// closes, so that a caller polling the state after play sees it fail
// rather than find the player stopped as if play had been ignored. The
// pipeline thread goes on meanwhile; a playback already being stopped
// when it fails stops at once.
void VgPlayer::Fail(vornstbapi_playbackEvent event)
{
    bool reported = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        reported = VgStates::In(m_State, VgStates::ACTIVE);
        if (reported)
            Enter(VORNSTBAPI_STATE_DEINITIALIZING, event);
    }
    BringDown(GST_STATE_NULL);
    if (reported)
        After(CLOSING_TIME, Job::Closed);
    else
        Stopped();
}

// READY keeps the sinks and their window, so the next playback starts
// without making them again.
void VgPlayer::TearDown(GstState target)
{
    BringDown(target);
    Stopped();
}

// Late messages of the pipeline brought down belong to an old epoch.
void VgPlayer::BringDown(GstState target)
{
    m_Pipeline.SetState(target);
    ++m_Epoch;
    m_SeekPending = false;
    m_StartSeek = false;
    m_Window.Clear();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stalled = false;
    m_SeekInFlight = false;
}

void VgPlayer::Stopped()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_State == VORNSTBAPI_STATE_FINISHED)
        Enter(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
    if (m_State != VORNSTBAPI_STATE_DEINITIALIZING)
        return;
    m_Media = Media();
    m_Position = 0.0;
    Enter(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_EVENT_NONE);
}

// A prerolled pipeline usually plays at once; otherwise its message of
// having reached playing says so later.
void VgPlayer::PlayPipeline()
{
    if (SetPipelineState(GST_STATE_PLAYING) == GST_STATE_CHANGE_SUCCESS)
        PipelinePlaying();
}

void VgPlayer::ApplyVolume()
{
    double volume = 1.0;
    bool mute = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        volume = m_Settings.Value(VgSetting::Volume)[0] / 100.0;
        mute = m_Settings.Value(VgSetting::Mute)[0] != 0;
    }
    if (m_Pipeline.Created())
        m_Pipeline.SetVolume(std::min(volume, LOUDEST), mute);
}

void VgPlayer::ApplyWindow()
{
    VgSettings::Values rect;
    bool fullScreen = false;
    bool enabled = true;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        rect = m_Settings.Value(VgSetting::WindowRect);
        fullScreen = m_Settings.Value(VgSetting::FullScreen)[0] != 0;
        enabled = m_Settings.Value(VgSetting::VideoEnabled)[0] != 0;
    }
    if (!m_Pipeline.Created())
        return;
    // Without a window of its own the screen is the box's default.
    if (fullScreen)
        rect = m_HasWindow ? VgSettings::Values { 0, 0, m_Window.Width(), m_Window.Height() }
                           : VgSettings::Values { 0, 0, 1280, 720 };
    if (m_HasWindow) {
        m_Window.Show(enabled);
        m_Window.Clear();
    }
    if (!m_Pipeline.DrawsIntoChild())
        return m_Pipeline.SetRectangle(rect[0], rect[1], rect[2], rect[3]);
    m_Window.Place(rect[0], rect[1], rect[2], rect[3]);
    m_Pipeline.Redraw();
    After(RESIZE_TIME, Job::Redraw);
}

// A sink that draws over its window scales nothing itself: a paused
// picture is drawn at the window's new size only from a frame made for
// it, so the pipeline negotiates the size again and prerolls once more at
// the same position.
void VgPlayer::RedrawPaused()
{
    double rate = 1.0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_State != VORNSTBAPI_STATE_PAUSED || !m_Media.prerolled || !m_Media.seekable)
            return;
        rate = static_cast<double>(m_Speed) / NORMAL_SPEED;
    }
    double position = 0.0;
    if (m_SeekPending || !m_Pipeline.Position(position))
        return;
    m_Pipeline.Renegotiate();
    Seek(position, rate);
}

// Before the media has opened only the subtitles' switch is set, while the
// pipeline is not running; the tracks themselves exist only once it has.
void VgPlayer::ApplyTracks()
{
    int audio = 1;
    int subtitle = -1;
    bool prerolled = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        audio = m_AudioTrack;
        subtitle = m_SubtitleTrack;
        prerolled = m_Media.prerolled;
    }
    if (prerolled)
        m_Pipeline.SelectTrack(true, audio - 1);
    int text = subtitle < 0 ? -1 : prerolled ? subtitle - 1 : 0;
    m_Pipeline.SelectTrack(false, text);
}
