// SPDX-License-Identifier: MIT
#include "SimMedia.h"

#include "SimStates.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char SCHEME[] = "sim://";

// Bounds that keep every simulated time and position within what the
// player's int seconds and the engine's clock can hold.
const double MAX_SECONDS = 1e6;
const double MAX_DELAY_MS = 1e7;

// The rule for one numeric key; the pointer to member lets ApplyNumber store into whichever field
// the row names. Bounds apply before scaling: duration=90 is compared with 1e6 seconds and stored
// as 90000.
struct NumberKey {
    const char* key;
    double SimMedia::*target;
    double scale; // to milliseconds; 1 for a factor
    double minimum;
    bool minimumIncluded;
    double maximum;
    const char* what;
};

const NumberKey NUMBER_KEYS[] = {
    { "duration", &SimMedia::durationMs, 1000.0, 0.0, false, MAX_SECONDS, "seconds" },
    { "failat", &SimMedia::failAtMs, 1000.0, 0.0, true, MAX_SECONDS, "seconds" },
    { "stall", &SimMedia::stallAtMs, 1000.0, 0.0, true, MAX_SECONDS, "seconds" },
    { "startup", &SimMedia::startupMs, 1.0, 0.0, true, MAX_DELAY_MS, "milliseconds" },
    { "buffering", &SimMedia::bufferingMs, 1.0, 0.0, true, MAX_DELAY_MS, "milliseconds" },
    { "seek", &SimMedia::seekMs, 1.0, 0.0, true, MAX_DELAY_MS, "milliseconds" },
    { "speedup", &SimMedia::speedup, 1.0, SIM_MIN_SPEEDUP, true, SIM_MAX_SPEEDUP, "a factor" },
};

const size_t SHOWN_CHARACTERS = 60;

std::string Limit(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// An empty string when the value is taken, otherwise what it should be.
std::string ApplyNumber(SimMedia& media, const NumberKey& rule, const std::string& text)
{
    char* end = nullptr;
    // For empty text strtod is skipped and end stays null, so the test for emptiness must come
    // first in the condition that reads *end.
    double value = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    bool below = rule.minimumIncluded ? value < rule.minimum : value <= rule.minimum;
    // strtod also accepts "nan" and "inf". NaN needs the isfinite test, because both range
    // comparisons are false for it.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || below || value > rule.maximum)
        return std::string("expected ") + rule.what + (rule.minimumIncluded ? " from " : " above ")
            + Limit(rule.minimum) + (rule.minimumIncluded ? " to " : " up to ") + Limit(rule.maximum);
    media.*rule.target = value * rule.scale;
    return "";
}

// Whatever key is not "live" is treated as "fail", so the caller must pass no other.
std::string ApplyWord(const std::string& key, const std::string& value, SimMedia& media)
{
    static const struct {
        const char* name;
        SimFailure failure;
    } FAILURES[] = { { "open", SimFailure::Open }, { "read", SimFailure::Read }, { "format", SimFailure::Format } };
    if (key == "live") {
        if (value != "0" && value != "1")
            return "expected 0 or 1";
        media.live = value == "1";
        return "";
    }
    for (const auto& entry : FAILURES) {
        if (value == entry.name) {
            media.failure = entry.failure;
            return "";
        }
    }
    return "expected open, read or format";
}

// The reason the parameter is refused, empty when it is taken.
std::string ApplyParameter(SimMedia& media, const std::string& key, const std::string& value)
{
    for (const NumberKey& rule : NUMBER_KEYS) {
        if (key == rule.key)
            return ApplyNumber(media, rule, value);
    }
    if (key == "live" || key == "fail")
        return ApplyWord(key, value, media);
    return "unknown key (duration, live, fail, failat, startup, buffering, seek, stall, speedup)";
}

bool ApplyQuery(SimMedia& media, const std::string& query, bool& durationGiven)
{
    size_t start = 0;
    // The end itself is still a valid start, so an empty query or a trailing '&' yields an empty
    // pair, which is refused for lacking '='. After the last pair start is size + 1 and the loop
    // ends.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string pair = query.substr(start, end - start);
        // Splits at the first '=', so later ones belong to the value.
        size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            media.refusal = "'" + SimMedia::Printable(pair) + "' is no KEY=VALUE";
            return false;
        }
        std::string key = pair.substr(0, equals);
        std::string value = pair.substr(equals + 1);
        std::string reason = ApplyParameter(media, key, value);
        if (!reason.empty()) {
            media.refusal = "key '" + SimMedia::Printable(key) + "', value '" + SimMedia::Printable(value)
                + "': " + reason;
            return false;
        }
        // Kept apart from durationMs, whose default looks the same as a given duration=30.
        durationGiven = durationGiven || key == "duration";
        start = end + 1;
    }
    return true;
}

} // namespace

SimMedia SimMedia::Parse(const char* url)
{
    SimMedia media;
    if (url == nullptr) {
        media.refusal = "no URL";
        return media;
    }
    media.url = url;
    if (std::strncmp(url, SCHEME, sizeof(SCHEME) - 1) != 0) {
        media.refusal = "not a sim:// URL";
        return media;
    }
    std::string rest(url + sizeof(SCHEME) - 1);
    size_t question = rest.find('?');
    // Without a '?' the position is npos, and substr takes the whole rest.
    media.name = rest.substr(0, question);
    if (media.name.empty()) {
        media.refusal = "no clip name after sim://";
        return media;
    }
    bool durationGiven = false;
    if (question != std::string::npos && !ApplyQuery(media, rest.substr(question + 1), durationGiven))
        return media;
    // Decided after the whole query, so the order of the keys does not matter. A live stream with
    // a duration keeps it and ends there.
    if (media.live && !durationGiven)
        media.durationMs = -1.0;
    media.wellFormed = true;
    return media;
}

std::string SimMedia::Printable(const std::string& text)
{
    std::string shown;
    // The cut counts input bytes, before escaping: 60 control characters still give 240 shown
    // ones.
    for (unsigned char character : text.substr(0, SHOWN_CHARACTERS)) {
        if (character < 0x20 || character == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof(code), "\\x%02X", character);
            shown += code;
        } else {
            shown += static_cast<char>(character);
        }
    }
    return text.size() > SHOWN_CHARACTERS ? shown + "..." : shown;
}

double SimMedia::ReadFailureMs() const
{
    if (failAtMs >= 0.0)
        return failAtMs;
    // A clip of 30000 ms fails at 15000; a stream without length fails at 5000.
    return HasLength() ? durationMs / 2.0 : 5000.0;
}
