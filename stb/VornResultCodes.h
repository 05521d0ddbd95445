// SPDX-License-Identifier: MIT
// The adapter's result codes, returned by every adapter operation.
#ifndef STB_VORNRESULTCODES_H
#define STB_VORNRESULTCODES_H

enum VornResultCodes {
    STB_OK = 0,
    STB_LIB_ERROR_1 = 1,
    STB_LIB_ERROR_2 = 2,
    STB_LIB_ERROR_3 = 3,
    STB_FAILED = 4,
    STB_LIB_ERROR_1001 = 5,
    STB_INVALID_STATE = 6,
    STB_TIMEOUT = 7,
    STB_UNEXPECTED_STATE = 8
};

// The one translation of a library return value into a result code; a
// failure never becomes STB_OK. Inline, like the lock calls: every adapter
// operation ends with it, on the paths the browser polls.
inline int MapLibraryResult(int value)
{
    switch (value) {
    case 0:
    case 1:
    case 2:
    case 3:
        return value;
    case 1001:
        return STB_LIB_ERROR_1001;
    default:
        return STB_FAILED;
    }
}

#endif
