// SPDX-License-Identifier: MIT
/*
 * The browser's video backend interface: the records that the browser and
 * the plug-in exchange, and the four functions the plug-in exports.
 *
 * The browser loads the plug-in, calls VideoInitialize with its own record
 * and an empty backend table, and then drives one OVB_t per video element
 * through the table's functions. Each table function returns 0 for success
 * and -1 for failure.
 */
#ifndef OVB_BACKEND_H
#define OVB_BACKEND_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Interface version spoken by both sides: major in bits 8 and up, minor in 0-7. */
#define OVB_INTERFACE_VERSION 0x0103

/* One record per video element, owned by the browser. */
typedef struct OVB_t {
    void* plugin_instance; /* the backend's object for the element */
} OVB_t;

typedef struct OVB_Rect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} OVB_Rect;

typedef enum OVB_EventType {
    OVB_EVENT_PROGRESS = 0,
    OVB_EVENT_STALLED = 1,
    OVB_EVENT_ERROR = 2,
    OVB_EVENT_IDLE = 3,
    OVB_EVENT_DURATION_CHANGE = 4,
    OVB_EVENT_VIDEO_RESIZE = 5,
    OVB_EVENT_DECODE_ERROR = 6,
    OVB_EVENT_PLAYBACK_END = 7,
    OVB_EVENT_NEED_DATA = 8,
    OVB_EVENT_FORCE_PAUSE = 9,
    OVB_EVENT_SEEK_COMPLETE = 10
} OVB_EventType;

typedef struct OVB_Event {
    OVB_EventType type;
    int32_t param; /* always 0 */
} OVB_Event;

typedef int (*OVB_NotifyEventFunc)(OVB_t* element, OVB_Event event);

/* Given by the browser; the backend copies these three members. */
typedef struct BrowserVideoFuncs {
    int size;
    int version;
    OVB_NotifyEventFunc notify_event;
} BrowserVideoFuncs;

/* Filled by the backend. Every function takes the element's handle first. */
typedef struct VideoBackendFuncs {
    int version;
    int size;
    int (*new_instance)(OVB_t* element, int argc, char** argn, char** argv, int reserved);
    int (*destroy)(OVB_t* element);
    int (*play)(OVB_t* element);
    int (*pause)(OVB_t* element);
    int (*inert_ok_a)(OVB_t* element, void* a, void* b, void* c);
    int (*inert_ok_b)(OVB_t* element, void* a, void* b);
    int (*get_position)(OVB_t* element, double* seconds);
    int (*set_position)(OVB_t* element, double seconds);
    int (*get_duration)(OVB_t* element, double* seconds);
    int (*zero_outputs)(OVB_t* element, int32_t* first, int32_t* second, int64_t* third);
    int (*set_display_rect)(OVB_t* element, OVB_Rect first, OVB_Rect second, void* context);
    int (*set_volume)(OVB_t* element, double volume);
    int (*set_playback_rate)(OVB_t* element, double rate);
    int (*inert_fail_a)(OVB_t* element, void* a, void* b, void* c);
    int (*inert_fail_b)(OVB_t* element, void* a, void* b, void* c);
    int (*inert_fail_c)(OVB_t* element, void* a, void* b, void* c);
    int (*inert_ok_c)(OVB_t* element, int64_t value);
} VideoBackendFuncs;

/* The plug-in's exports, and their types for a host that looks them up. */
int VideoInitialize(BrowserVideoFuncs* browserFuncs, VideoBackendFuncs* backendFuncs);
int VideoShutdown(void);
int VideoCanPlayType(const char* type, int codecCount, const char** codecs);
int VideoCanPlayUrl(const char* url);

typedef int (*VideoInitializeFunc)(BrowserVideoFuncs*, VideoBackendFuncs*);
typedef int (*VideoShutdownFunc)(void);
typedef int (*VideoCanPlayTypeFunc)(const char*, int, const char**);
typedef int (*VideoCanPlayUrlFunc)(const char*);

#ifdef __cplusplus
}
#endif

#endif
