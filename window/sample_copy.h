#pragma once
// Start from the sample: invmap writes into no folder the user did not choose, so its sample
// credits image is copied into one, and the start-up works there.

#include <filesystem>
#include <vector>

// The installed sample: invmap/credits3.bmp in the first of the data folders that holds one, or
// in share/invmap beside the program's folder (a prefix unpacked anywhere); empty where none.
std::filesystem::path installedSampleIn(const std::vector<std::filesystem::path>& dataFolders,
                                        const std::filesystem::path& programFolder);

// Where the copy goes in `folder`: its credits3.bmp. The front-end asks before replacing one.
std::filesystem::path sampleCopyIn(const std::filesystem::path& folder);

// Copies the sample `sample` to `copy`, which appears complete or not at all, an older file
// replaced in one step; nothing is written where `copy` is the sample itself. Throws FileError.
void copySample(const std::filesystem::path& sample, const std::filesystem::path& copy);
