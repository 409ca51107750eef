#pragma once
// Paths between the system and the toolkit, both ways.

#include <QString>
#include <filesystem>
#include <string>

// A file name from the toolkit (the command line, a file dialog) as the system's path.
std::filesystem::path localPath(const QString& name);
// A system's path as the toolkit shows and takes it: the way back from localPath.
QString qtPath(const std::filesystem::path& path);
// The window logic's UTF-8 text as the toolkit shows it.
inline QString qtText(const std::string& text) {
    return QString::fromStdString(text);
}
