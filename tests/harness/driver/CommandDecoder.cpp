// SPDX-License-Identifier: MIT
#include "CommandDecoder.h"

#include <cstring>
#include <limits>

namespace {

// Turns a byte string into browser commands. Command reads one byte for the operation and one for
// the slot, then as many as the arguments of that operation need, and all of them come through
// Byte, which alone moves the input forward. The order of the reads and the order of the table
// entries together form the input format, so changing either makes the same bytes replay as a
// different run.
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
const double INFINITE = std::numeric_limits<double>::infinity();

// How often each operation comes: mostly commands and queries on existing
// elements, now and then an element made or destroyed, rarely a restart.
const BrowserCommand::Operation WEIGHTED_OPERATIONS[] = {
    BrowserCommand::NEW,
    BrowserCommand::NEW,
    BrowserCommand::DESTROY,
    BrowserCommand::DESTROY,
    BrowserCommand::PLAY,
    BrowserCommand::PLAY,
    BrowserCommand::PLAY,
    BrowserCommand::PLAY,
    BrowserCommand::PAUSE,
    BrowserCommand::PAUSE,
    BrowserCommand::PAUSE,
    BrowserCommand::SET_POSITION,
    BrowserCommand::SET_POSITION,
    BrowserCommand::SET_POSITION,
    BrowserCommand::SET_VOLUME,
    BrowserCommand::SET_VOLUME,
    BrowserCommand::SET_VOLUME,
    BrowserCommand::SET_RATE,
    BrowserCommand::SET_RATE,
    BrowserCommand::SET_RATE,
    BrowserCommand::SET_RECT,
    BrowserCommand::SET_RECT,
    BrowserCommand::SET_RECT,
    BrowserCommand::GET_POSITION,
    BrowserCommand::GET_POSITION,
    BrowserCommand::GET_POSITION,
    BrowserCommand::GET_POSITION,
    BrowserCommand::GET_DURATION,
    BrowserCommand::GET_DURATION,
    BrowserCommand::GET_DURATION,
    BrowserCommand::INITIALIZE,
    BrowserCommand::SHUTDOWN,
};

const double POSITIONS[] = { -1.0, 0.0, 0.4, 1.0, 30.0, 59.9, 3600.0, 2147483647.0, 2147483648.0, 1e300, -0.0,
    NOT_A_NUMBER, INFINITE };
const double VOLUMES[] = { -0.1, 0.0, 0.29, 0.5, 1.0, 2.0, 100.0, 100.01, 1e300, NOT_A_NUMBER, -INFINITE };
const double RATES[] = { -33.0, -32.0, -1.0, 0.0, 0.5, 1.0, 2.0, 32.0, 32.5, 8388608.0, NOT_A_NUMBER, INFINITE };

// Coordinate passes selector / 8, which is 0 to 31, so these 17 entries are all reachable. The
// first 15 have two selectors each, the two int32_t limits one each. Entries past the 32nd would
// never be picked.
const int32_t COORDINATES[] = { 0, 1, 10, 100, 360, 480, 576, 640, 720, 1080, 1280, 1400, 1920, -1, -10,
    std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min() };

template <typename T, size_t Count>
T Pick(const T (&table)[Count], uint8_t selector)
{
    // The modulo maps every byte to a valid entry. For the 32 weighted operations, byte 40 gives
    // index 8, the first PAUSE. A table of more than 256 entries would have a tail no byte
    // reaches.
    return table[selector % Count];
}

// Indexed by the value of BrowserCommand::Operation, so the names must stay in the order of that
// enum.
const char* const OPERATION_NAMES[] = { "g_new", "g_destroy", "g_play", "g_pause", "g_set_position", "g_set_volume",
    "g_set_playback_rate", "g_set_display_rect", "g_get_position", "g_get_duration", "VideoInitialize",
    "VideoShutdown" };

} // namespace

