// SPDX-License-Identifier: MIT
// The browser's questions of type and URL to the test plug-ins that stand
// in for the real one: they claim neither.
#include "ovb_backend.h"

extern "C" {

__attribute__((visibility("default"))) int VideoCanPlayType(const char*, int, const char**)
{
    return 0;
}

__attribute__((visibility("default"))) int VideoCanPlayUrl(const char*)
{
    return 0;
}

} // extern "C"
