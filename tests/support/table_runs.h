#pragma once
// Runs of the start-up's table steps over the asymmetric credits image, as the table tests
// compare them.

#include "startup.h"
#include "support.h"

#include <functional>
#include <memory>
#include <string>

namespace testing_support {

// A table state with the asymmetric credits image loaded, the rest still zero.
std::unique_ptr<TableState> loadedState();

// The three files as a run without faults writes them.
struct GoodRun {
    GoodRun();
    ScratchDir scratch;
    std::string map, odd, tex;
};
const GoodRun& goodRun();

// The text of the FileError that `step` throws; empty if it throws none.
std::string errorOf(const std::function<void()>& step);

} // namespace testing_support
