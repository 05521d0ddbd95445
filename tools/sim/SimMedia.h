// SPDX-License-Identifier: MIT
// What a sim:// URL says about the media it stands for.
//
// The simulator has no media files: the URL describes the clip, so that a
// problem report can be reproduced by its URL alone. The scheme is
//   sim://NAME?key=value&key=value
// with the keys listed in docs/simulator.md. A URL that does not follow the
// scheme (another scheme, an unknown key, a bad value) is still accepted by
// vornstbapi_play, as a real player accepts any string, and then fails to
// open; `refusal` says why, naming the key and the value. Numbers must be
// finite and within each key's bounds, so that no simulated time overflows.
#ifndef TOOLS_SIM_SIMMEDIA_H
#define TOOLS_SIM_SIMMEDIA_H

#include <string>

enum class SimFailure { None, Open, Read, Format };

struct SimMedia {
    std::string url;
    std::string name;
    bool wellFormed = false;
    double durationMs = 30000.0; // negative: no length (an endless live stream)
    bool live = false;
    SimFailure failure = SimFailure::None;
    double failAtMs = -1.0;     // read failure position; negative: half the clip
    double startupMs = 400.0;   // initializing before buffering
    double bufferingMs = 600.0; // each buffering, the stall's included
    double seekMs = 200.0;      // seeking before buffering
    double stallAtMs = -1.0;    // negative: no stall
    double speedup = 0.0;       // 0: the library-wide factor applies
    std::string refusal;        // why wellFormed is false, in a few words

    // Never fails: a URL outside the scheme gives wellFormed false.
    static SimMedia Parse(const char* url);

    bool HasLength() const
    {
        return durationMs >= 0.0;
    }
    // For one-line messages: control characters as \xNN, cut to a length
    // that fits a line.
    static std::string Printable(const std::string& text);
    double ReadFailureMs() const;
};

#endif
