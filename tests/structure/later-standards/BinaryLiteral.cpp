// SPDX-License-Identifier: MIT
// C++14: a binary literal, which g++ and clang++ take in C++11 as an
// extension with a warning.
int Use()
{
    return 0b101;
}
