// SPDX-License-Identifier: MIT
// The list of the player library's functions (vornstbapi_functions.def)
// against their declarations in the header: each entry's parameters are
// those of the declaration, and the two name the same functions in the
// same order. The fake player, linked in, defines every one of them and
// logs each call under its own name.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "FakePlayer.h"
#include "vornstbapi.h"

namespace {

#define VORNSTBAPI_FUNCTION(name, parameters, arguments)                                \
    static_assert(std::is_same<decltype(&vornstbapi_##name), int(*) parameters>::value, \
        "vornstbapi_functions.def: the parameters of " #name " differ from the header's");
#include "vornstbapi_functions.def"

std::vector<std::string> Listed()
{
    return {
#define VORNSTBAPI_FUNCTION(name, parameters, arguments) "vornstbapi_" #name,
#include "vornstbapi_functions.def"
    };
}

std::vector<std::string> Declared()
{
    std::ifstream header(VORNSTBAPI_HEADER);
    std::stringstream text;
    text << header.rdbuf();
    const std::string source = text.str();
    const std::regex declaration("\\nint (vornstbapi_\\w+)\\(");
    std::vector<std::string> names;
    for (std::sregex_iterator match(source.begin(), source.end(), declaration), end; match != end; ++match) {
        names.push_back((*match)[1]);
    }
    return names;
}

// A call with every argument 0 or null: outputs the fake leaves unwritten.
template <typename... Parameters>
void CallWithNothing(int (*function)(Parameters...))
{
    function(Parameters()...);
}

TEST(FunctionListTest, NamesEveryDeclaredFunctionInOrder)
{
    const std::vector<std::string> declared = Declared();
    ASSERT_FALSE(declared.empty()) << "no declaration read from " << VORNSTBAPI_HEADER;
    EXPECT_EQ(declared, Listed());
}

// The link fails for a function the fake lacks.
TEST(FunctionListTest, TheFakeLogsEachFunctionUnderItsOwnName)
{
    FakePlayer& player = FakePlayer::Get();
    player.Reset();
#define VORNSTBAPI_FUNCTION(name, parameters, arguments) CallWithNothing(&vornstbapi_##name);
#include "vornstbapi_functions.def"
    std::vector<std::string> logged;
    for (const std::string& call : player.Calls()) {
        logged.push_back(call.substr(0, call.find('(')));
    }
    player.Reset();
    EXPECT_EQ(Listed(), logged);
}

} // namespace
