/*
 * Turns the words of the window program's command line into an information text, a problem, or the
 * place to work in. answerInABox runs two parsers in turn, informationAskedIn for help and version
 * and then startFolderOf for a line that is not taken, and gives nothing where the window may
 * open. placeToWorkIn takes a parsed StartFolder and throws the problem it carries. The functions
 * keep no state between calls, so each one parses its arguments afresh.
 */
#include "command_line.h"

#include "menu_table.h"
#include "platform.h"
#include "version.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

// Scans from index 1, past the program's name, and lets the first word that begins with "--"
// decide: "--x --help" gives None, while "-x --help" still gives Help.
InformationAsked informationAskedIn(int argc, char* argv[]) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string_view word = argv[i];
        if (!word.starts_with("--"))
            continue; // an operand, or one of the toolkit's options
        const std::string_view name = word.substr(2);
        // Any prefix counts, so "--h" and "--he" both mean help. The name is never empty here,
        // since a bare "--" has ended the loop; an empty one would match as a prefix of "help".
        if (std::string_view("help").starts_with(name))
            return InformationAsked::Help;
        if (std::string_view("version").starts_with(name))
            return InformationAsked::Version;
        return InformationAsked::None; // another option is wrong, and the first problem wins
    }
    return InformationAsked::None;
}

std::string longOptionProblem(int argc, char* argv[]) {
    // A request for help or version silences a wrong option after it: "--help --x" gives an empty
    // text, while "--x --help" names '--x'.
    if (informationAskedIn(argc, argv) != InformationAsked::None)
        return {};
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::string_view(argv[i]).starts_with("--"))
            return std::string("unrecognized option '") + argv[i] + "'";
    return {};
}

StartFolder startFolderOf(const std::vector<std::string>& arguments) {
    StartFolder start;
    std::vector<std::string> operands;
    bool options = true;
    for (const std::string& argument : arguments) {
        // Only the first "--" is dropped; after it "-x", and a second "--", count as operands. A
        // lone "-" is an operand too.
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.starts_with('-') && argument.size() > 1) {
            start.problem = "unrecognized option '" + argument + "'";
            return start;
        } else {
            operands.push_back(argument);
        }
    }
    // For "a b c" the problem names 'b' alone, and the operand stays unset.
    if (operands.size() > 1)
        start.problem = "extra operand '" + operands[1] + "'";
    else if (!operands.empty())
        start.operand = platform::pathFromUtf8(operands.front());
    return start;
}

CreditsPlace placeToWorkIn(const StartFolder& start) {
    if (!start.problem.empty())
        throw std::runtime_error(start.problem);
    return start.operand ? creditsPlace(*start.operand, true) : CreditsPlace{};
}

std::string windowHelp(std::string_view toolkitOptions) {
    return "Usage: invmap [OPTION]... [DIR | FILE]\n"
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
           "      --version  output version information and exit\n" +
           std::string(toolkitOptions) +
           "\n"
           "invmap-tables writes the same tables, previews of the effect and the offsets of\n"
           "its frames, without a window.\n"
           "\n"
           "Report bugs to: " INVMAP_BUGS "\n"
           "invmap home page: <" INVMAP_HOME_PAGE ">\n";
}

std::optional<BoxedAnswer> answerInABox(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"invmap"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of `words`, so `words` must neither grow nor change while
    // argv is in use.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    // Counted before the closing null pointer is added, as main() has it: for "--help" alone argc
    // is 2 and argv ends up with three entries.
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    switch (informationAskedIn(argc, argv.data())) {
    case InformationAsked::Help:
        return BoxedAnswer{windowHelp("")};
    case InformationAsked::Version:
        return BoxedAnswer{"invmap " INVMAP_VERSION "\n" INVMAP_COPYRIGHT_AND_LICENCE};
    case InformationAsked::None:
        break;
    }
    const StartFolder start = startFolderOf(arguments);
    if (start.problem.empty())
        return std::nullopt;
    return BoxedAnswer{start.problem + "\nTry 'invmap --help' for more information.", true};
}
