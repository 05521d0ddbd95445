// SPDX-License-Identifier: MIT
// The short name of the thread that writes a diagnostic line, for the
// lines with times: "dispatch" on the adapter's event dispatch thread,
// "player" while the player library's callback runs, "browser" on any
// other thread. The name holds for the life of the object on this thread,
// then the previous one comes back (a callback may run on the browser's
// thread, inside one of its calls).
#ifndef SUPPORT_LOGTHREADNAME_H
#define SUPPORT_LOGTHREADNAME_H

class LogThreadName {
public:
    explicit LogThreadName(const char* name);
    ~LogThreadName();
    LogThreadName(const LogThreadName&) = delete;
    LogThreadName& operator=(const LogThreadName&) = delete;

    static const char* Current();

private:
    const char* m_Previous;
    static thread_local const char* m_Name;
};

#endif