// Keeps the pointer without copying the bytes, so the buffer must outlive the decoder.
CommandDecoder::CommandDecoder(const uint8_t* data, size_t size)
    : m_Data(data)
    , m_Size(size)
{
}

bool CommandDecoder::Empty() const
{
    return m_Size == 0;
}

uint8_t CommandDecoder::Byte()
{
    // With the input used up, Command goes on returning NEW for slot 0, so a loop over commands
    // has to end on Empty.
    if (m_Size == 0) {
        return 0;
    }
    --m_Size;
    return *m_Data++;
}

int32_t CommandDecoder::Int32()
{
    uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
        // The first byte becomes the highest: 80 00 00 00 decodes to the smallest int32_t. The
        // shifting is done unsigned because shifting into the sign bit of a signed value is not
        // portable.
        value = value << 8 | Byte();
    }
    return static_cast<int32_t>(value);
}

OVB_Rect CommandDecoder::Rect()
{
    OVB_Rect rect;
    // One statement per member fixes the order in which bytes are consumed; as arguments of one
    // function call the order would be unspecified.
    rect.x = Coordinate();
    rect.y = Coordinate();
    rect.width = Coordinate();
    rect.height = Coordinate();
    return rect;
}

BrowserCommand CommandDecoder::Command(int slots)
{
    BrowserCommand command;
    command.m_Operation = Pick(WEIGHTED_OPERATIONS, Byte());
    // Without slots no byte is consumed, and the division by zero is avoided.
    command.m_Slot = slots > 0 ? Byte() % slots : 0;
    command.m_Value = Value(command.m_Operation);
    const OVB_Rect none = { 0, 0, 0, 0 };
    command.m_First = command.m_Operation == BrowserCommand::SET_RECT ? Rect() : none;
    command.m_Second = command.m_Operation == BrowserCommand::SET_RECT ? Rect() : none;
    const bool query = command.m_Operation == BrowserCommand::GET_POSITION
        || command.m_Operation == BrowserCommand::GET_DURATION;
    // The && keeps other operations from consuming a byte here. Queries get a null output for one
    // byte value in eight: 7, 15, 23 and so on.
    command.m_NullOutput = query && Byte() % 8 == 7;
    return command;
}

const char* CommandDecoder::OperationName(BrowserCommand::Operation operation)
{
    // As unsigned, a negative value becomes a huge one, so the one comparison catches both ends.
    const unsigned index = static_cast<unsigned>(operation);
    return index < BrowserCommand::OPERATION_COUNT ? OPERATION_NAMES[index] : "unknown";
}

// One in eight coordinates is raw, the others come from the table.
int32_t CommandDecoder::Coordinate()
{
    const uint8_t selector = Byte();
    // The low three bits choose raw or table, the remaining bits the entry: selector 16 gives
    // entry 2, which is 10, while 47 leaves remainder 7 and reads four more bytes.
    return selector % 8 == 7 ? Int32() : Pick(COORDINATES, selector / 8);
}

double CommandDecoder::Value(BrowserCommand::Operation operation)
{
    switch (operation) {
    case BrowserCommand::SET_POSITION:
        // The first byte only decides between raw and table. A table value costs one more byte, a
        // raw one eight.
        return Byte() % 8 == 7 ? Raw() : Pick(POSITIONS, Byte());
    case BrowserCommand::SET_VOLUME:
        return Byte() % 8 == 7 ? Raw() : Pick(VOLUMES, Byte());
    case BrowserCommand::SET_RATE:
        return Byte() % 8 == 7 ? Raw() : Pick(RATES, Byte());
    default:
        return 0.0;
    }
}

double CommandDecoder::Raw()
{
    uint64_t bits = static_cast<uint32_t>(Int32());
    // The cast to uint32_t stops a negative low half from being sign-extended over the high half
    // already in place.
    bits = bits << 32 | static_cast<uint32_t>(Int32());
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
