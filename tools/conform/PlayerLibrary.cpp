// SPDX-License-Identifier: MIT
#include "PlayerLibrary.h"

#include <dlfcn.h>

namespace {

// The simulator's own status function: present only in the simulator and
// in wrappers over it.
const char SIMULATOR_MARK[] = "vornsim_status";

} // namespace

bool PlayerLibrary::Load(const std::string& path, std::string& error)
{
    m_Path = path;
    // Never closed: the library's threads may still run when the program ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
        return false;
    }
#define VORNSTBAPI_FUNCTION(function, parameters, arguments)                                 \
    function = reinterpret_cast<decltype(function)>(dlsym(handle, "vornstbapi_" #function)); \
    if (function == nullptr)                                                                 \
        m_Missing.push_back("vornstbapi_" #function);
#include "vornstbapi_functions.def"
    m_IsSimulator = dlsym(handle, SIMULATOR_MARK) != nullptr;
    return true;
}
