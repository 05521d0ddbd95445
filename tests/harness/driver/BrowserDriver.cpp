// SPDX-License-Identifier: MIT
#include "BrowserDriver.h"

#include <cstdio>

namespace {

// Drives the plug-in with browser commands and checks the results against a small model: which
// slots are live, how many elements there are, whether the controller exists. Perform picks the
// slot and hands the command to a handler, which counts it, calls the plug-in and passes the
// result to Expect, telling the audit around the calls it follows. Unexpected results are
// collected for Failures and do not stop the run. Nothing here takes a lock, so commands must come
// one at a time.
const size_t KEPT_FAILURES = 20;

std::string Describe(const BrowserCommand& command, int result)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s(slot %d, %g) returned %d", CommandDecoder::OperationName(command.m_Operation),
        command.m_Slot, command.m_Value, result);
    return text;
}

} // namespace

BrowserDriver::BrowserDriver(EventAudit& audit, int slots)
    : m_Audit(audit)
    , m_BrowserFuncs { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION, EventAudit::Notify }
    , m_Table()
    , m_Slots(static_cast<size_t>(slots))
    , m_LiveElements(0)
    , m_ElementsMade(0)
    , m_TimesLastElementWent(0)
    , m_ControllerExists(false)
    , m_Finished(false)
    , m_Operations(BrowserCommand::OPERATION_COUNT, 0)
    , m_FailureCount(0)
{
    for (Slot& slot : m_Slots) {
        // Each slot starts with an empty handle, so a command that arrives before any NEW still
        // has a real handle for the plug-in to refuse.
        m_Handles.emplace_back(new OVB_t { nullptr });
        slot = Slot { m_Handles.back().get(), false };
    }
    // Fills m_Table before any command needs it, and counts as one INITIALIZE, so Operations() is
    // 1 before the first command.
    Initialize();
}

BrowserDriver::~BrowserDriver()
{
    Finish();
}

int BrowserDriver::Slots() const
{
    return static_cast<int>(m_Slots.size());
}

void BrowserDriver::Perform(const BrowserCommand& command)
{
    // Slot numbers wrap, so with 4 slots a command for slot 6 means slot 2; there must be at least
    // one slot.
    Slot& slot = m_Slots[static_cast<size_t>(command.m_Slot) % m_Slots.size()];
    switch (command.m_Operation) {
    case BrowserCommand::NEW:
        // A NEW on a live slot destroys the old element first, so it counts as two operations and
        // may take the last element away.
        if (slot.m_Live) {
            Destroy(BrowserCommand { BrowserCommand::DESTROY, command.m_Slot, 0.0, {}, {} }, slot);
        }
        New(command, slot);
        return;
    case BrowserCommand::DESTROY:
        Destroy(command, slot);
        return;
    case BrowserCommand::PLAY:
        Play(command, slot);
        return;
    case BrowserCommand::INITIALIZE:
        Initialize();
        return;
    case BrowserCommand::SHUTDOWN:
        Shutdown();
        return;
    default:
        Forward(command, slot);
        return;
    }
}

void BrowserDriver::Finish()
{
    if (m_Finished) {
        return;
    }
    // Lets the destructor's call do nothing after an explicit Finish, so the shutdown is not sent
    // twice.
    m_Finished = true;
    for (size_t index = 0; index < m_Slots.size(); ++index) {
        if (m_Slots[index].m_Live) {
            Destroy(BrowserCommand { BrowserCommand::DESTROY, static_cast<int>(index), 0.0, {}, {} }, m_Slots[index]);
        }
    }
    Shutdown();
}

