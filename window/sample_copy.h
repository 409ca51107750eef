#pragma once
// Start from the sample: invmap writes into no folder the user did not choose, so its sample
// credits image is copied into one, and the start-up works there.

#include <filesystem>

// Where the copy goes in `folder`: its credits3.bmp. The front-end asks before replacing one.
std::filesystem::path sampleCopyIn(const std::filesystem::path& folder);

// Copies the sample `sample` to `copy`, which appears complete or not at all, an older file
// replaced in one step; nothing is written where `copy` is the sample itself. Throws FileError.
void copySample(const std::filesystem::path& sample, const std::filesystem::path& copy);
