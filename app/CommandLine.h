#pragma once
// invmap's command line under Qt: --help and --version, answered before the toolkit starts and
// so without a display, and the folder to work in, from what the toolkit leaves of the rest.

#include "command_line.h"

#include <QStringList>
#include <string>

// What `invmap --help` and `invmap --version` print.
const std::string& invmapHelp(); // its key list from the menu's table

extern const char* const InvmapVersion;

// --help or --version, or an abbreviation of one, before "--" and before any other long
// option (the first problem wins, as in invmap-tables): the text to print; otherwise null.
const char* informationAsked(int argc, char* argv[]);

// Where the start-up works, from what the toolkit leaves of the command line.
StartFolder startFolderOf(const QStringList& arguments);
