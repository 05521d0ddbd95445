// SPDX-License-Identifier: MIT
// The interface itself as a careless or hostile browser may use it: the
// browser record and the backend table handed to VideoInitialize (null
// records, other versions, any size, no notify function, again and again),
// then the seventeen table functions on handles that are null, empty,
// destroyed and made anew, with argument counts that disagree with their
// arrays (negative, zero, fewer than given; null arrays and null entries),
// null outputs and whatever the ignored parameters hold, mixed with the
// exported functions.
//
// What must hold: a null record or table gives -1 and leaves the table as
// it was; another version gives -1 with the table filled all the same;
// every table function of a handle without an instance gives -1; the
// inert functions give their fixed results; outputs are written only
// where the browser passed them; no event reaches an element that is gone;
// and at the end, every element destroyed and the backend shut down, the
// adapter is no longer registered with the player library.
//
// Left out on purpose, being the browser's side of the contract: counts
// larger than their arrays (the plug-in cannot know an array's length) and
// records shorter than the three members the plug-in copies. A g_new on a
// handle that still holds a live instance, which the plug-in refuses, has
// its own backend test; here such a handle is destroyed first.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CommandDecoder.h"
#include "EventAudit.h"
#include "FakePlayer.h"
#include "FuzzEnvironment.h"
#include "ovb_backend.h"

namespace {

const int HANDLES = 3;
const int MOST_STEPS = 96;
const int FUNCTION_COUNT = 17;
const int LONGEST_ARGUMENTS = 6;
const int VERSIONS[] = { OVB_INTERFACE_VERSION, 0x0102, 0x0104, 0x0003, 0x0203, 0, -1,
    std::numeric_limits<int>::min() };

enum Step { INITIALIZE, SHUTDOWN, NEW, TABLE_CALL, TABLE_CALL_TOO, TABLE_CALL_AGAIN, STEP_KINDS };

template <typename T, size_t Count>
T Pick(const T (&table)[Count], uint8_t selector)
{
    return table[selector % Count];
}

// The table's functions as an array, in the order of the interface.
typedef void (*AnyFunction)();

std::vector<AnyFunction> Functions(const VideoBackendFuncs& table)
{
    return { reinterpret_cast<AnyFunction>(table.new_instance), reinterpret_cast<AnyFunction>(table.destroy),
        reinterpret_cast<AnyFunction>(table.play), reinterpret_cast<AnyFunction>(table.pause),
        reinterpret_cast<AnyFunction>(table.inert_ok_a), reinterpret_cast<AnyFunction>(table.inert_ok_b),
        reinterpret_cast<AnyFunction>(table.get_position), reinterpret_cast<AnyFunction>(table.set_position),
        reinterpret_cast<AnyFunction>(table.get_duration), reinterpret_cast<AnyFunction>(table.zero_outputs),
        reinterpret_cast<AnyFunction>(table.set_display_rect), reinterpret_cast<AnyFunction>(table.set_volume),
        reinterpret_cast<AnyFunction>(table.set_playback_rate), reinterpret_cast<AnyFunction>(table.inert_fail_a),
        reinterpret_cast<AnyFunction>(table.inert_fail_b), reinterpret_cast<AnyFunction>(table.inert_fail_c),
        reinterpret_cast<AnyFunction>(table.inert_ok_c) };
}

bool Filled(const VideoBackendFuncs& table)
{
    if (table.version != OVB_INTERFACE_VERSION || table.size != static_cast<int>(sizeof(VideoBackendFuncs))) {
        return false;
    }
    for (AnyFunction function : Functions(table)) {
        if (function == nullptr) {
            return false;
        }
    }
    return true;
}

// The browser: its handles, the table it last had filled, its audit.
class Browser {
public:
    explicit Browser(EventAudit& audit)
        : m_Audit(audit)
        , m_Table(FuzzEnvironment::Backend())
        , m_Made(0)
    {
        for (int index = 0; index < HANDLES; ++index) {
            m_Handles.emplace_back(new OVB_t { nullptr });
        }
    }

    void Initialize(CommandDecoder& bytes)
    {
        const uint8_t shape = bytes.Byte();
        BrowserVideoFuncs record = { bytes.Byte() % 4 == 0 ? bytes.Int32() : static_cast<int>(sizeof record),
            Pick(VERSIONS, bytes.Byte()), shape % 3 == 0 ? nullptr : EventAudit::Notify };
        VideoBackendFuncs table;
        std::memset(&table, 0xA5, sizeof table);
        const VideoBackendFuncs untouched = table;
        const bool nullRecord = shape % 7 == 5;
        const bool nullTable = shape % 7 == 6;
        if (!nullRecord && !nullTable) {
            m_Audit.Notifying(record.notify_event != nullptr);
        }
        const int result = VideoInitialize(nullRecord ? nullptr : &record, nullTable ? nullptr : &table);
        if (nullRecord || nullTable) {
            FuzzEnvironment::Expect(result == -1, "VideoInitialize took a null record or table");
            FuzzEnvironment::Expect(std::memcmp(&table, &untouched, sizeof table) == 0,
                "VideoInitialize wrote a table while refusing a null record");
            return;
        }
        FuzzEnvironment::Expect(result == (record.version == OVB_INTERFACE_VERSION ? 0 : -1),
            "VideoInitialize answered " + std::to_string(result) + " for version " + std::to_string(record.version));
        FuzzEnvironment::Expect(Filled(table), "VideoInitialize left the table unfilled");
        m_Table = table;
    }

