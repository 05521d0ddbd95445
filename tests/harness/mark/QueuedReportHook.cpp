// SPDX-License-Identifier: MIT
#include "QueuedReportHook.h"

#include <mutex>

class VornStbApi;

// The adapter's unsigned long VornStbApi::LastQueuedReport() const, under
// its mangled name: a member function takes its object as the first
// argument.
extern "C" unsigned long __real__ZNK10VornStbApi16LastQueuedReportEv(const VornStbApi* adapter);
extern "C" unsigned long __wrap__ZNK10VornStbApi16LastQueuedReportEv(const VornStbApi* adapter);

namespace {

struct Hook {
    std::mutex mutex;
    std::function<void()> action;
    bool ran = false;
};

// Never destroyed: a plug-in thread may still ask while the process exits.
Hook& TheHook()
{
    static Hook* const hook = new Hook;
    return *hook;
}

// The action runs without the hook's lock, so it may wait for other
// threads that ask meanwhile.
std::function<void()> TakeAction()
{
    Hook& hook = TheHook();
    std::lock_guard<std::mutex> lock(hook.mutex);
    std::function<void()> action;
    action.swap(hook.action);
    hook.ran = hook.ran || action != nullptr;
    return action;
}

} // namespace

unsigned long __wrap__ZNK10VornStbApi16LastQueuedReportEv(const VornStbApi* adapter)
{
    const std::function<void()> action = TakeAction();
    if (action) {
        action();
    }
    return __real__ZNK10VornStbApi16LastQueuedReportEv(adapter);
}

void QueuedReportHook::Once(std::function<void()> action)
{
    Hook& hook = TheHook();
    std::lock_guard<std::mutex> lock(hook.mutex);
    hook.action = std::move(action);
    hook.ran = false;
}

bool QueuedReportHook::Ran()
{
    Hook& hook = TheHook();
    std::lock_guard<std::mutex> lock(hook.mutex);
    return hook.ran;
}

void QueuedReportHook::Clear()
{
    Hook& hook = TheHook();
    std::lock_guard<std::mutex> lock(hook.mutex);
    hook.action = nullptr;
}
