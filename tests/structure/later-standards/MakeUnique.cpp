// SPDX-License-Identifier: MIT
// C++14: std::make_unique.
#include <memory>

int Use()
{
    return *std::make_unique<int>(1);
}
