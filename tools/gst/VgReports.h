// SPDX-License-Identifier: MIT
// The one thread of the library's own that delivers the player's reports.
//
// Reports are queued in order in m_Queue, from any thread (a call that
// changes the state, the pipeline thread) and handed to the callback
// one by one with no lock of the player held, so that the callback may
// call the library again. m_DeliveryMutex is held for each delivery and
// for every change of the callback, so once SetCallback has returned the
// old callback is neither running nor called again; it is recursive
// because the callback itself may change the callback. m_Queue's own lock
// is the innermost of the library.
#ifndef TOOLS_GST_VGREPORTS_H
#define TOOLS_GST_VGREPORTS_H

#include "VgQueue.h"
#include "vornstbapi.h"

#include <mutex>
#include <thread>

struct VgReport {
    vornstbapi_playbackState previous;
    vornstbapi_playbackState next;
    vornstbapi_playbackEvent event;
};

class VgReports {
public:
    explicit VgReports(int traceLevel);
    VgReports(const VgReports&) = delete;
    VgReports& operator=(const VgReports&) = delete;

    void SetCallback(vornstbapi_playbackEventCallback callback);
    void Post(const VgReport& report);

private:
    void Run();
    void Deliver(const VgReport& report);

    int m_TraceLevel;
    VgQueue<VgReport> m_Queue;
    std::recursive_mutex m_DeliveryMutex;
    vornstbapi_playbackEventCallback m_Callback = nullptr;
    std::thread m_Thread;
};

#endif
