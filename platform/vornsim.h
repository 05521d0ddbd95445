// SPDX-License-Identifier: MIT
/*
 * The player simulator's own functions, beside the vornstbapi_* functions
 * that it implements.
 *
 * A host looks these up with dlsym and goes without them when they are
 * missing, as they are from a box's real player library. They read what the
 * player was told (so that a host can show volume, rectangles and the colour
 * key), watch every change of the player's state as it happens and change
 * the simulated time's pace.
 */
#ifndef VORNSIM_H
#define VORNSIM_H

#ifdef __cplusplus
extern "C" {
#endif

#define VORNSIM_URL_SIZE 256

typedef struct VornSimStatus {
    int state;    /* vornstbapi_playbackState */
    int endEvent; /* vornstbapi_playbackEvent that ended the last playback, 1 while one runs */
    double positionSeconds;
    double durationSeconds; /* negative: the media has no length */
    double clockSeconds;    /* simulated time since the library was loaded */
    double speedup;         /* simulated seconds per real second */
    int speed;              /* 1/256, as vornstbapi_setSpeed */
    int volume;
    int muted;
    int windowRect[4]; /* x, y, width, height */
    int clipRect[4];
    int colorKey[3]; /* red, green, blue */
    int screenSize;  /* code, as vornstbapi_setScreenSize */
    int videoMode;
    int live;
    unsigned long reports;          /* state changes delivered to the callback */
    char url[VORNSIM_URL_SIZE];     /* last URL played, cut to fit */
    char refusal[VORNSIM_URL_SIZE]; /* why that URL does not open, empty when it does */
} VornSimStatus;

/* One change of the player's state, as the simulator reports it. */
typedef struct VornSimReport {
    int previous; /* vornstbapi_playbackState */
    int next;
    int event;           /* vornstbapi_playbackEvent */
    double clockSeconds; /* simulated time of the change */
    double positionSeconds;
} VornSimReport;

/* Called on the simulator's reporting thread for every report, just before
 * the registered playback callback gets it (also when none is registered).
 * It must not call the library. */
typedef void (*vornsim_observer_func)(const VornSimReport* report, void* user);

/* Fills the record; 0 on success, 1 for a null record. */
int vornsim_status(VornSimStatus* status);
/* Changes the pace of the simulated time from now on; factors from 0.01 to 100000. */
int vornsim_set_speedup(double factor);
/* Sets the one observer (null: none); once it returns, the previous one is
 * neither running nor called again. Independent of the playback callback
 * that the plug-in registers. */
int vornsim_set_observer(vornsim_observer_func observer, void* user);

/* Called for every call of a vornstbapi_* function but the frequent state
 * and position reads, on the caller's thread, once the call has returned:
 * `call` is the call as the trace writes it ("setVolume(80)",
 * "getVolume(&80)"), `result` what it returned. It must not call the
 * library. */
typedef void (*vornsim_call_observer_func)(const char* call, int result, void* user);

/* Sets the one call observer (null: none); once it returns, the previous
 * one is neither running nor called again. */
int vornsim_set_call_observer(vornsim_call_observer_func observer, void* user);

/* Whether `url` describes a clip (docs/simulator.md); 0 when it does,
 * otherwise 1 with the reason ("key 'speedup', value 'inf': ...") in
 * `reason`, cut to `size` bytes. vornstbapi_play takes any URL, as a real
 * player does, and a refused one fails to open; a host asks first to
 * refuse a mistyped sim:// URL before it plays. */
int vornsim_check_url(const char* url, char* reason, unsigned long size);

typedef int (*vornsim_status_func)(VornSimStatus*);
typedef int (*vornsim_check_url_func)(const char*, char*, unsigned long);
typedef int (*vornsim_set_speedup_func)(double);
typedef int (*vornsim_set_observer_func)(vornsim_observer_func, void*);
typedef int (*vornsim_set_call_observer_func)(vornsim_call_observer_func, void*);

#ifdef __cplusplus
}
#endif

#endif