// Predicts from the model, before the command is performed, whether it can change the controller's
// existence. NEW is treated like DESTROY because it first destroys what a live slot holds: with
// the one live element in slot 2, a NEW for slot 2 removes the controller on the way, while a NEW
// for empty slot 3 does not.
bool BrowserDriver::MayCreateOrDestroyController(const BrowserCommand& command) const
{
    const Slot& slot = m_Slots[static_cast<size_t>(command.m_Slot) % m_Slots.size()];
    const bool removesLastElement = slot.m_Live && m_LiveElements == 1;
    switch (command.m_Operation) {
    case BrowserCommand::PLAY:
        return slot.m_Live && !m_ControllerExists;
    case BrowserCommand::INITIALIZE:
        return !m_ControllerExists;
    case BrowserCommand::NEW:
    case BrowserCommand::DESTROY:
        return removesLastElement && m_ControllerExists;
    case BrowserCommand::SHUTDOWN:
        return m_ControllerExists;
    default:
        return false;
    }
}

int BrowserDriver::LiveElements() const
{
    return m_LiveElements;
}

int BrowserDriver::TimesLastElementWent() const
{
    return m_TimesLastElementWent;
}

long long BrowserDriver::Operations() const
{
    long long total = 0;
    for (long long count : m_Operations) {
        total += count;
    }
    return total;
}

long long BrowserDriver::Operations(BrowserCommand::Operation operation) const
{
    return m_Operations[operation];
}

// With 25 unexpected results this gives the 20 kept texts and a last line with the total, 25; up
// to 20 there is no total line.
std::vector<std::string> BrowserDriver::Failures() const
{
    std::vector<std::string> failures = m_Failures;
    if (m_FailureCount > static_cast<long long>(m_Failures.size())) {
        failures.push_back("... " + std::to_string(m_FailureCount) + " unexpected results in all");
    }
    return failures;
}

void BrowserDriver::New(const BrowserCommand& command, Slot& slot)
{
    Count(BrowserCommand::NEW);
    // A fresh handle for each element; the old one stays in m_Handles, so a late event still
    // points at valid memory and no new element can share an old one's address.
    m_Handles.emplace_back(new OVB_t { nullptr });
    slot.m_Handle = m_Handles.back().get();
    const int number = ++m_ElementsMade;
    std::string url = "http://box.local/clip-" + std::to_string(number) + ".mp4";
    char name[] = "url";
    char* argn[] = { name };
    char* argv[] = { &url[0] };
    // Told before the call, so the audit already knows the handle if an event arrives while
    // new_instance runs.
    m_Audit.Creating(slot.m_Handle, number);
    const int result = m_Table.new_instance(slot.m_Handle, 1, argn, argv, 0);
    m_Audit.Created(slot.m_Handle, result == 0);
    Expect(result == 0 && slot.m_Handle->plugin_instance != nullptr, command, result);
    if (result != 0) {
        return;
    }
    slot.m_Live = true;
    ++m_LiveElements;
}

void BrowserDriver::Destroy(const BrowserCommand& command, Slot& slot)
{
    Count(BrowserCommand::DESTROY);
    // On an empty slot the call is still made, and must return -1; the live count and the audit
    // stay untouched.
    if (RefusedWithoutInstance(command, slot)) {
        return;
    }
    m_Audit.Destroying(slot.m_Handle);
    const int result = m_Table.destroy(slot.m_Handle);
    m_Audit.Destroyed(slot.m_Handle);
    Expect(result == 0 && slot.m_Handle->plugin_instance == nullptr, command, result);
    slot.m_Live = false;
    // In the model the last element takes the controller with it, so MayCreateOrDestroyController
    // answers true for INITIALIZE again.
    if (--m_LiveElements == 0) {
        ++m_TimesLastElementWent;
        m_ControllerExists = false;
    }
}

// Playing a live element always makes it the owner: nothing here makes the
// creation of the controller fail.
void BrowserDriver::Play(const BrowserCommand& command, Slot& slot)
{
    Count(BrowserCommand::PLAY);
    if (RefusedWithoutInstance(command, slot)) {
        return;
    }
    m_Audit.Playing(slot.m_Handle);
    const int result = m_Table.play(slot.m_Handle);
    m_Audit.Played(slot.m_Handle, true);
    m_ControllerExists = true;
    Expect(result == 0 || result == -1, command, result);
}

void BrowserDriver::Initialize()
{
    Initialize(m_BrowserFuncs);
}

