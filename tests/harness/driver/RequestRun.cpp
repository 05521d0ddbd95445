// SPDX-License-Identifier: MIT
#include "RequestRun.h"

#include <map>
#include <mutex>
#include <sstream>

#include "DispatchControl.h"
#include "FakePlayer.h"
#include "TimedPlayer.h"
#include "VirtualTime.h"

namespace {

// Drives the plug-in through its backend table with a sequence of steps decoded from bytes,
// against a fake player that answers late on a virtual clock. Run sets up the player and the
// elements, performs steps until the bytes or the step limit run out, lets everything settle, and
// then compares the player's state and the events heard with what was asked. State holds this
// model: the owning slot, its last accepted request and the events since. Notify adds events under
// a mutex, as the dispatch thread may call it, and finds the run through State::Current, which
// must be set before VideoInitialize.
const int SLOTS = 3;
const int MOST_STEPS = 96;
// Each is below the 3 s that a transition is waited for.
const int DELAYS_MS[] = { 0, 50, 200, 700, 1500, 2900 };
// The longest a call may hold the browser: a transition's wait is 3 s; a
// hand-over or a destroy adds the previous owner's stop, given up after
// about 31 s.
const long long CALL_BOUND_MS = 7000;
// 38 s, for play and destroy, which may have to stop the previous owner; the other timed calls get
// 7 s.
const long long STOP_CALL_BOUND_MS = 31000 + CALL_BOUND_MS;
// The player settles in quarter seconds, for at most a minute.
const long long SETTLE_STEP_MS = 250;
const int SETTLE_STEPS = 240;
// The adapter's queue holds 100 reports: the dispatch thread delivers
// before a step once this many wait, since a report the queue refuses
// cannot be acted on.
const long long REPORTS_BEFORE_DELIVERY = 50;

// PLAY_TOO does the same as PLAY, so that 2 of the 11 kinds of step play an element. TIMING is
// handled by the default case in Perform.
enum Step { PLAY, PLAY_TOO, PAUSE, SEEK, VOLUME, RECTANGLE, RENEW, MEDIA_END, TIME, DRAIN, TIMING, STEP_KINDS };

// The owner's last request that succeeded, from which CheckPlayerState derives the state to
// expect.
enum Request { NO_REQUEST, PLAY_REQUEST, PAUSE_REQUEST };

struct Event {
    OVB_t* m_Element;
    int m_Type;
};

struct Element {
    // On the heap, so the address that the plug-in and the maps know stays the same when the
    // Element moves between vectors.
    std::unique_ptr<OVB_t> m_Handle;
    std::string m_Url;
    bool m_Live = false;
    int m_Seeks = 0;
    int m_Number = 0;
};

} // namespace

struct RequestRun::State {
    explicit State(VirtualTime& time)
        : m_Time(time)
    {
    }

    VirtualTime& m_Time;
    VideoBackendFuncs m_Table {};
    BrowserVideoFuncs m_Browser {};
    std::unique_ptr<TimedPlayer> m_Player;
    std::vector<Element> m_Slots;
    // Keeps the handles of destroyed elements allocated, so no new element can get an old address
    // and be taken for its predecessor.
    std::vector<Element> m_Gone;
    // An index into m_Slots, or -1 when no element owns the player.
    int m_Owner = -1;
    Request m_Request = NO_REQUEST;
    // The number of events recorded when the last request was noted; events from this index on
    // came after it.
    long long m_RequestMark = 0;
    int m_Elements = 0;
    long long m_ReportsDelivered = 0;
    std::vector<std::string> m_Failures;
    std::ostringstream m_Steps;

    // Held while Notify records an event, and while the browser's thread reads the events or
    // changes which elements are silent or in a call.
    mutable std::mutex m_EventsMutex;
    std::vector<Event> m_Events;
    // Elements that lost the player (or are gone): an event may reach one
    // only as the answer to a call of its own.
    std::map<const OVB_t*, int> m_Silent;
    const OVB_t* m_InCall = nullptr;
    std::map<const OVB_t*, int> m_Numbers;

    static State*& Current()
    {
        static State* current = nullptr;
        return current;
    }

    static int Notify(OVB_t* element, OVB_Event event)
    {
        State* state = Current();
        if (state != nullptr) {
            std::lock_guard<std::mutex> lock(state->m_EventsMutex);
            state->m_Events.push_back(Event { element, static_cast<int>(event.type) });
            state->m_Steps << "    event " << event.type << " to " << state->m_Numbers[element] << "\n";
            // The value is both flag and number: elements count from 1, so 0 means not silenced,
            // which is also what the map gives for a handle it has not seen. An event during the
            // element's own call is allowed.
            if (state->m_Silent[element] != 0 && element != state->m_InCall) {
                state->m_Failures.push_back("event " + std::to_string(event.type) + " reached element "
                    + std::to_string(state->m_Silent[element]) + " after it lost the player");
            }
        }
        return 0;
    }