    void Shutdown()
    {
        FuzzEnvironment::Expect(VideoShutdown() == 0, "VideoShutdown failed");
        m_Audit.OwnerReleased();
    }

    // A handle reused after its destruction is as good as a new one.
    void New(CommandDecoder& bytes)
    {
        OVB_t* handle = Handle(bytes.Byte());
        if (handle != nullptr && handle->plugin_instance != nullptr) {
            Destroy(handle);
        }
        std::vector<std::unique_ptr<std::string>> storage;
        std::vector<char*> names;
        std::vector<char*> values;
        const int length = bytes.Byte() % (LONGEST_ARGUMENTS + 1);
        for (int index = 0; index < 2 * length; ++index) {
            const uint8_t piece = bytes.Byte();
            char* text = nullptr;
            if (piece % 5 != 4) {
                storage.emplace_back(new std::string(piece % 2 == 0 ? "url" : "src"));
                storage.back()->append(std::to_string(piece));
                text = &(*storage.back())[0];
            }
            (index % 2 == 0 ? names : values).push_back(text);
        }
        const uint8_t shape = bytes.Byte();
        const int argc = ArgumentCount(shape, length);
        char** argn = shape % 11 == 9 ? nullptr : names.data();
        char** argv = shape % 11 == 10 ? nullptr : values.data();
        if (handle != nullptr) {
            m_Audit.Creating(handle, ++m_Made);
        }
        const int result = m_Table.new_instance(handle, argc, argn, argv, bytes.Int32());
        if (handle == nullptr) {
            FuzzEnvironment::Expect(result == -1, "g_new took a null handle");
            return;
        }
        m_Audit.Created(handle, result == 0);
        FuzzEnvironment::Expect(result == 0 && handle->plugin_instance != nullptr, "g_new refused an element");
    }

    void Call(CommandDecoder& bytes)
    {
        const int function = bytes.Byte() % FUNCTION_COUNT;
        OVB_t* handle = Handle(bytes.Byte());
        const bool live = handle != nullptr && handle->plugin_instance != nullptr;
        const uint8_t outputs = bytes.Byte();
        int32_t first = -7;
        int32_t second = -7;
        int64_t third = -7;
        double seconds = -7.0;
        void* ignored = reinterpret_cast<void*>(static_cast<uintptr_t>(bytes.Int32()));
        const OVB_Rect rect = bytes.Rect();
        switch (function) {
        case 0:
            return New(bytes);
        case 1:
            if (live) {
                return Destroy(handle);
            }
            return ExpectRefused(m_Table.destroy(handle), "g_destroy");
        case 2:
            return Play(handle, live);
        case 3:
            return ExpectLiveResult(m_Table.pause(handle), live, "g_pause");
        case 4:
            return ExpectFixed(m_Table.inert_ok_a(handle, ignored, ignored, ignored), 0, "the first inert function");
        case 5:
            return ExpectFixed(m_Table.inert_ok_b(handle, ignored, ignored), 0, "the second inert function");
        case 6:
            return Query(m_Table.get_position(handle, outputs % 4 == 0 ? nullptr : &seconds), live, outputs % 4 == 0,
                "g_get_position");
        case 7: {
            m_Audit.Seeking(handle);
            const int result = m_Table.set_position(handle, bytes.Int32() / 7.0);
            m_Audit.Sought();
            return ExpectLiveResult(result, live, "g_set_position");
        }
        case 8:
            return Query(m_Table.get_duration(handle, outputs % 4 == 0 ? nullptr : &seconds), live, outputs % 4 == 0,
                "g_get_duration");
        case 9:
            return ZeroOutputs(handle, outputs, first, second, third);
        case 10:
            return ExpectLiveResult(m_Table.set_display_rect(handle, rect, rect, ignored), live, "g_set_display_rect");
        case 11:
            return ExpectLiveResult(m_Table.set_volume(handle, (bytes.Byte() % 12) / 10.0), live, "g_set_volume");
        case 12:
            return ExpectLiveResult(m_Table.set_playback_rate(handle, bytes.Int32() / 256.0), live,
                "g_set_playback_rate");
        case 13:
            return ExpectFixed(m_Table.inert_fail_a(handle, ignored, ignored, ignored), -1,
                "the first failing function");
        case 14:
            return ExpectFixed(m_Table.inert_fail_b(handle, ignored, ignored, ignored), -1,
                "the second failing function");
        case 15:
            return ExpectFixed(m_Table.inert_fail_c(handle, ignored, ignored, ignored), -1,
                "the third failing function");
        default:
            return ExpectFixed(m_Table.inert_ok_c(handle, bytes.Int32()), 0, "the last inert function");
        }
    }