// The plug-in copies the record, so this one may go once the call returns.
// Another version is refused, but its record is copied all the same.
void BrowserDriver::Initialize(const BrowserVideoFuncs& record)
{
    const BrowserCommand command = { BrowserCommand::INITIALIZE, 0, 0.0, {}, {} };
    Count(command.m_Operation);
    BrowserVideoFuncs copy = record;
    m_Audit.Notifying(record.notify_event != nullptr);
    const int result = VideoInitialize(&copy, &m_Table);
    const bool accepted = record.version == OVB_INTERFACE_VERSION;
    Expect(result == (accepted ? 0 : -1), command, result);
    // A refused version leaves the flag as it was: it neither creates nor removes the controller.
    m_ControllerExists = m_ControllerExists || accepted;
}

// Leaves the slots as they are: live elements stay live in the model, and a later PLAY on one sets
// m_ControllerExists again.
void BrowserDriver::Shutdown()
{
    const BrowserCommand command = { BrowserCommand::SHUTDOWN, 0, 0.0, {}, {} };
    Count(command.m_Operation);
    const int result = VideoShutdown();
    m_Audit.OwnerReleased();
    Expect(result == 0, command, result);
    m_ControllerExists = false;
}

void BrowserDriver::Forward(const BrowserCommand& command, Slot& slot)
{
    Count(command.m_Operation);
    if (RefusedWithoutInstance(command, slot)) {
        return;
    }
    double output = 0.0;
    const int result = Call(command, slot.m_Handle, output);
    switch (command.m_Operation) {
    case BrowserCommand::GET_POSITION:
    case BrowserCommand::GET_DURATION:
        // The getters have one right answer on a live element, -1 for a null output and 0
        // otherwise; the other calls may also return -1.
        Expect(result == (command.m_NullOutput ? -1 : 0), command, result);
        return;
    default:
        Expect(result == 0 || result == -1, command, result);
        return;
    }
}

// A handle that holds no instance: whatever the call, the plug-in must
// refuse it.
bool BrowserDriver::RefusedWithoutInstance(const BrowserCommand& command, const Slot& slot)
{
    if (slot.m_Live) {
        return false;
    }
    double output = 0.0;
    const int result = Call(command, slot.m_Handle, output);
    Expect(result == -1, command, result);
    // True means the slot was empty and the call has been made, even if its result was wrong, so
    // the caller must stop there.
    return true;
}

int BrowserDriver::Call(const BrowserCommand& command, OVB_t* handle, double& output)
{
    switch (command.m_Operation) {
    case BrowserCommand::DESTROY:
        return m_Table.destroy(handle);
    case BrowserCommand::PLAY:
        return m_Table.play(handle);
    case BrowserCommand::PAUSE:
        return m_Table.pause(handle);
    case BrowserCommand::SET_POSITION: {
        m_Audit.Seeking(handle);
        const int result = m_Table.set_position(handle, command.m_Value);
        m_Audit.Sought();
        return result;
    }
    case BrowserCommand::SET_VOLUME:
        return m_Table.set_volume(handle, command.m_Value);
    case BrowserCommand::SET_RATE:
        return m_Table.set_playback_rate(handle, command.m_Value);
    case BrowserCommand::SET_RECT:
        return m_Table.set_display_rect(handle, command.m_First, command.m_Second, handle);
    case BrowserCommand::GET_POSITION:
        return m_Table.get_position(handle, command.m_NullOutput ? nullptr : &output);
    case BrowserCommand::GET_DURATION:
        return m_Table.get_duration(handle, command.m_NullOutput ? nullptr : &output);
    default:
        return 0;
    }
}

void BrowserDriver::Expect(bool holds, const BrowserCommand& command, int result)
{
    if (holds) {
        return;
    }
    ++m_FailureCount;
    if (m_Failures.size() < KEPT_FAILURES) {
        m_Failures.push_back(Describe(command, result));
    }
}

void BrowserDriver::Count(BrowserCommand::Operation operation)
{
    ++m_Operations[operation];
}