    long long EventCount() const
    {
        std::lock_guard<std::mutex> lock(m_EventsMutex);
        return static_cast<long long>(m_Events.size());
    }

    std::vector<Event> EventsFrom(long long first) const
    {
        std::lock_guard<std::mutex> lock(m_EventsMutex);
        // A copy, so callers can go through it without the lock while Notify appends. The list
        // only grows, so an earlier EventCount is a valid start.
        return std::vector<Event>(m_Events.begin() + first, m_Events.end());
    }

    void Fail(const std::string& failure)
    {
        std::lock_guard<std::mutex> lock(m_EventsMutex);
        m_Failures.push_back(failure);
    }

    void Silence(const Element& element, bool silent)
    {
        std::lock_guard<std::mutex> lock(m_EventsMutex);
        m_Silent[element.m_Handle.get()] = silent ? element.m_Number : 0;
    }

    void InCall(const OVB_t* element)
    {
        std::lock_guard<std::mutex> lock(m_EventsMutex);
        m_InCall = element;
    }

    void New(int slot, bool live)
    {
        Element element;
        element.m_Handle.reset(new OVB_t());
        element.m_Number = ++m_Elements;
        element.m_Live = live;
        element.m_Url = std::string(live ? "http://live/channel" : "http://media/clip")
            + std::to_string(element.m_Number);
        std::string name = "url";
        // The table takes writable character pointers, so name and value point into strings that
        // outlive the call.
        char* names[] = { &name[0] };
        char* values[] = { &element.m_Url[0] };
        {
            std::lock_guard<std::mutex> lock(m_EventsMutex);
            // Before g_new, since Notify writes the element's number for events that arrive inside
            // that call.
            m_Numbers[element.m_Handle.get()] = element.m_Number;
        }
        if (m_Table.new_instance(element.m_Handle.get(), 1, names, values, 0) != 0) {
            Fail("g_new of element " + std::to_string(element.m_Number) + " failed");
        }
        m_Steps << "new " << element.m_Number << " " << element.m_Url << "\n";
        m_Slots[slot] = std::move(element);
    }

    void Destroy(int slot)
    {
        Element& element = m_Slots[slot];
        Timed("destroy", element, STOP_CALL_BOUND_MS, [&] { return m_Table.destroy(element.m_Handle.get()); });
        // After the call, and before the move below, which leaves the slot without a handle; New
        // has to fill the slot before its next use.
        Silence(element, true);
        if (m_Owner == slot) {
            m_Owner = -1;
            m_Request = NO_REQUEST;
        }
        m_Gone.push_back(std::move(element));
    }

    // The call, with the browser held no longer than the bound.
    template <typename Call>
    int Timed(const char* name, const Element& element, long long boundMs, Call call)
    {
        // Marks the element for Notify, so that events answering this call are not held against a
        // silenced element.
        InCall(element.m_Handle.get());
        const long long start = m_Time.NowMs();
        const int result = call();
        // Virtual time, so the result does not depend on how fast the machine runs.
        const long long tookMs = m_Time.NowMs() - start;
        InCall(nullptr);
        m_Steps << "  " << name << " -> " << result << " (" << tookMs << " ms)\n";
        if (tookMs > boundMs) {
            Fail(std::string(name) + " held the browser " + std::to_string(tookMs) + " ms");
        }
        return result;
    }

    // Whether the owner heard "playback end" since its last request.
    bool OwnerEndedSinceRequest() const
    {
        // Needs an owner, since m_Owner is used as an index; both callers make sure of that first.
        const OVB_t* owner = m_Slots[m_Owner].m_Handle.get();
        for (const Event& event : EventsFrom(m_RequestMark)) {
            if (event.m_Element == owner && event.m_Type == OVB_EVENT_PLAYBACK_END) {
                return true;
            }
        }
        return false;
    }

    void Requested(Request request)
    {
        m_Request = request;
        // Taken after the call has returned, so an end heard during the call belongs to the
        // earlier playback. With 12 events recorded the mark is 12, and the 13th event is the
        // first to count.
        m_RequestMark = EventCount();
    }

