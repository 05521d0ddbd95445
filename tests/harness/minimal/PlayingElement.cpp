// SPDX-License-Identifier: MIT
#include "PlayingElement.h"

#include "MinimalPlayer.h"

namespace {

// Brings the backend up to a playing element in the constructor and takes it down in the
// destructor. A step that returns non-zero ends the start, leaving m_Started false.
char URL_NAME[] = "url";
char URL_VALUE[] = "http://bench.invalid/clip-of-some-length.mp4";

} // namespace

PlayingElement::PlayingElement(OVB_NotifyEventFunc notify)
    : m_Browser { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION, notify }
    , m_Table()
    , m_Handle { nullptr }
    , m_Started(false)
{
    // The player's state outlives an element, so without this a leftover playing state could
    // satisfy the check after play.
    MinimalPlayer::SetState(VORNSTBAPI_STATE_STOPPED);
    if (VideoInitialize(&m_Browser, &m_Table) != 0) {
        return;
    }
    char* names[] = { URL_NAME };
    char* values[] = { URL_VALUE };
    if (m_Table.new_instance(&m_Handle, 1, names, values, 0) != 0) {
        return;
    }
    m_Started = m_Table.play(&m_Handle) == 0 && MinimalPlayer::State() == VORNSTBAPI_STATE_PLAYING;
}

PlayingElement::~PlayingElement()
{
    // The handle stays null when initialisation failed and new_instance was not reached.
    if (m_Handle.plugin_instance != nullptr) {
        m_Table.destroy(&m_Handle);
    }
    VideoShutdown();
}

bool PlayingElement::Started() const
{
    return m_Started;
}

const VideoBackendFuncs& PlayingElement::Table() const
{
    return m_Table;
}

OVB_t* PlayingElement::Handle()
{
    return &m_Handle;
}
