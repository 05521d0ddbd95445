// SPDX-License-Identifier: MIT
// What a check works with: the library, its reports, the player helpers
// and the media, and the ways a check ends (Fail, Skip, or returning to
// pass, with an optional Note). Fail and Skip throw a CheckOutcome that the
// runner catches.
#ifndef TOOLS_CONFORM_CHECKCONTEXT_H
#define TOOLS_CONFORM_CHECKCONTEXT_H

#include "Bound.h"
#include "CheckResult.h"
#include "MediaCatalog.h"
#include "Player.h"
#include "PlayerLibrary.h"
#include "ReportLog.h"

#include <cstdarg>
#include <string>
#include <vector>

struct CheckOutcome {
    Verdict verdict;
    std::string text;
    bool libraryFault;
};

class CheckContext {
public:
    CheckContext(PlayerLibrary& library, ReportLog& log, Player& player, const MediaCatalog& media, const Clip& clip);

    PlayerLibrary& lib;
    ReportLog& log;
    Player& player;
    const MediaCatalog& media;
    const Clip& clip;

    [[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The library misbehaved on the way to the rule: the run fails.
    [[noreturn]] void Skip(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The media cannot try the rule (none given, a live stream, a clip
    // too quick for the states asked): no fault of the library.
    [[noreturn]] void SkipForMedia(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A short remark printed with "passed"; several are joined.
    void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& NoteText() const
    {
        return m_Note;
    }

    // The URL, or a skip when the media for it could not be had.
    const std::string& Available(const std::string& url);
    // Plays from stopped and waits for playing; a player that does not get
    // there skips the check, whose rule needs a playing player.
    void StartPlaying(const std::string& url);
    void StartPlaying()
    {
        StartPlaying(clip.url);
    }
    // Pauses a playing player; skips the check when it does not get there.
    void StartPaused();
    // Plays the clip, pauses, resumes and stops, waiting for each state
    // with generous bounds; empty when all went through, else what stuck.
    std::string PlayPauseResumeStop();
    // The length once playing, 0 when the player gives none.
    int Length();
    // The position, failing the check when the player gives none.
    int Position();

    // Like ReportLog::WaitFor, but reads the state every 10 ms meanwhile,
    // since a library may deliver its reports only from inside its calls.
    long WaitForReport(std::size_t mark, const ReportLog::Match& match, double seconds);
    // The same, giving the report found and its index in the log.
    bool AwaitReport(std::size_t mark, const ReportLog::Match& match, double seconds, Report& found,
        std::size_t& index);
    // Reads the state every 10 ms for this long, for reports to turn up.
    void Watch(double seconds);
    // What remains of `bound` since `start` (ReportLog::Now), at least 0.
    double Remaining(double start, const Bound& bound) const;

    // Nothing more runs after this check: a thread is stuck in the library.
    void Abandon(const std::string& why)
    {
        m_Abandoned = why;
    }
    const std::string& Abandoned() const
    {
        return m_Abandoned;
    }

    // "'stopped' -> 'initializing', 'initializing' -> 'buffering', ..."
    static std::string Describe(const std::vector<Report>& reports);
    // Empty when every state the reports enter they also leave, from
    // `from` to `to`: no report was lost, whatever their order. Otherwise
    // the first state whose count is off.
    static std::string Unbalanced(const std::vector<Report>& reports, int from, int to);
    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    // Ends the va_list that Fail or Skip started.
    [[noreturn]] static void Throw(Verdict verdict, bool libraryFault, const char* format, va_list arguments);

    std::string m_Note;
    std::string m_Abandoned;
};

#endif
