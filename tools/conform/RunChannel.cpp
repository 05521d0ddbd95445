// SPDX-License-Identifier: MIT
#include "RunChannel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The first field of a message is one of these letters. The sending methods write them and Parse
// switches on them, so both ends of the pipe must agree on each letter.
const char LOADED = 'O';
const char LINE = 'L';
const char STARTED = 'S';
const char FINISHED = 'F';
const char REFUSED = 'R';
const char DONE = 'D';

// The backslash is escaped as well, so a text that already holds a backslash followed by 't' comes
// back as those two characters and not as a tab.
std::string EscapeField(const std::string& field)
{
    std::string escaped;
    for (char character : field) {
        if (character == '\\')
            escaped += "\\\\";
        else if (character == '\t')
            escaped += "\\t";
        else if (character == '\n')
            escaped += "\\n";
        else
            escaped += character;
    }
    return escaped;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    // Starting with one empty field means even an empty line yields fields[0], which Parse reads
    // without checking the count.
    std::vector<std::string> fields(1);
    for (std::size_t at = 0; at < line.size(); ++at) {
        char character = line[at];
        if (character == '\t') {
            fields.emplace_back();
        } else if (character == '\\' && at + 1 < line.size()) {
            // Taking the escaped character here keeps the second of two backslashes from starting
            // another escape. A lone backslash at the end of the line is kept as it is.
            char next = line[++at];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            fields.back() += character;
        }
    }
    return fields;
}

std::string Encode(const std::vector<std::string>& fields)
{
    // The first field must not be empty: the tab is left out for as long as the line is empty.
    std::string line;
    for (const std::string& field : fields)
        line += (line.empty() ? "" : "\t") + EscapeField(field);
    return line + "\n";
}

bool ParseIndex(const std::string& text, std::size_t& index)
{
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE)
        return false;
    index = static_cast<std::size_t>(value);
    return true;
}

} // namespace

void RunChannel::Loaded()
{
    Send({ std::string(1, LOADED) });
}

void RunChannel::Line(const std::string& text)
{
    Send({ std::string(1, LINE), text });
}

void RunChannel::Started(std::size_t index)
{
    Send({ std::string(1, STARTED), std::to_string(index) });
}

void RunChannel::Finished(std::size_t index, const CheckResult& result)
{
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), "%.6f", result.seconds);
    // Seven fields, which Parse reads by position: letter, index, verdict, library fault, seconds,
    // name, text.
    Send({ std::string(1, FINISHED), std::to_string(index), std::to_string(static_cast<int>(result.verdict)),
        result.libraryFault ? "1" : "0", seconds, result.name, result.text });
}

void RunChannel::Refused(const std::string& why)
{
    Send({ std::string(1, REFUSED), why });
}

void RunChannel::Done()
{
    Send({ std::string(1, DONE) });
}

// One write per message: the watching program reads whole lines, and a
// message cut by the end of this process is dropped there.
void RunChannel::Send(const std::vector<std::string>& fields)
{
    std::string line = Encode(fields);
    const char* data = line.data();
    std::size_t left = line.size();
    // write may take only part of the line, so the rest is sent from where it stopped. An
    // interrupted call is repeated; any other failure drops the remainder without telling the
    // caller.
    while (left > 0) {
        ssize_t written = write(m_Descriptor, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The message is meaningful only when this returns true; a refused line may already have changed
// its kind or index.
bool RunChannel::Parse(const std::string& line, Message& message)
{
    std::vector<std::string> fields = SplitFields(line);
    if (fields[0].size() != 1)
        return false;
    switch (fields[0][0]) {
    case LINE:
    case REFUSED:
        if (fields.size() != 2)
            return false;
        message.kind = fields[0][0] == LINE ? Kind::Line : Kind::Refused;
        message.text = fields[1];
        return true;
    case STARTED:
        message.kind = Kind::Started;
        return fields.size() == 2 && ParseIndex(fields[1], message.index);
    case FINISHED: {
        std::size_t verdict = 0;
        // The count is tested first because the later conditions index into the fields. The
        // verdict is bounded before it is cast to the enum.
        if (fields.size() != 7 || !ParseIndex(fields[1], message.index) || !ParseIndex(fields[2], verdict)
            || verdict > static_cast<std::size_t>(Verdict::Skipped))
            return false;
        message.kind = Kind::Finished;
        message.result = CheckResult { fields[5], static_cast<Verdict>(verdict), fields[6],
            std::strtod(fields[4].c_str(), nullptr), fields[3] == "1" };
        return true;
    }
    case LOADED:
    case DONE:
        message.kind = fields[0][0] == LOADED ? Kind::Loaded : Kind::Done;
        return fields.size() == 1;
    default:
        return false;
    }
}
