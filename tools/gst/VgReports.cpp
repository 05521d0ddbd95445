#include "VgReports.h"

#include "VgTrace.h"

VgReports::VgReports(int traceLevel)
    : m_TraceLevel(traceLevel)
    , m_Thread(&VgReports::Run, this)
{
}

void VgReports::SetCallback(vornstbapi_playbackEventCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_DeliveryMutex);
    m_Callback = callback;
}

void VgReports::Post(const VgReport& report)
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Queue.push_back(report);
    m_Posted.notify_one();
}

// The player lives as long as the process, and so does this thread.
void VgReports::Run()
{
    for (;;) {
        VgReport report;
        {
            std::unique_lock<std::mutex> lock(m_QueueMutex);
            m_Posted.wait(lock, [this] { return !m_Queue.empty(); });
            report = m_Queue.front();
            m_Queue.pop_front();
        }
        Deliver(report);
    }
}

void VgReports::Deliver(const VgReport& report)
{
    std::lock_guard<std::recursive_mutex> lock(m_DeliveryMutex);
    VgTrace::Report(m_TraceLevel, report.previous, report.next, report.event, m_Callback != nullptr);
    if (m_Callback != nullptr)
        m_Callback(report.previous, report.next, report.event);
}
