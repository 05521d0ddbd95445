// SPDX-License-Identifier: MIT
// Reads the plug-in's diagnostic lines back into a FieldLog.
//
// A log from the field is whatever reached the file: another build's
// lines, lines of other programs in between, control characters, a last
// line cut short. The reader takes what it recognises and goes on; every
// line that it skips, or that it reads only with a guess (which element a
// command was for, a call inferred from the controller's line), gets one
// note with its number and why. It never fails: a log that holds nothing
// of the plug-in is an empty FieldLog with its notes.
//
// Lines may start with the time prefix of VIDEOBACKEND_LOG_TIME (seconds
// since VideoInitialize, or UTC ISO 8601 with microseconds) and a thread's
// name; both forms, and lines without, are read alike.
#ifndef TOOLS_VBHOST_LOGREADER_H
#define TOOLS_VBHOST_LOGREADER_H

#include "FieldLog.h"

#include <cstddef>
#include <string>
#include <vector>

class LogReader {
public:
    // More notes than this are summed up in one last note.
    static constexpr size_t MAX_NOTES = 1000;

    static FieldLog Read(const std::string& text);

private:
    LogReader() = default;
    FieldLog ReadAll(const std::string& text);
    void Line(const std::string& raw);
    void Plugin(int level, const std::string& signature, const std::string& message);
    bool Command(const std::string& signature, const std::string& message);
    void New(const std::string& message);
    void Destroy(const std::string& message);
    void CanPlay(const std::string& message);
    void Rect(const std::string& message);
    void PlayUrl(const std::string& message, bool proxy);
    void Report(const std::string& message);
    void Deliver(const std::string& message);
    void Settle();
    void Resolve(int player);
    FieldItem& Add(FieldKind kind);
    int ElementByUrl(const std::string& url) const;
    int ElementByInstance(const std::string& instance) const;
    int Alive(int index) const
    {
        return index >= 0 && m_Log.elements[index].destroyedLine == 0 ? index : -1;
    }
    void Skip(const std::string& why);
    void Guess(int line, const std::string& why);
    void Note(int line, bool guessed, const std::string& why);
    const std::string& Name(int index) const
    {
        return m_Log.elements[index].name;
    }

    FieldLog m_Log;
    int m_Line = 0;
    double m_Seconds = -1.0;
    double m_Base = -1.0; // the first absolute time: times count from it
    size_t m_Dropped = 0;
    int m_Owner = -1;
    int m_Making = -1;  // the element whose g_new is under way
    int m_Pending = -1; // item of a command whose element is not known yet
    bool m_PendingReachedController = false;
    bool m_SawCommands = false; // the browser's commands are in the log (verbose)
    std::vector<int> m_Unsure;  // items whose element was one of several
    std::string m_Handler;      // instance named by the last handler line
    int m_CanPlayItem = -1;
};

#endif
