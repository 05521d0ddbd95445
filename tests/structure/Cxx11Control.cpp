// SPDX-License-Identifier: MIT
// What C++11 has and the plug-in uses: built with the plug-in's settings,
// it must compile, so that the probes beside it fail for their construct
// and not for the way they are built.
#include <memory>

namespace {

auto Twice(int value) -> int
{
    return [](int inner) { return inner * 2; }(value);
}

} // namespace

int Use()
{
    const std::unique_ptr<int> value(new int(21));
    return Twice(*value);
}
