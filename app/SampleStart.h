#pragma once
// The credits image installed with invmap, and the folders the user chooses for work with it:
// invmap writes into no folder the user did not choose, so the sample is copied into one, and
// tables that cannot go beside their image go into one.

#include <filesystem>
#include <optional>

class QWidget;

// The installed sample, where the system keeps shared data or beside the program's own
// installation; empty where there is none.
std::filesystem::path installedSample();

// Asks for a folder (from the home folder) and copies the sample's credits3.bmp into it, asking
// before replacing one there. The copy, or nothing where the user cancelled. Throws FileError.
std::optional<std::filesystem::path> copySampleToChosenFolder(QWidget* parent);

// Asks for a folder for map, mapodd and tex, from the home folder; nothing where cancelled.
std::optional<std::filesystem::path> chooseTablesFolder(QWidget* parent);