    void Play(int slot)
    {
        Element& element = m_Slots[slot];
        m_Steps << "play " << element.m_Number << "\n";
        const int result = Timed("play", element, STOP_CALL_BOUND_MS,
            [&] { return m_Table.play(element.m_Handle.get()); });
        // The slot becomes the owner even when the call failed. Its request is then none, and
        // CheckPlayerState accepts any state. A failed play of the element that already owns the
        // player leaves the earlier request standing.
        if (m_Owner != slot) {
            if (m_Owner >= 0) {
                Silence(m_Slots[m_Owner], true);
            }
            Silence(element, false);
            m_Owner = slot;
            m_Request = NO_REQUEST;
        }
        if (result == 0) {
            Requested(PLAY_REQUEST);
        }
    }

    void Pause(int slot)
    {
        Element& element = m_Slots[slot];
        m_Steps << "pause " << element.m_Number << "\n";
        const int result = Timed("pause", element, CALL_BOUND_MS,
            [&] { return m_Table.pause(element.m_Handle.get()); });
        // A pause of another element does not change what the player should be doing.
        if (result == 0 && slot == m_Owner) {
            Requested(PAUSE_REQUEST);
        }
    }

    // A seek after the end starts the media again.
    void Seek(int slot, double seconds)
    {
        Element& element = m_Slots[slot];
        m_Steps << "seek " << element.m_Number << " " << seconds << "\n";
        // Decided before the call, so that events brought by the seek itself do not count.
        const bool restarts = slot == m_Owner && m_Request != NO_REQUEST && OwnerEndedSinceRequest();
        const int result = Timed("seek", element, CALL_BOUND_MS,
            [&] { return m_Table.set_position(element.m_Handle.get(), seconds); });
        if (result != 0) {
            return;
        }
        ++element.m_Seeks;
        if (restarts) {
            // Moves the mark past the old "playback end", so that the player is expected to be
            // playing again, even if the last request was a pause.
            Requested(PLAY_REQUEST);
        }
    }

    void Deliver()
    {
        DispatchControl::Drain();
        // Counted after the drain, so reports made while it ran are not taken for waiting ones.
        m_ReportsDelivered = m_Player->Reports();
    }

    void Perform(CommandDecoder& bytes)
    {
        if (m_Player->Reports() - m_ReportsDelivered >= REPORTS_BEFORE_DELIVERY) {
            m_Steps << "dispatch (the queue fills)\n";
            Deliver();
        }
        // Each step takes three bytes, whether it uses them or not. Bytes 3, 1, 7 give a seek of
        // slot 1 to 7.5 s. Missing bytes read as zero.
        const int step = bytes.Byte() % STEP_KINDS;
        const int slot = bytes.Byte() % SLOTS;
        const uint8_t value = bytes.Byte();
        OVB_t* handle = m_Slots[slot].m_Handle.get();
        switch (step) {
        case PLAY:
        case PLAY_TOO:
            Play(slot);
            return;
        case PAUSE:
            Pause(slot);
            return;
        case SEEK:
            Seek(slot, (value % 60) + 0.5 * (value % 2));
            return;
        case VOLUME:
            m_Steps << "volume " << m_Slots[slot].m_Number << "\n";
            Timed("volume", m_Slots[slot], CALL_BOUND_MS, [&] { return m_Table.set_volume(handle, value / 255.0); });
            return;
        case RECTANGLE: {
            m_Steps << "rectangle " << m_Slots[slot].m_Number << "\n";
            const OVB_Rect rect = { value, value / 2, 640, 360 };
            Timed("rectangle", m_Slots[slot], CALL_BOUND_MS,
                [&] { return m_Table.set_display_rect(handle, rect, rect, nullptr); });
            return;
        }
        case RENEW:
            m_Steps << "destroy " << m_Slots[slot].m_Number << "\n";
            Destroy(slot);
            New(slot, value % 3 == 0);
            return;
        case MEDIA_END:
            m_Steps << "player: media ends\n";
            m_Player->EndMedia();
            return;
        case TIME:
            m_Steps << "time: " << value * 16 << " ms\n";
            // At most 4080 ms, which is longer than the longest delay of the player.
            m_Time.Advance(value * 16);
            return;
        case DRAIN:
            m_Steps << "dispatch\n";
            Deliver();
            return;
        default: {
            const int delay = DELAYS_MS[value % (sizeof DELAYS_MS / sizeof DELAYS_MS[0])];
            // The low bits choose the delay and the top bit the way a seek shows. A value of 131
            // gives 131 % 6 = 5, so 2900 ms, with seeks by buffering.
            m_Steps << "player: delay " << delay << " ms" << (value & 0x80 ? ", seeks by buffering" : "") << "\n";
            m_Player->SetDelay(delay);
            m_Player->SetSeekShowsSeeking((value & 0x80) == 0);
            return;
        }
        }
    }

