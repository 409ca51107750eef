#include "CommandLine.h"

#include "QtPaths.h"
#include "menu_table.h"
#include "version.h"

#include <string>
#include <vector>

const std::string& invmapHelp() {
    static const std::string help =
        "Usage: invmap [OPTION]... [DIR | FILE]\n"
        "Prepare the lookup tables of an inversion-map texture effect and preview its\n"
        "frames.\n"
        "\n"
        "Reads credits3.bmp from DIR (default: the working directory), or the credits\n"
        "image FILE, a bitmap or a PNG of any name, writes map, mapodd and tex beside\n"
        "it, and opens the window.\n"
        "\n"
        "In the window:\n" +
        helpKeyList() +
        "File > Start from the sample copies the installed sample credits3.bmp into a\n"
        "folder you choose and works there. Where the tables cannot be written beside\n"
        "the image, the window offers to choose a folder for them. With View > Reload\n"
        "on save (on by default) a credits image saved again is read by itself. The\n"
        "status bar shows the file, whether the tables were written, and the texels\n"
        "that are none of the five target colours and so code 0 in tex.\n"
        "\n"
        "      --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "Qt's own options, such as -platform or -display, are taken as well.\n"
        "\n"
        "invmap-tables writes the same tables, previews of the effect and the offsets of\n"
        "its frames, without a window.\n"
        "\n"
        "Report bugs to: " INVMAP_BUGS "\n"
        "invmap home page: <" INVMAP_HOME_PAGE ">\n";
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
