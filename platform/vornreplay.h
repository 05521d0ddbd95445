// SPDX-License-Identifier: MIT
/*
 * The replay player library's own functions, beside the vornstbapi_*
 * functions that it implements.
 *
 * The replay library plays back the player's side of a diagnostic log: a
 * host (vbhost replay) gives it the reports that the log shows, each tied
 * to the browser's call it followed, and tells it when each browser call
 * begins. The library makes each report on a thread of its own, in the
 * log's order, once the browser's call it followed has begun and, for a
 * report that answers a call of the plug-in (play, stop, pause, resume, a
 * seek), once the plug-in has made that call, or VORNREPLAY_CALL_WAIT_MS
 * after it was due without it. Given a counter of the events that the
 * browser has received, a report also waits until the browser has the
 * events that the log shows before it, or VORNREPLAY_EVENT_WAIT_MS: the
 * plug-in handles one report before the next, as it did on the box. The
 * state that answers a call is kept until the plug-in has read it once, or
 * VORNREPLAY_READ_WAIT_MS, so that a plug-in waiting for it sees it, as it
 * does on a box where the next change takes its time. A report marked
 * withAnswer leads up to the answer after it: the player's state changes
 * when the report is due, so that the plug-in's calls see it, but the
 * report itself is made just before that answer, once the plug-in has made
 * the call, as the plug-in handled it then on the box. The environment
 * variable VORNREPLAY_EVENT_WAIT_MS (0 to 60000) replaces the event wait,
 * read when the library loads. A host looks these up with dlsym.
 */
#ifndef VORNREPLAY_H
#define VORNREPLAY_H

#ifdef __cplusplus
extern "C" {
#endif

#define VORNREPLAY_CALL_WAIT_MS 2000
#define VORNREPLAY_EVENT_WAIT_MS 1000
#define VORNREPLAY_READ_WAIT_MS 500

typedef struct VornReplayReport {
    int previous; /* vornstbapi_playbackState */
    int next;
    int event;        /* vornstbapi_playbackEvent */
    int afterCall;    /* the browser's call it followed, counted from 1; 0: before the first */
    double delayMs;   /* after the previous report or that call's start, whichever came later */
    int eventsBefore; /* browser events that the log shows before it */
    int withAnswer;   /* 1: the player changes when due, but the report waits for the answer after it */
} VornReplayReport;

/* How many events the browser has received; called on the library's thread. */
typedef int (*vornreplay_event_counter)(void* user);

/* Replaces the reports to make; 0 on success, 1 for a null list with a count. */
int vornreplay_load(const VornReplayReport* reports, int count);
/* Sets the counter of the browser's events (null: reports do not wait for events). */
void vornreplay_set_event_counter(vornreplay_event_counter counter, void* user);
/* The browser's call number `call` (from 1) begins. */
void vornreplay_call_begins(int call);
/* How many reports tied to calls up to `call` are still to be made. */
int vornreplay_reports_left(int call);
/* How many reports were made without the call of the plug-in they answer. */
int vornreplay_unanswered(void);

typedef int (*vornreplay_load_func)(const VornReplayReport*, int);
typedef void (*vornreplay_set_event_counter_func)(vornreplay_event_counter, void*);
typedef void (*vornreplay_call_begins_func)(int);
typedef int (*vornreplay_reports_left_func)(int);
typedef int (*vornreplay_unanswered_func)(void);

#ifdef __cplusplus
}
#endif

#endif
