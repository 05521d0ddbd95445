// A recursive POSIX mutex: the thread that holds it may lock it again, one
// level deeper, and other threads get it once every level is released.
// Every lock of the plug-in is one of these.
#ifndef SUPPORT_MUTEX_H
#define SUPPORT_MUTEX_H

#include <pthread.h>

class Mutex {
public:
    Mutex();
    ~Mutex();

    // Inline: every adapter operation and every query of the browser locks
    // and unlocks at least once, and a call each way costs as much as the
    // uncontended lock itself.
    void Lock() { pthread_mutex_lock(&m_Handle); }
    void UnLock() { pthread_mutex_unlock(&m_Handle); }

private:
    Mutex(const Mutex&);
    Mutex& operator=(const Mutex&);

    pthread_mutex_t m_Handle;
};

#endif
