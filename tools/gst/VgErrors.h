// SPDX-License-Identifier: MIT
// Which of the interface's error events a GStreamer error stands for.
//
// The same error means different things before and after the media has
// opened: a stream error while the pipeline prerolls is media the player
// cannot play ("format not supported"), after it a damaged stream ("read
// failed"); a resource that cannot be read at the start failed to open.
#ifndef TOOLS_GST_VGERRORS_H
#define TOOLS_GST_VGERRORS_H

#include "vornstbapi.h"

#include <gst/gst.h>

class VgErrors {
public:
    static vornstbapi_playbackEvent EventFor(const GError* error, bool opened);
};

#endif
