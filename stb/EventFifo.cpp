#include "stb/VornStbApi.h"

#include "support/MutexLocker.h"

const size_t VornStbApi::EventFifo::CAPACITY;

bool VornStbApi::EventFifo::PutEventData(const PlaybackEventData& data)
{
    MutexLocker lock(&m_Mutex);
    if (m_Queue.size() >= CAPACITY) {
        return false;
    }
    m_Queue.push_back(data);
    return true;
}

bool VornStbApi::EventFifo::GetEventData(PlaybackEventData& data)
{
    MutexLocker lock(&m_Mutex);
    if (m_Queue.empty()) {
        return false;
    }
    data = m_Queue.front();
    m_Queue.pop_front();
    return true;
}
