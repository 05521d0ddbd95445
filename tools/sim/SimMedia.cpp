#include "SimMedia.h"

#include <cstdlib>
#include <cstring>

namespace {

const char SCHEME[] = "sim://";

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (*end != '\0' || parsed < 0.0)
        return false;
    value = parsed;
    return true;
}

bool ParseSeconds(const std::string& text, double& milliseconds)
{
    double seconds = 0.0;
    if (!ParseNumber(text, seconds))
        return false;
    milliseconds = seconds * 1000.0;
    return true;
}

bool ParseFlag(const std::string& text, bool& flag)
{
    if (text != "0" && text != "1")
        return false;
    flag = text == "1";
    return true;
}

bool ParseFailure(const std::string& text, SimFailure& failure)
{
    static const struct {
        const char* name;
        SimFailure failure;
    } FAILURES[] = {
        {"open", SimFailure::Open}, {"read", SimFailure::Read}, {"format", SimFailure::Format}};
    for (const auto& entry : FAILURES) {
        if (text == entry.name) {
            failure = entry.failure;
            return true;
        }
    }
    return false;
}

bool ApplyParameter(SimMedia& media, const std::string& key, const std::string& value)
{
    if (key == "duration")
        return ParseSeconds(value, media.durationMs) && media.durationMs > 0.0;
    if (key == "live")
        return ParseFlag(value, media.live);
    if (key == "fail")
        return ParseFailure(value, media.failure);
    if (key == "failat")
        return ParseSeconds(value, media.failAtMs);
    if (key == "startup")
        return ParseNumber(value, media.startupMs);
    if (key == "buffering")
        return ParseNumber(value, media.bufferingMs);
    if (key == "seek")
        return ParseNumber(value, media.seekMs);
    if (key == "stall")
        return ParseSeconds(value, media.stallAtMs);
    if (key == "speedup")
        return ParseNumber(value, media.speedup) && media.speedup > 0.0;
    return false;
}

bool ApplyQuery(SimMedia& media, const std::string& query, bool& durationGiven)
{
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string pair = query.substr(start, end - start);
        size_t equals = pair.find('=');
        if (equals == std::string::npos)
            return false;
        std::string key = pair.substr(0, equals);
        if (!ApplyParameter(media, key, pair.substr(equals + 1)))
            return false;
        durationGiven = durationGiven || key == "duration";
        start = end + 1;
    }
    return true;
}

} // namespace

SimMedia SimMedia::Parse(const char* url)
{
    SimMedia media;
    if (url == nullptr)
        return media;
    media.url = url;
    if (std::strncmp(url, SCHEME, sizeof(SCHEME) - 1) != 0)
        return media;
    std::string rest(url + sizeof(SCHEME) - 1);
    size_t question = rest.find('?');
    media.name = rest.substr(0, question);
    if (media.name.empty())
        return media;
    bool durationGiven = false;
    if (question != std::string::npos && !ApplyQuery(media, rest.substr(question + 1), durationGiven))
        return media;
    if (media.live && !durationGiven)
        media.durationMs = -1.0;
    media.wellFormed = true;
    return media;
}

double SimMedia::ReadFailureMs() const
{
    if (failAtMs >= 0.0)
        return failAtMs;
    return HasLength() ? durationMs / 2.0 : 5000.0;
}
