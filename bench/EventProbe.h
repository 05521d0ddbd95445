// SPDX-License-Identifier: MIT
// The browser's side of the event path for the benchmarks: its Notify is
// the notify_event function handed to the plug-in, and it records when
// each event arrived and on which thread, so that a benchmark can time the
// way from the library's callback to the browser.
//
// Notify does nothing that could slow the dispatch thread down, beyond one
// clock read and a few atomic stores; the benchmark's thread polls for
// deliveries. While held, a delivery waits inside Notify until released,
// which keeps the dispatch thread busy so that the queue behind it fills,
// and may run work handed to it meanwhile.
//
// Deliveries are numbered from 1; the times of the last 1024 are kept.
// They are made by one thread at a time, as the plug-in does.
#ifndef BENCH_EVENTPROBE_H
#define BENCH_EVENTPROBE_H

#include <pthread.h>
#include <sys/types.h>

#include "ovb_backend.h"

class EventProbe {
public:
    static int Notify(OVB_t* element, OVB_Event event);

    static long long NowNs();
    static long long Deliveries();
    static long long DeliveryNs(long long delivery);
    // The thread of the last delivery, and its kernel id.
    static pthread_t LastThread();
    static pid_t LastThreadId();

    static void Hold(bool hold);
    static bool IsHolding();
    // Runs work on the thread held in Notify (only while IsHolding()) and
    // returns once it has run there, so that a floor can be timed on the
    // very thread whose deliveries it is the floor of.
    static void RunOnHeldThread(void (*work)(void*), void* context);

    // False when fewer than count deliveries had come by the time-out.
    static bool WaitForDeliveries(long long count, long long timeoutMs);
};

#endif
