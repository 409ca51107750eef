/*
 * Turns the words of a command line into an information request, a problem text or the place to
 * work in. The first two functions scan raw argv, while startFolderOf sorts its arguments into
 * options and operands. Problems travel as text until placeToWorkIn throws them.
 */
#include "command_line.h"

#include "platform.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

InformationAsked informationAskedIn(int argc, char* argv[]) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string_view word = argv[i];
        if (!word.starts_with("--"))
            continue; // an operand, or one of the toolkit's options
        const std::string_view name = word.substr(2);
        // The loop ends at a bare "--", so the name is not empty here, which would count as a
        // prefix of "help". "--ver" gives Version; "--helpx" is a prefix of neither.
        if (std::string_view("help").starts_with(name))
            return InformationAsked::Help;
        if (std::string_view("version").starts_with(name))
            return InformationAsked::Version;
        return InformationAsked::None; // another option is wrong, and the first problem wins
    }
    return InformationAsked::None;
}

std::string longOptionProblem(int argc, char* argv[]) {
    // "--help --x" is therefore no problem, while "--x --help" reports '--x'.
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
        // Only the first "--" is dropped; a later one is an operand, as is a lone "-".
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.starts_with('-') && argument.size() > 1) {
            start.problem = "unrecognized option '" + argument + "'";
            return start;
        } else {
            operands.push_back(argument);
        }
    }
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
