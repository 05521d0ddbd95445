// SPDX-License-Identifier: MIT
// C++14: a return type deduced from the body.
auto Answer()
{
    return 42;
}

int Use()
{
    return Answer();
}