    void Finish()
    {
        for (std::unique_ptr<OVB_t>& handle : m_Handles) {
            if (handle->plugin_instance != nullptr) {
                Destroy(handle.get());
            }
        }
        Shutdown();
        FuzzEnvironment::Expect(FakePlayer::Get().Callback() == nullptr,
            "the adapter is still registered with the player library");
        FuzzEnvironment::Expect(VideoCanPlayUrl(nullptr) == 0, "VideoCanPlayUrl refused");
    }

private:
    // A few handles, and now and then none at all.
    OVB_t* Handle(uint8_t selector)
    {
        return selector % (HANDLES + 1) == HANDLES ? nullptr : m_Handles[selector % (HANDLES + 1)].get();
    }

    // Negative, zero, the arrays' length or fewer: never more.
    static int ArgumentCount(uint8_t shape, int length)
    {
        switch (shape % 5) {
        case 0:
            return -1 - shape;
        case 1:
            return std::numeric_limits<int>::min();
        case 2:
            return 0;
        case 3:
            return length > 0 ? shape % length : 0;
        default:
            return length;
        }
    }

    void Destroy(OVB_t* handle)
    {
        m_Audit.Destroying(handle);
        const int result = m_Table.destroy(handle);
        m_Audit.Destroyed(handle);
        FuzzEnvironment::Expect(result == 0 && handle->plugin_instance == nullptr, "g_destroy failed");
    }

    void Play(OVB_t* handle, bool live)
    {
        if (!live) {
            return ExpectRefused(m_Table.play(handle), "g_play");
        }
        m_Audit.Playing(handle);
        const int result = m_Table.play(handle);
        m_Audit.Played(handle, true);
        FuzzEnvironment::Expect(result == 0 || result == -1, "g_play answered " + std::to_string(result));
    }

    void ZeroOutputs(OVB_t* handle, uint8_t outputs, int32_t& first, int32_t& second, int64_t& third)
    {
        const bool all = outputs % 8 == 7;
        const int result = m_Table.zero_outputs(handle, outputs & 1 ? &first : nullptr, outputs & 2 ? &second : nullptr,
            outputs & 4 ? &third : nullptr);
        FuzzEnvironment::Expect(result == (all ? 0 : -1), "the zeroing function answered " + std::to_string(result));
        FuzzEnvironment::Expect(first == (outputs & 1 ? 0 : -7) && second == (outputs & 2 ? 0 : -7)
                && third == (outputs & 4 ? 0 : -7),
            "the zeroing function wrote other outputs than those given");
    }

    void Query(int result, bool live, bool nullOutput, const char* function)
    {
        FuzzEnvironment::Expect(result == (live && !nullOutput ? 0 : -1),
            std::string(function) + " answered " + std::to_string(result));
    }

    void ExpectRefused(int result, const char* function)
    {
        FuzzEnvironment::Expect(result == -1, std::string(function) + " took a handle without an instance");
    }

    void ExpectLiveResult(int result, bool live, const char* function)
    {
        if (!live) {
            return ExpectRefused(result, function);
        }
        FuzzEnvironment::Expect(result == 0 || result == -1,
            std::string(function) + " answered " + std::to_string(result));
    }

    void ExpectFixed(int result, int expected, const char* function)
    {
        FuzzEnvironment::Expect(result == expected, std::string(function) + " answered " + std::to_string(result));
    }

    EventAudit& m_Audit;
    VideoBackendFuncs m_Table;
    std::vector<std::unique_ptr<OVB_t>> m_Handles;
    int m_Made;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::StartInput();
    FuzzEnvironment::RestoreBrowserRecord();
    CommandDecoder bytes(data, size);
    EventAudit audit;
    Browser browser(audit);
    for (int step = 0; step < MOST_STEPS && !bytes.Empty(); ++step) {
        switch (bytes.Byte() % STEP_KINDS) {
        case INITIALIZE:
            browser.Initialize(bytes);
            break;
        case SHUTDOWN:
            browser.Shutdown();
            break;
        case NEW:
            browser.New(bytes);
            break;
        default:
            browser.Call(bytes);
            break;
        }
    }
    browser.Finish();
    const std::vector<std::string> violations = audit.Violations();
    FuzzEnvironment::Expect(violations.empty(), violations.empty() ? "" : violations.front());
    FuzzEnvironment::RecordTrace(FakePlayer::Get().Calls());
    return 0;
}
