/*
 * Answers the command line's questions before the toolkit starts, and turns the arguments the
 * toolkit leaves into the folder to work in.
 */
#include "CommandLine.h"

#include "QtPaths.h"
#include "menu_table.h"
#include "version.h"

#include <string>
#include <vector>

const std::string& invmapHelp() {
    // Built on the first call and kept until the program exits, so the c_str() pointer that
    // informationAsked() hands out stays valid after it returns.
    static const std::string help =
        windowHelp("Qt's own options, such as -platform or -display, are taken as well.\n");
    return help;
}

const char* const InvmapVersion = "invmap " INVMAP_VERSION "\n" INVMAP_COPYRIGHT_AND_LICENCE;

const char* informationAsked(int argc, char* argv[]) {
    switch (informationAskedIn(argc, argv)) {
    case InformationAsked::Help:
        return invmapHelp().c_str();
    case InformationAsked::Version:
        return InvmapVersion;
    case InformationAsked::None:
        break;
    }
    return nullptr;
}

StartFolder startFolderOf(const QStringList& arguments) {
    std::vector<std::string> words;
    words.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments)
        words.push_back(localPath(argument).string());
    return ::startFolderOf(words);
}