    // Until no move is to come and the dispatch thread has delivered
    // everything, twice in a row, as time goes on.
    void Settle()
    {
        m_Steps << "settle\n";
        int quiet = 0;
        // Takes eight quiet rounds in a row, 2 s of virtual time; a new event or a move still to
        // come starts the count again.
        for (int step = 0; step < SETTLE_STEPS && quiet < 8; ++step) {
            const long long events = EventCount();
            Deliver();
            m_Time.Advance(SETTLE_STEP_MS);
            // Delivers what the advance of the clock made the player report, so that its events
            // count in this round.
            Deliver();
            quiet = m_Player->MovesToCome() == 0 && EventCount() == events ? quiet + 1 : 0;
        }
        if (quiet < 8) {
            Fail("the player did not settle");
        }
    }

    void CheckPlayerState()
    {
        const int state = FakePlayer::Get().State();
        // Stopped is expected when there is no owner, when the owner's media has ended since its
        // request, and when a live element is paused. Only a clip is expected to stay paused.
        int wanted = VORNSTBAPI_STATE_STOPPED;
        if (m_Owner >= 0 && m_Request != NO_REQUEST && !OwnerEndedSinceRequest()) {
            if (m_Request == PLAY_REQUEST) {
                wanted = VORNSTBAPI_STATE_PLAYING;
            } else if (!m_Slots[m_Owner].m_Live) {
                wanted = VORNSTBAPI_STATE_PAUSED;
            }
        } else if (m_Owner >= 0 && m_Request == NO_REQUEST) {
            // The owner's play did not succeed, so no particular state can be expected.
            return;
        }
        if (state != wanted) {
            Fail("the player is in state " + std::to_string(state) + ", not " + std::to_string(wanted));
        }
    }

    // For every element still there.
    void CheckSeekCompletes()
    {
        const std::vector<Event> events = EventsFrom(0);
        for (const Element& element : m_Slots) {
            int seeked = 0;
            int starts = 0;
            for (const Event& event : events) {
                if (event.m_Element == element.m_Handle.get()) {
                    seeked += event.m_Type == OVB_EVENT_SEEK_COMPLETE ? 1 : 0;
                    starts += event.m_Type == OVB_EVENT_DURATION_CHANGE ? 1 : 0;
                }
            }
            // Each accepted seek brings one "seek complete", and so does each start, which is
            // counted by its duration change. Two seeks and one start need three.
            if (seeked != element.m_Seeks + starts) {
                Fail("element " + std::to_string(element.m_Number) + " heard " + std::to_string(seeked)
                    + " \"seek complete\" for " + std::to_string(element.m_Seeks) + " seeks and "
                    + std::to_string(starts) + " starts");
            }
        }
    }
};

RequestRun::RequestRun(VirtualTime& time)
    : m_State(new State(time))
{
}

RequestRun::~RequestRun() = default;

void RequestRun::Run(CommandDecoder& bytes)
{
    State& state = *m_State;
    // Set first, so that events are recorded from the first call into the plug-in on.
    State::Current() = &state;
    state.m_Player.reset(new TimedPlayer(state.m_Time));
    state.m_Browser = { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION, State::Notify };
    if (VideoInitialize(&state.m_Browser, &state.m_Table) != 0) {
        state.Fail("VideoInitialize failed");
        return;
    }
    state.m_Slots.resize(SLOTS);
    for (int slot = 0; slot < SLOTS; ++slot) {
        // One byte per element, about a third of them live.
        state.New(slot, bytes.Byte() % 3 == 0);
    }
    for (int step = 0; step < MOST_STEPS && !bytes.Empty(); ++step) {
        state.Perform(bytes);
    }
    // The checks below hold only once the player is at rest and all reports are delivered, and
    // they need the elements still in their slots.
    state.Settle();
    state.CheckPlayerState();
    state.CheckSeekCompletes();
    for (int slot = 0; slot < SLOTS; ++slot) {
        // Called directly and not through State::Destroy: the checks are done, and the slots keep
        // the handles allocated through VideoShutdown.
        state.m_Table.destroy(state.m_Slots[slot].m_Handle.get());
    }
    VideoShutdown();
    // Only after VideoShutdown, so the plug-in has its player for as long as it runs.
    state.m_Player.reset();
    State::Current() = nullptr;
}

std::vector<std::string> RequestRun::Failures() const
{
    return m_State->m_Failures;
}

std::string RequestRun::Steps() const
{
    return m_State->m_Steps.str();
}
