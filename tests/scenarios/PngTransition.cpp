// SPDX-License-Identifier: MIT
// Finds where a screenshot changes from one colour to another along a row:
//   png_transition FILE RRGGBB RRGGBB
// prints "X Y" for the first row (from the top) in which at least 20
// pixels of the first colour are followed, after at most 2 blended pixels,
// by at least 20 of the second; X is the first pixel of the second colour.
// Exit status 1 when no row has it, 2 for a file it cannot read.
//
// Reads what headless Chromium writes: 8-bit RGB or RGBA, not interlaced.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const int RUN = 20;
const int BLEND = 2;

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels; // rows of width * channels bytes
};

uint32_t BigEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

int Paeth(int left, int up, int upLeft)
{
    int estimate = left + up - upLeft;
    int toLeft = std::abs(estimate - left);
    int toUp = std::abs(estimate - up);
    int toUpLeft = std::abs(estimate - upLeft);
    return toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
}

// Undoes the per-row filters of the inflated data.
bool Unfilter(const std::vector<uint8_t>& raw, Image& image)
{
    size_t stride = size_t(image.width) * image.channels;
    if (raw.size() != (stride + 1) * image.height)
        return false;
    image.pixels.assign(stride * image.height, 0);
    for (uint32_t row = 0; row < image.height; ++row) {
        uint8_t filter = raw[row * (stride + 1)];
        const uint8_t* in = &raw[row * (stride + 1) + 1];
        uint8_t* out = &image.pixels[row * stride];
        const uint8_t* above = row > 0 ? out - stride : nullptr;
        for (size_t at = 0; at < stride; ++at) {
            int left = at >= size_t(image.channels) ? out[at - image.channels] : 0;
            int up = above != nullptr ? above[at] : 0;
            int upLeft = above != nullptr && at >= size_t(image.channels) ? above[at - image.channels] : 0;
            int predicted = filter == 1 ? left
                : filter == 2           ? up
                : filter == 3           ? (left + up) / 2
                : filter == 4           ? Paeth(left, up, upLeft)
                                        : 0;
            out[at] = uint8_t(in[at] + predicted);
        }
    }
    return true;
}

bool Read(const char* path, Image& image)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const uint8_t SIGNATURE[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (bytes.size() < 8 || !std::equal(SIGNATURE, SIGNATURE + 8, bytes.begin()))
        return false;
    std::vector<uint8_t> compressed;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        uint32_t length = BigEndian(&bytes[at]);
        std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
        if (at + 12 + length > bytes.size())
            return false;
        const uint8_t* data = &bytes[at + 8];
        if (type == "IHDR") {
            image.width = BigEndian(data);
            image.height = BigEndian(data + 4);
            image.channels = data[9] == 6 ? 4 : data[9] == 2 ? 3 : 0;
            if (data[8] != 8 || image.channels == 0 || data[12] != 0)
                return false;
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data, data + length);
        }
        at += 12 + length;
    }
    std::vector<uint8_t> raw((size_t(image.width) * image.channels + 1) * image.height);
    uLongf size = raw.size();
    return uncompress(raw.data(), &size, compressed.data(), compressed.size()) == Z_OK && size == raw.size()
        && Unfilter(raw, image);
}

std::array<int, 3> Colour(const char* text)
{
    long value = std::strtol(text, nullptr, 16);
    return { int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF) };
}

bool Is(const Image& image, uint32_t x, uint32_t y, const std::array<int, 3>& colour)
{
    const uint8_t* pixel = &image.pixels[(size_t(y) * image.width + x) * image.channels];
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(pixel[channel] - colour[channel]) > 8)
            return false;
    }
    return true;
}

// The first pixel of `after` that follows a run of `before`, or -1.
long Transition(const Image& image, uint32_t y, const std::array<int, 3>& before, const std::array<int, 3>& after)
{
    int run = 0;
    for (uint32_t x = 0; x < image.width; ++x) {
        if (Is(image, x, y, before)) {
            ++run;
            continue;
        }
        if (run >= RUN) {
            for (uint32_t start = x; start <= x + BLEND && start + RUN <= image.width; ++start) {
                uint32_t end = start;
                while (end < image.width && Is(image, end, y, after))
                    ++end;
                if (end - start >= uint32_t(RUN))
                    return long(start);
            }
        }
        run = 0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    Image image;
    if (argc != 4 || !Read(argv[1], image)) {
        std::fprintf(stderr, "usage: png_transition FILE RRGGBB RRGGBB (an 8-bit RGB or RGBA PNG)\n");
        return 2;
    }
    for (uint32_t y = 0; y < image.height; ++y) {
        long x = Transition(image, y, Colour(argv[2]), Colour(argv[3]));
        if (x >= 0) {
            std::printf("%ld %u\n", x, y);
            return 0;
        }
    }
    return 1;
}
