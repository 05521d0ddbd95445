// SPDX-License-Identifier: MIT
// The player library under test, loaded with dlopen as a browser's process
// loads it: globally, so that it could supply a plug-in's symbols. Every
// vornstbapi_* function is resolved by name into a pointer of the type the
// platform header declares; the program calls the library only through
// these pointers and links no player library.
#ifndef TOOLS_CONFORM_PLAYERLIBRARY_H
#define TOOLS_CONFORM_PLAYERLIBRARY_H

#include "vornstbapi.h"

#include <string>
#include <vector>

class PlayerLibrary {
public:
    PlayerLibrary() = default;
    PlayerLibrary(const PlayerLibrary&) = delete;
    PlayerLibrary& operator=(const PlayerLibrary&) = delete;

    // On failure `error` holds dlopen's reason. A library that lacks some
    // functions still loads; Missing() names them.
    bool Load(const std::string& path, std::string& error);

    const std::string& Path() const
    {
        return m_Path;
    }
    const std::vector<std::string>& Missing() const
    {
        return m_Missing;
    }
    // The simulator exports functions of its own beside the library's.
    bool IsSimulator() const
    {
        return m_IsSimulator;
    }

#define VORNSTBAPI_FUNCTION(name, parameters, arguments) decltype(&vornstbapi_##name) name = nullptr;
#include "vornstbapi_functions.def"

private:
    std::string m_Path;
    std::vector<std::string> m_Missing;
    bool m_IsSimulator = false;
};

#endif
