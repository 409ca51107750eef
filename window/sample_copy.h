#pragma once
// Start from the sample: invmap writes into no folder the user did not choose, so its sample
// credits image is copied into one, and the start-up works there.

#include <filesystem>
#include <vector>

// The installed sample: invmap/credits3.bmp in the first of the data folders that holds one, or
// in share/invmap beside the program's folder (a prefix unpacked anywhere); empty where none.
std::filesystem::path installedSampleIn(const std::vector<std::filesystem::path>& dataFolders,
                                        const std::filesystem::path& programFolder);

// Whether `folder` is the user's to work in: within `home`, the user's own folder (on Windows
// the profile, which holds Documents), and not the folder of the installed sample `sample`, which
// is invmap's (on Windows under Program Files, on Linux under /usr/share). Compared as absolute
// paths, `.` and `..` resolved; an empty `home` holds nothing.
bool isUsersFolder(const std::filesystem::path& folder, const std::filesystem::path& home,
                   const std::filesystem::path& sample);

// The sample whose folder takes no tables, for the start-up: `sample`, installed where the user
// does not write (under Program Files, /usr/share, a data folder); empty where it lies beside the
// program in `programFolder` within `home`, a zip the user unpacked into a folder of their own,
// where invmap works as invmap-tables does.
std::filesystem::path sampleKeptFromTables(const std::filesystem::path& sample,
                                           const std::filesystem::path& programFolder,
                                           const std::filesystem::path& home);

// The folder Start from the sample... first offers for the copy: `working`, the folder the
// window works in, where it is the user's; else `documents`, the user's documents folder
// (Windows' Documents), where the system names one; else `home`.
std::filesystem::path sampleFolderOffered(const std::filesystem::path& working,
                                          const std::filesystem::path& home,
                                          const std::filesystem::path& documents,
                                          const std::filesystem::path& sample);

// Where the copy goes in `folder`: its credits3.bmp. The front-end asks before replacing one.
std::filesystem::path sampleCopyIn(const std::filesystem::path& folder);

// Copies the sample `sample` to `copy`, which appears complete or not at all, an older file
// replaced in one step; nothing is written where `copy` is the sample itself. Throws FileError.
void copySample(const std::filesystem::path& sample, const std::filesystem::path& copy);
