// The list of the player library's functions (vornstbapi_functions.def)
// against their declarations in the header: each entry's parameters are
// those of the declaration, and the two name the same functions in the
// same order.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "vornstbapi.h"

namespace {

#define VORNSTBAPI_FUNCTION(name, parameters, arguments) \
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

TEST(FunctionListTest, NamesEveryDeclaredFunctionInOrder)
{
    const std::vector<std::string> declared = Declared();
    ASSERT_FALSE(declared.empty()) << "no declaration read from " << VORNSTBAPI_HEADER;
    EXPECT_EQ(declared, Listed());
}

} // namespace
