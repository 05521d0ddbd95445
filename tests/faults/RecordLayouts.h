// SPDX-License-Identifier: MIT
/* The records that cross the plug-in's two C interfaces, member by member:
 * the browser's (ovb_backend.h) and the player library's (vornstbapi.h).
 * The browser and the player library are C; the plug-in sees the same
 * headers as C++. RecordLayout.c lays the list out with the C compiler and
 * RecordLayoutTest.cpp with the C++ compiler; any difference between the
 * two views on the architecture at hand fails the test.
 *
 * VB_RECORDS(RECORD, MEMBER) calls RECORD(type) for each record and
 * MEMBER(type, member) for each of its members, in declaration order. */
#ifndef TESTS_FAULTS_RECORDLAYOUTS_H
#define TESTS_FAULTS_RECORDLAYOUTS_H

#include "ovb_backend.h"
#include "vornstbapi.h"

#define VB_RECORDS(RECORD, MEMBER)               \
    RECORD(OVB_t)                                \
    MEMBER(OVB_t, plugin_instance)               \
    RECORD(OVB_Rect)                             \
    MEMBER(OVB_Rect, x)                          \
    MEMBER(OVB_Rect, y)                          \
    MEMBER(OVB_Rect, width)                      \
    MEMBER(OVB_Rect, height)                     \
    RECORD(OVB_EventType)                        \
    RECORD(OVB_Event)                            \
    MEMBER(OVB_Event, type)                      \
    MEMBER(OVB_Event, param)                     \
    RECORD(BrowserVideoFuncs)                    \
    MEMBER(BrowserVideoFuncs, size)              \
    MEMBER(BrowserVideoFuncs, version)           \
    MEMBER(BrowserVideoFuncs, notify_event)      \
    RECORD(VideoBackendFuncs)                    \
    MEMBER(VideoBackendFuncs, version)           \
    MEMBER(VideoBackendFuncs, size)              \
    MEMBER(VideoBackendFuncs, new_instance)      \
    MEMBER(VideoBackendFuncs, destroy)           \
    MEMBER(VideoBackendFuncs, play)              \
    MEMBER(VideoBackendFuncs, pause)             \
    MEMBER(VideoBackendFuncs, inert_ok_a)        \
    MEMBER(VideoBackendFuncs, inert_ok_b)        \
    MEMBER(VideoBackendFuncs, get_position)      \
    MEMBER(VideoBackendFuncs, set_position)      \
    MEMBER(VideoBackendFuncs, get_duration)      \
    MEMBER(VideoBackendFuncs, zero_outputs)      \
    MEMBER(VideoBackendFuncs, set_display_rect)  \
    MEMBER(VideoBackendFuncs, set_volume)        \
    MEMBER(VideoBackendFuncs, set_playback_rate) \
    MEMBER(VideoBackendFuncs, inert_fail_a)      \
    MEMBER(VideoBackendFuncs, inert_fail_b)      \
    MEMBER(VideoBackendFuncs, inert_fail_c)      \
    MEMBER(VideoBackendFuncs, inert_ok_c)        \
    RECORD(vornstbapi_playbackState)             \
    RECORD(vornstbapi_playbackEvent)             \
    RECORD(vornstbapi_audioTrack)                \
    MEMBER(vornstbapi_audioTrack, id)            \
    MEMBER(vornstbapi_audioTrack, language)      \
    RECORD(vornstbapi_subtitleTrack)             \
    MEMBER(vornstbapi_subtitleTrack, id)         \
    MEMBER(vornstbapi_subtitleTrack, language)

/* One figure of the layout: "OVB_Rect size", "OVB_Rect alignment",
 * "OVB_Rect.width offset", "OVB_Rect.width size". */
typedef struct VbLayoutFigure {
    const char* name;
    unsigned long value;
} VbLayoutFigure;

#endif
