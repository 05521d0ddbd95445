// SPDX-License-Identifier: MIT
#include "EventAudit.h"

#include <atomic>

#include "LockedRead.h"

namespace {

// Enough to see what went wrong; the count says how often.
const size_t KEPT_VIOLATIONS = 20;

// The browser's notify function is a plain function pointer with no argument for context, so the
// static Notify finds its audit here. Atomic, because the thread that makes or destroys the audit
// writes it while the dispatch thread may read it.
std::atomic<EventAudit*> g_current_audit(nullptr);

} // namespace

EventAudit::EventAudit()
    : m_BrowserThread(std::this_thread::get_id())
    , m_Owner(nullptr)
    , m_Incoming(nullptr)
    , m_Seeking(nullptr)
    , m_IncomingHeard(false)
    , m_Notifying(true)
    , m_ViolationCount(0)
    , m_Events(0)
    , m_EventsOffBrowserThread(0)
{
    // Last, once every member is set, so that an event from another thread cannot find a
    // half-built audit.
    g_current_audit = this;
}

EventAudit::~EventAudit()
{
    g_current_audit = nullptr;
}

int EventAudit::Notify(OVB_t* element, OVB_Event event)
{
    // Read once, so that the null test and the call use the same pointer. With no audit the event
    // is ignored.
    EventAudit* audit = g_current_audit;
    if (audit != nullptr) {
        audit->Check(element, event.type);
    }
    return 0;
}

int EventAudit::NotifyOther(OVB_t* element, OVB_Event event)
{
    return Notify(element, event);
}

void EventAudit::Creating(OVB_t* element, int number)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Must come before g_new: the resize arrives inside that call, and Check would report an
    // unknown handle. The whole record is replaced, so the counts start from zero.
    m_Elements[element] = Element { number, STAGE_CREATING, 0, {} };
}

void EventAudit::Created(OVB_t* element, bool succeeded)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Element& created = m_Elements[element];
    const int expected = m_Notifying ? 1 : 0;
    if (succeeded && created.m_ResizesWhileCreating != expected) {
        Violation("element " + std::to_string(created.m_Number) + " heard "
            + std::to_string(created.m_ResizesWhileCreating) + " \"video resize\" while being created, not "
            + std::to_string(expected));
    }
    // A failed creation is not held to the resize count, but its handle counts as gone, so a later
    // event to it is a violation.
    created.m_Stage = succeeded ? STAGE_LIVE : STAGE_GONE;
}

void EventAudit::Playing(OVB_t* element)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The owner stays as it is until Played, since the previous one may still hear events during
    // the call.
    m_Incoming = element;
    m_IncomingHeard = false;
}

void EventAudit::Played(OVB_t* element, bool ownsPlayer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Incoming = nullptr;
    if (ownsPlayer) {
        m_Owner = element;
    }
}

void EventAudit::Seeking(OVB_t* element)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Seeking = element;
}

void EventAudit::Sought()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Seeking = nullptr;
}

void EventAudit::Destroying(OVB_t* element)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Check still judges events by ownership at this stage; only Destroyed makes each further
    // event a violation.
    m_Elements[element].m_Stage = STAGE_DESTROYING;
}

void EventAudit::Destroyed(OVB_t* element)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The record stays in the map, so a late event is reported against the element's number and
    // not as one to an unknown handle.
    m_Elements[element].m_Stage = STAGE_GONE;
    if (m_Owner == element) {
        m_Owner = nullptr;
    }
}

void EventAudit::OwnerReleased()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Owner = nullptr;
}

void EventAudit::Notifying(bool notifying)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Notifying = notifying;
}

std::vector<std::string> EventAudit::Violations() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> violations = m_Violations;
    // With 25 violations the list holds the 20 kept texts and a last line giving 25.
    if (m_ViolationCount > static_cast<long long>(m_Violations.size())) {
        violations.push_back("... " + std::to_string(m_ViolationCount) + " event violations in all");
    }
    return violations;
}

std::vector<int> EventAudit::EventsFor(OVB_t* element) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Elements.find(element);
    return found != m_Elements.end() ? found->second.m_Heard : std::vector<int>();
}

long long EventAudit::Events() const
{
    return LockedRead(m_Mutex, m_Events);
}

long long EventAudit::EventsOffBrowserThread() const
{
    return LockedRead(m_Mutex, m_EventsOffBrowserThread);
}

void EventAudit::Check(OVB_t* handle, OVB_EventType type)
{
    const bool onBrowserThread = std::this_thread::get_id() == m_BrowserThread;
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Events;
    if (!onBrowserThread) {
        ++m_EventsOffBrowserThread;
    }
    auto found = m_Elements.find(handle);
    if (found == m_Elements.end()) {
        Violation("event " + std::to_string(type) + " to a handle the browser never made");
        return;
    }
    Element& element = found->second;
    // Recorded before it is judged, so EventsFor also shows the events that broke a rule.
    element.m_Heard.push_back(type);
    switch (element.m_Stage) {
    case STAGE_CREATING:
        if (onBrowserThread && type == OVB_EVENT_VIDEO_RESIZE) {
            ++element.m_ResizesWhileCreating;
            return;
        }
        Violation(Describe(element, type) + " while it was being created");
        return;
    case STAGE_GONE:
        Violation(Describe(element, type) + " after it was destroyed");
        return;
    default:
        // Comes before the ownership check, because an element that does not own the player may
        // hear this one answer to its own seek.
        if (onBrowserThread && handle == m_Seeking && type == OVB_EVENT_SEEK_COMPLETE) {
            return;
        }
        CheckOwnership(element, handle, type);
        return;
    }
}

void EventAudit::CheckOwnership(const Element& element, OVB_t* handle, OVB_EventType type)
{
    // Tested first, so an owner that is played again passes too. Example: element 1 owns the
    // player and element 2 is being played. Events to 1 pass until 2 has heard one; the next event
    // to 1 is then a violation.
    if (handle == m_Incoming) {
        m_IncomingHeard = true;
        return;
    }
    if (handle != m_Owner) {
        Violation(Describe(element, type) + ", which does not own the player");
        return;
    }
    if (m_Incoming != nullptr && m_IncomingHeard) {
        Violation(Describe(element, type) + " after the element taking the player over heard one: two owners");
    }
}

// Called with m_Mutex held.
void EventAudit::Violation(const std::string& text)
{
    ++m_ViolationCount;
    if (m_Violations.size() < KEPT_VIOLATIONS) {
        m_Violations.push_back(text);
    }
}

std::string EventAudit::Describe(const Element& element, OVB_EventType type) const
{
    return "event " + std::to_string(type) + " to element " + std::to_string(element.m_Number);
}
