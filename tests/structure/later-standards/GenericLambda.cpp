// SPDX-License-Identifier: MIT
// C++14: a lambda with an auto parameter.
int Use()
{
    const auto same = [](auto value) { return value; };
    return same(1);
}
