#pragma once
// invmap's command line: --help and --version, answered before the toolkit starts and so
// without a display, and the folder to work in, from what the toolkit leaves of the rest.

#include "startup.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

// What `invmap --help` and `invmap --version` print.
extern const char* const InvmapHelp;
extern const char* const InvmapVersion;

// --help or --version, or an abbreviation of one, before "--" and before any other long
// option (the first problem wins, as in invmap-tables): the text to print; otherwise null.
const char* informationAsked(int argc, char* argv[]);

// Where the start-up works, as the command line gave it after the toolkit took its own options.
struct StartFolder {
    std::optional<std::filesystem::path> operand; // none: the working directory
    QString problem; // a command line invmap does not take: "unrecognized option '--x'"
};
StartFolder startFolderOf(const QStringList& arguments);

// The credits image the start-up reads and the folder it writes in. Throws the problem, or the
// FileError of an operand that names nothing there.
CreditsPlace placeToWorkIn(const StartFolder& start);
