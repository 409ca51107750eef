#pragma once
// What the page's modules share with the browser: a file the browser handed over laid into the
// module's memory, and the guard that keeps every exception inside the module.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

// `size` bytes at `bytes` (null: the browser found no memory for them) written as `file`; what
// goes wrong is told of `shown`, the name the user knows the file by.
void layBytes(const std::filesystem::path& file, const std::uint8_t* bytes, std::size_t size,
              const std::filesystem::path& shown);

// What went wrong in the system's words: no memory told as the system tells it.
std::string failureText(const std::exception& error);

// No exception crosses into the browser's loop: `step` run, and what it throws handed to `tell`;
// then `step`'s result is its type's default.
template <typename Step, typename Tell> auto guardedStep(Step step, Tell tell) -> decltype(step()) {
    try {
        return step();
    } catch (const std::exception& error) {
        tell(error);
    } catch (...) {
        tell(std::runtime_error("Unknown error"));
    }
    return decltype(step())();
}
