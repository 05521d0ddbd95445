// SPDX-License-Identifier: MIT
// C++14: a variable template, taken in C++11 as an extension with a
// warning.
template <typename T>
constexpr T ZERO = T();

int Use()
{
    return ZERO<int>;
}
