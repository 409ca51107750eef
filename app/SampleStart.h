#pragma once
// The credits image installed with invmap, as Qt finds the system's shared data.

#include <filesystem>

// The installed sample, where the system keeps shared data or beside the program's own
// installation; empty where there is none.
std::filesystem::path installedSample();
