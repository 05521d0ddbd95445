// SPDX-License-Identifier: MIT
#include "stb/VornStbApi.h"

#include "support/MutexLocker.h"

const size_t VornStbApi::EventFifo::CAPACITY;

VornStbApi::EventFifo::EventFifo()
    : m_First(0)
    , m_Count(0)
{
}

bool VornStbApi::EventFifo::PutEventData(const PlaybackEventData& data)
{
    MutexLocker lock(&m_Mutex);
    // A full ring refuses the new entry and keeps the older ones; the caller learns of the loss
    // from the result.
    if (m_Count >= CAPACITY) {
        return false;
    }
    // The first free slot, wrapped round the end: with a CAPACITY of 4, m_First 3 and m_Count 2,
    // it is slot 1.
    m_Ring[(m_First + m_Count) % CAPACITY] = data;
    ++m_Count;
    return true;
}

bool VornStbApi::EventFifo::GetEventData(PlaybackEventData& data)
{
    MutexLocker lock(&m_Mutex);
    if (m_Count == 0) {
        return false;
    }
    data = m_Ring[m_First];
    m_First = (m_First + 1) % CAPACITY;
    --m_Count;
    return true;
}
