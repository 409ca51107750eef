/*
 * Builds the table files from the asymmetric credits on goodRun's first call and keeps their bytes
 * as the reference for other runs.
 */
#include "table_runs.h"

namespace testing_support {

std::unique_ptr<TableState> loadedState() {
    auto state = std::make_unique<TableState>();
    state->credits = bitmapOf(asymmetricCredits());
    return state;
}

GoodRun::GoodRun() {
    auto state = loadedState();
    buildTables(*state, scratch.path());
    map = readBytes(scratch / "map");
    odd = readBytes(scratch / "mapodd");
    tex = readBytes(scratch / "tex");
}

const GoodRun& goodRun() {
    static const GoodRun run;
    return run;
}

std::string errorOf(const std::function<void()>& step) {
    // FileError alone is turned into text; other exceptions go on to the caller.
    try {
        step();
    } catch (const FileError& error) {
        return error.what();
    }
    return {};
}

} // namespace testing_support
