// SPDX-License-Identifier: MIT
#include "VgReports.h"

#include "VgTrace.h"

// Runs the reports' thread and the queue that feeds it. The thread starts in the last initializer
// and m_Thread is declared last, so the queue, mutex and callback pointer exist before Run touches
// them.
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
    m_Queue.Put(report);
}

// The player lives as long as the process, and so does this thread.
void VgReports::Run()
{
    for (;;)
        Deliver(m_Queue.Take());
}

void VgReports::Deliver(const VgReport& report)
{
    std::lock_guard<std::recursive_mutex> lock(m_DeliveryMutex);
    // Traced before the callback test, so a report dropped for want of a callback still leaves a
    // line.
    VgTrace::Report(m_TraceLevel, report.previous, report.next, report.event, m_Callback != nullptr);
    if (m_Callback != nullptr)
        m_Callback(report.previous, report.next, report.event);
}
