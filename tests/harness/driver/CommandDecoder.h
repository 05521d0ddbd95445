// SPDX-License-Identifier: MIT
// One call the browser makes into the plug-in, and the decoding of such
// calls from bytes, so that the stress test (random bytes) and the fuzzers
// (the fuzzer's bytes) drive the plug-in with the same vocabulary.
//
// The values are drawn mostly from tables of the cases that matter (range
// limits, zero, negative, not-a-number, beyond an int of seconds) and now
// and then taken raw from the bytes. A decoder that runs out of bytes reads
// zeros, so every byte string decodes to some sequence.
#ifndef TESTS_HARNESS_COMMANDDECODER_H
#define TESTS_HARNESS_COMMANDDECODER_H

#include <cstddef>
#include <cstdint>

#include "ovb_backend.h"

struct BrowserCommand {
    enum Operation {
        NEW,
        DESTROY,
        PLAY,
        PAUSE,
        SET_POSITION,
        SET_VOLUME,
        SET_RATE,
        SET_RECT,
        GET_POSITION,
        GET_DURATION,
        INITIALIZE,
        SHUTDOWN,
        OPERATION_COUNT
    };

    Operation m_Operation;
    int m_Slot;
    double m_Value;
    OVB_Rect m_First;
    OVB_Rect m_Second;
    // Position and duration queries: the browser passes no output.
    bool m_NullOutput = false;
};

class CommandDecoder {
public:
    CommandDecoder(const uint8_t* data, size_t size);

    bool Empty() const;
    uint8_t Byte();
    int32_t Int32();
    // A rectangle of small, screen-sized or extreme members.
    OVB_Rect Rect();
    // The next command, for one of `slots` elements.
    BrowserCommand Command(int slots);

    static const char* OperationName(BrowserCommand::Operation operation);

private:
    int32_t Coordinate();
    double Value(BrowserCommand::Operation operation);
    double Raw();

    const uint8_t* m_Data;
    size_t m_Size;
};

#endif
