// SPDX-License-Identifier: MIT
// VideoCanPlayType with whatever type and codec strings the browser might
// pass. The input is split at its NUL bytes: the first piece is the type,
// the others are the codecs. Its first byte picks how they are passed: as
// they are, with a negative count, with a null type, or with a null codec
// array. The answer must be the one the supported list gives: the first
// four types match any type that begins with them, "audio/mp3" only
// itself; the codecs never change it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "ovb_backend.h"

namespace {

const char* const PREFIX_TYPES[] = { "video/avi", "video/mpg", "video/mpeg", "video/mp4" };
const char* const EXACT_TYPE = "audio/mp3";

enum Passing { AS_GIVEN, NEGATIVE_COUNT, NULL_TYPE, NULL_CODECS, PASSING_COUNT };

bool Supported(const char* type)
{
    if (type == nullptr) {
        return false;
    }
    for (const char* prefix : PREFIX_TYPES) {
        if (std::strncmp(type, prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return std::strcmp(type, EXACT_TYPE) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const Passing passing = static_cast<Passing>(data[0] % PASSING_COUNT);
    const std::vector<std::string> pieces = FuzzEnvironment::Pieces(data + 1, size - 1);
    std::vector<const char*> codecs;
    for (size_t index = 1; index < pieces.size(); ++index) {
        codecs.push_back(pieces[index].c_str());
    }
    const char* type = passing == NULL_TYPE ? nullptr : pieces[0].c_str();
    const int count = passing == NEGATIVE_COUNT ? -1 - static_cast<int>(codecs.size())
                                                : static_cast<int>(codecs.size());
    const char** codecArray = passing == NULL_CODECS || codecs.empty() ? nullptr : codecs.data();

    const int result = VideoCanPlayType(type, count, codecArray);
    FuzzEnvironment::Expect(result == (Supported(type) ? 0 : -1),
        "VideoCanPlayType('" + std::string(type != nullptr ? type : "(null)") + "') gave " + std::to_string(result));
    return 0;
}
