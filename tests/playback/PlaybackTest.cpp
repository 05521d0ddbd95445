// SPDX-License-Identifier: MIT
#include "PlaybackTest.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "PlayerScript.h"
#include "stb/VornStbApi.h"

// Sets up and clears the process-wide player and controller around each test, feeds state changes
// to the controller and collects what comes back. Report calls the controller's static callback
// directly, so a reaction on the test's thread is over when it returns; WaitUntil serves work done
// on other threads. EventRecorder locks its lists because handlers may run on either. Trace
// reduces captured log lines to the interface operations they show.
void PrintTo(PlaybackEvent event, std::ostream* out)
{
    *out << IPlaybackController::PlaybackEventString(event);
}

void EventRecorder::Handler(PlaybackEvent& event, void* recorder)
{
    // The pointer is the one given at registration, so the recorder must outlive that
    // registration.
    EventRecorder* self = static_cast<EventRecorder*>(recorder);
    std::lock_guard<std::mutex> lock(self->m_Mutex);
    self->m_Events.push_back(event);
    self->m_Threads.push_back(std::this_thread::get_id());
}

// Returns a copy made under the lock, so a caller can compare it while events still arrive.
// Events() and Threads() lock separately; their entries match by index only if nothing arrives
// between the two calls.
EventList EventRecorder::Events() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

std::vector<std::thread::id> EventRecorder::Threads() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Threads;
}

void EventRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.clear();
    m_Threads.clear();
}

Element::Element()
{
    // Registers the address of a member. The recorder's mutex makes Element impossible to copy or
    // move, so that address stays right.
    proxy.RegisterPlaybackEventHandler(EventRecorder::Handler, &events);
}

void PlaybackTest::SetUp()
{
    m_Player.Reset();
    // The adapter announces its creation once; let that not fall into a
    // test's captured lines.
    VornStbApi::GetInstance();
    PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
}

// The fake is reset first: its hooks may refer to the test's locals, and a
// stopped player lets the release of the player end at the first attempt.
void PlaybackTest::TearDown()
{
    m_Player.Reset();
    PlaybackControllerProxy::ReleaseActiveProxy();
    // Last, because GetInstance creates a controller on demand: a later request would leave one
    // for the next test.
    PlaybackController::Destroy();
}

PlaybackController& PlaybackTest::Controller()
{
    PlaybackController* controller = dynamic_cast<PlaybackController*>(PlaybackController::GetInstance());
    if (controller == nullptr) {
        // Throws because the ASSERT macros return without a value and cannot be used in a function
        // that returns a reference. A null instance and one of another type both end here.
        throw std::runtime_error("no playback controller");
    }
    return *controller;
}

PlaybackController& PlaybackTest::ControllerWithRecorder()
{
    PlaybackController& controller = Controller();
    controller.RegisterPlaybackEventHandler(EventRecorder::Handler, &m_Events);
    return controller;
}

void PlaybackTest::Report(int previous, int next, int event)
{
    // Set before the callback, so that a controller asking the player during its reaction sees the
    // new state.
    m_Player.SetState(next);
    PlaybackController::VornEventCallback(static_cast<vornstbapi_playbackState>(previous),
        static_cast<vornstbapi_playbackState>(next), static_cast<vornstbapi_playbackEvent>(event));
}

void PlaybackTest::ReportStart()
{
    Report(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING);
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
}

bool PlaybackTest::WaitUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the first sleep, so one that already holds costs no wait.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string Pointer(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

std::string HandlerPointer(IPlaybackController::PlaybackEventHandler handler)
{
    return Pointer(reinterpret_cast<const void*>(handler));
}

// A line is "[LEVEL] signature: message"; a signature holds no ": ", and
// those of interface operations begin with "virtual".
CallList Trace(const StderrCapture& capture, const std::vector<std::string>& classes)
{
    static const std::string VIRTUAL = "virtual ";
    CallList trace;
    for (const std::string& line : capture.Lines()) {
        const size_t signatureStart = line.find("] ");
        const size_t messageStart = line.find(": ");
        if (signatureStart == std::string::npos || messageStart == std::string::npos) {
            continue;
        }
        // The first ": " ends the signature; the "::" in a qualified name does not match, having
        // no space after it.
        const std::string signature = line.substr(signatureStart + 2, messageStart - signatureStart - 2);
        if (signature.compare(0, VIRTUAL.size(), VIRTUAL) != 0) {
            continue;
        }
        std::string name = signature.substr(0, signature.find('('));
        // Parameters are cut off first because they can contain spaces. The last space left then
        // precedes the name: "virtual bool PlaybackController::Play" gives
        // "PlaybackController::Play".
        name = name.substr(name.rfind(' ') + 1);
        const std::string className = name.substr(0, name.find("::"));
        for (const std::string& wanted : classes) {
            if (className == wanted) {
                // The length stops one short to drop the newline, so "...Play(): 'x'\n" becomes
                // "PlaybackController::Play: 'x'".
                trace.push_back(name + line.substr(messageStart, line.size() - messageStart - 1));
            }
        }
    }
    return trace;
}
