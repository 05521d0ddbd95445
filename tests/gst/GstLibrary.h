// SPDX-License-Identifier: MIT
// The built GStreamer player library, opened with dlopen as a host opens a
// player library, its functions looked up by name, and a recorder for the
// reports it delivers.
//
//   GstLibrary& player = GstLibrary::Instance();
//   player.Call<int(const char*)>("vornstbapi_play")(url);
//   ASSERT_TRUE(player.WaitForReport({PLAYING, FINISHED, END_OF_MEDIA}));
#ifndef TESTS_GST_GSTLIBRARY_H
#define TESTS_GST_GSTLIBRARY_H

#include "vornstbapi.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

struct Report {
    vornstbapi_playbackState previous;
    vornstbapi_playbackState next;
    vornstbapi_playbackEvent event;

    bool operator==(const Report& other) const
    {
        return previous == other.previous && next == other.next && event == other.event;
    }
};

std::string Describe(const Report& report);
std::string Describe(const std::vector<Report>& reports);
// For GoogleTest's messages.
void PrintTo(const Report& report, std::ostream* out);

class GstLibrary {
public:
    // Loaded once per process, with the recorder registered as callback.
    static GstLibrary& Instance();

    template <typename Signature>
    Signature* Call(const char* name)
    {
        return reinterpret_cast<Signature*>(Symbol(name));
    }

    std::vector<Report> Reports();
    void ClearReports();
    // Waits until the report has arrived (after those already taken by an
    // earlier wait); false when it has not within the limit.
    bool WaitForReport(const Report& report, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    bool WaitForState(vornstbapi_playbackState state,
        std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    vornstbapi_playbackState State();

    static void Record(vornstbapi_playbackState previous, vornstbapi_playbackState next,
        vornstbapi_playbackEvent event);

private:
    GstLibrary();
    void* Symbol(const char* name);

    void* m_Handle = nullptr;
    std::mutex m_Mutex;
    std::condition_variable m_Arrived;
    std::vector<Report> m_Reports;
    std::size_t m_Taken = 0;
};

#endif
