// The comparison's side in a Web Worker: the page's tables and the screenshot's bytes come in,
// the search runs here as the windows run it on a thread of their own, its progress and its
// outcome go back to the page, which the search never holds up.

#include "compare_match.h"
#include "compare_request.h"
#include "file_error.h"
#include "page_files.h"
#include "platform.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <emscripten/emscripten.h>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// What the search tells the page, each a message posted from the worker (compare_worker.js).
EM_JS(void, jsPostProgress, (int permille), { postMessage({progress : permille}); });
EM_JS(void, jsPostOutcome, (const char* told, const std::uint8_t* match, std::size_t size),
      { postMessage({told : UTF8ToString(told), match : HEAPU8.slice(match, match + size)}); });
EM_JS(void, jsPostFailure, (const char* reason),
      { postMessage({failure : UTF8ToString(reason)}); });

namespace {

// Where the screenshot lies in the worker's memory, alone in its folder under its own name.
constexpr const char* ShotFolder = "/screenshot";

std::filesystem::path layScreenshot(const std::string& name, const std::uint8_t* bytes,
                                    std::size_t size) {
    std::filesystem::remove_all(ShotFolder);
    std::filesystem::create_directory(ShotFolder);
    const std::filesystem::path file =
        std::filesystem::path(ShotFolder) / platform::pathFromUtf8(name).filename();
    layBytes(file, bytes, size, file.filename());
    // Named by its own name alone, as the browser handed it over: the worker's folder is no
    // folder of the user's.
    std::filesystem::current_path(ShotFolder);
    return file.filename();
}

void compare(const std::uint8_t* tables, const char* name, const std::uint8_t* shot,
             std::size_t size, std::int32_t first, double frames) {
    GeneratorState state;
    std::memcpy(&state.frameTables, tables, sizeof state.frameTables);
    std::memcpy(&state.tables.codes, tables + sizeof state.frameTables, sizeof state.tables.codes);
    const CompareRange range{first, static_cast<std::int64_t>(frames)};
    const CompareTask task(state, {layScreenshot(name, shot, size), range});
    int told = -1;
    const CompareOutcome outcome = task.run({[&told](int permille) {
        if (permille != told) // the page needs a message only where its text changes
            jsPostProgress(told = permille);
    }});
    const std::vector<std::uint8_t> match = outcome.comparison.found()
                                                ? matchBytes(*outcome.comparison.best)
                                                : std::vector<std::uint8_t>{};
    jsPostOutcome(outcome.told.c_str(), match.data(), match.size());
}

} // namespace

extern "C" {

// The page's frame tables and colour codes, one after the other, `size` bytes at `tables`
// (null: no memory for them); the screenshot `name` (UTF-8), `size` bytes at `shot`; the
// counters searched as CompareRange has them.
EMSCRIPTEN_KEEPALIVE void invmapCompare(const std::uint8_t* tables, std::size_t tablesSize,
                                        const char* name, const std::uint8_t* shot,
                                        std::size_t size, std::int32_t first, double frames) {
    guardedStep(
        [&] {
            const char* named = name ? name : "";
            if (!tables) // the worker found no memory for them
                throw FileError::fromErrno(platform::pathFromUtf8(named).filename(), ENOMEM);
            if (tablesSize != sizeof(FrameTables) + sizeof(ColourCodes))
                throw std::invalid_argument("The page's tables are not the comparison's");
            compare(tables, named, shot, size, first, frames);
        },
        [](const std::exception& error) { jsPostFailure(failureText(error).c_str()); });
}

} // extern "C"
