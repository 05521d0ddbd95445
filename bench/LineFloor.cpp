#include "LineFloor.h"

#include <fcntl.h>
#include <unistd.h>

void LineFloor::Run(benchmark::State& state, const std::vector<std::string>& lines)
{
    if (lines.empty()) {
        state.SkipWithError("no lines to write");
        return;
    }
    const int devNull = open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        for (const std::string& line : lines) {
            benchmark::DoNotOptimize(write(devNull, line.data(), line.size()));
        }
    }
    close(devNull);
    state.counters["lines"] = static_cast<double>(lines.size());
}
