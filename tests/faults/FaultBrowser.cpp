// SPDX-License-Identifier: MIT
#include "FaultBrowser.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "FakePlayer.h"
#include "PlayerScript.h"

namespace {

// Sets up and tears down a backend session around the fake player: the constructor prepares the
// player and then fills the function table through VideoInitialize, and the later calls go through
// that table. New, Destroy and NewOwner tell the audit before and after each backend call, so a
// notification sent during the call falls between the two. WaitForEvents then polls what the audit
// has collected for an element.
const std::chrono::seconds EVENT_PATIENCE(10);
// Any other version: VideoInitialize refuses it but fills the table.
const int REFUSED_VERSION = 0x0102;

} // namespace

FaultBrowser::FaultBrowser(bool initialize)
    : m_BrowserFuncs { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION, EventAudit::Notify }
    , m_Table()
    , m_Elements()
{
    FakePlayer& player = FakePlayer::Get();
    player.Reset();
    PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
    // Media that can pause: a refused pause is then a fault, not live media.
    player.SetCanPause(1);
    if (initialize) {
        Initialize();
        return;
    }
    // A copy is changed, so m_BrowserFuncs keeps the right version for a later call of Initialize.
    BrowserVideoFuncs other = m_BrowserFuncs;
    other.version = REFUSED_VERSION;
    VideoInitialize(&other, &m_Table);
}

FaultBrowser::~FaultBrowser()
{
    // A player that is stopped and fails nothing: the teardown is quick.
    FakePlayer& player = FakePlayer::Get();
    player.Reset();
    for (int slot = 0; slot < SLOTS; ++slot) {
        // Elements start zeroed, so a slot that was never used has a null plugin_instance and is
        // passed over.
        if (m_Elements[slot].plugin_instance != nullptr) {
            Destroy(slot);
        }
    }
    VideoShutdown();
    player.WaitForLibraryThread();
}

int FaultBrowser::Initialize()
{
    return VideoInitialize(&m_BrowserFuncs, &m_Table);
}

const VideoBackendFuncs& FaultBrowser::Table() const
{
    return m_Table;
}

OVB_t* FaultBrowser::Element(int slot)
{
    return &m_Elements[slot];
}

EventAudit& FaultBrowser::Audit()
{
    return m_Audit;
}

int FaultBrowser::New(int slot)
{
    char name[] = "url";
    char value[] = "http://box.local/fault.mp4";
    char* argn[] = { name };
    char* argv[] = { value };
    m_Audit.Creating(Element(slot), slot);
    const int result = m_Table.new_instance(Element(slot), 1, argn, argv, 0);
    m_Audit.Created(Element(slot), result == 0);
    return result;
}

int FaultBrowser::Destroy(int slot)
{
    m_Audit.Destroying(Element(slot));
    const int result = m_Table.destroy(Element(slot));
    m_Audit.Destroyed(Element(slot));
    return result;
}

void FaultBrowser::NewOwner(int slot)
{
    New(slot);
    m_Audit.Playing(Element(slot));
    m_Table.play(Element(slot));
    m_Audit.Played(Element(slot), true);
}

// The count is compared with the whole list the audit returns, not with what is new since the
// call; a count of 0 succeeds at once. Events are looked at before the deadline, so the list is
// read at least once.
bool FaultBrowser::WaitForEvents(int slot, int type, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + EVENT_PATIENCE;
    for (;;) {
        const std::vector<int> heard = m_Audit.EventsFor(Element(slot));
        if (static_cast<size_t>(std::count(heard.begin(), heard.end(), type)) >= count) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
}
