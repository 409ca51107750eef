#pragma once
// The window program's command line, by GNU's conventions as invmap-tables reads its own:
// --help and --version (or an abbreviation of one) before "--" and before any other long
// option, answered before a window is made; then at most one DIR or FILE operand, the place the
// start-up works in. The first problem wins. Each front-end takes its toolkit's own options
// first and gives this what is left.

#include "startup.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class InformationAsked { None, Help, Version };
InformationAsked informationAskedIn(int argc, char* argv[]);
// The first long option before "--" that is neither of those, told before the toolkit starts,
// since no toolkit's option begins with "--": "unrecognized option '--x'"; empty where none.
std::string longOptionProblem(int argc, char* argv[]);

// What invmap.exe, a program without a terminal, says of its command line in a box before its
// window is made: the help or the version text, or a command line it does not take, the problem
// alone with where to look (`problem` true). None where the window opens. `arguments` are
// UTF-8, the program's name left out.
// The window program's --help: its options, the window's keys from the menu's table, and
// `toolkitOptions`, the line a front-end adds for its toolkit's own options (empty: none).
std::string windowHelp(std::string_view toolkitOptions);

struct BoxedAnswer {
    std::string text;
    bool problem = false;
};
std::optional<BoxedAnswer> answerInABox(const std::vector<std::string>& arguments);

// Where the start-up works, as the command line gave it.
struct StartFolder {
    std::optional<std::filesystem::path> operand; // none: the working directory
    std::string problem; // a command line invmap does not take: "unrecognized option '--x'"
};
// `arguments` as the system gives them: on Windows UTF-8, elsewhere the bytes as they are.
StartFolder startFolderOf(const std::vector<std::string>& arguments);

// The credits image the start-up reads and the folder it writes in: an image not saved yet
// works in its folder, which must be there. Throws the problem, or the FileError of an operand
// that names nothing that can be.
CreditsPlace placeToWorkIn(const StartFolder& start);
