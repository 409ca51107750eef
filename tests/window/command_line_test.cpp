// The window program's command line as every front-end reads it: --help and --version first,
// then options it does not take, "--", and at most one operand.
#include "command_line.h"
#include "file_error.h"
#include "menu_table.h"
#include "support.h"

#include <gtest/gtest.h>
#include <vector>

using namespace testing_support;

namespace {

// `words` after the program's name, as main() gets them; valid while `words` lives.
std::vector<char*> argvOf(std::vector<std::string>& words) {
    // The literal is cast because argv holds plain char pointers; writing through this first entry
    // would be undefined behaviour.
    std::vector<char*> argv{const_cast<char*>("invmap")};
    // Taken by reference so that each pointer leads into the caller's string; a copy would be gone
    // at the end of its turn and leave the pointer dangling.
    for (std::string& word : words)
        argv.push_back(word.data());
    // The closing null counts in size(), so callers pass size() - 1 as the argument count: for the
    // one word "--help" the vector holds three entries and the count is 2.
    argv.push_back(nullptr);
    return argv;
}

} // namespace

// The first long option decides: "--version --bogus" asks for the version, "--bogus --help" for
// nothing. Single-dash words and operands before it are passed over, and "--" ends the search.
TEST(WindowCommandLine, HelpAndVersionBeforeAnyOtherProblem) {
    const struct {
        std::vector<std::string> words;
        InformationAsked asked;
    } cases[] = {
        {{"--help"}, InformationAsked::Help},
        {{"--h"}, InformationAsked::Help},
        {{"--v"}, InformationAsked::Version},
        {{"-platform", "offscreen", "art", "--version"}, InformationAsked::Version},
        {{"--version", "--bogus"}, InformationAsked::Version},
        {{"--bogus", "--help"}, InformationAsked::None},
        {{"--help=x"}, InformationAsked::None},
        {{"--", "--help"}, InformationAsked::None},
        {{"art"}, InformationAsked::None},
    };
    // A copy, as argvOf needs strings it may point into as non-const; it has to outlive argv,
    // which borrows from it.
    for (auto k : cases) {
        std::vector<char*> argv = argvOf(k.words);
        EXPECT_EQ(informationAskedIn(static_cast<int>(argv.size()) - 1, argv.data()), k.asked)
            << k.words.front();
    }
}

// An empty text means no problem. Single-dash words pass here, whereas startFolderOf, which gets
// what is left for the operand, refuses them.
TEST(WindowCommandLine, AWrongLongOptionIsToldBeforeAnyToolkit) {
    const struct {
        std::vector<std::string> words;
        const char* problem;
    } cases[] = {
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"-platform", "offscreen", "art", "--fast"}, "unrecognized option '--fast'"},
        {{"--help=x"}, "unrecognized option '--help=x'"},
        {{"--help", "--frobnicate"}, ""}, // the help is printed
        {{"--", "--frobnicate"}, ""},     // an operand
        {{"-platform", "offscreen"}, ""}, // the toolkit's
    };
    for (auto k : cases) {
        std::vector<char*> argv = argvOf(k.words);
        EXPECT_EQ(longOptionProblem(static_cast<int>(argv.size()) - 1, argv.data()), k.problem)
            << k.words.front();
    }
}

// "--" is dropped and does not start a new count, so "a -- b" still has "b" as one operand too
// many. With a problem no operand is given, not even the "a" that came first.
TEST(WindowCommandLine, OneOperandAfterTheOptions) {
    const struct {
        std::vector<std::string> words;
        const char* operand; // null: none
        const char* problem;
    } cases[] = {
        {{}, nullptr, ""},
        {{"art.png"}, "art.png", ""},
        {{"--", "-art"}, "-art", ""},
        {{"-"}, "-", ""},
        {{"--", "--help"}, "--help", ""},
        {{"--frobnicate"}, nullptr, "unrecognized option '--frobnicate'"},
        {{"-x", "art"}, nullptr, "unrecognized option '-x'"},
        {{"a", "b"}, nullptr, "extra operand 'b'"},
        {{"a", "--", "b"}, nullptr, "extra operand 'b'"},
    };
    for (const auto& k : cases) {
        const StartFolder start = startFolderOf(k.words);
        EXPECT_EQ(start.problem, k.problem);
        // Presence is compared first and the value only where both exist, so a mismatch fails the
        // test without reading an empty optional.
        EXPECT_EQ(start.operand.has_value(), k.operand != nullptr);
        if (k.operand && start.operand) {
            EXPECT_EQ(*start.operand, k.operand);
        }
    }
}

TEST(WindowCommandLine, ThePlaceToWorkIn) {
    ScratchDir dir;
    // Three letters are enough, since choosing the place does not decode the image.
    writeBytes(dir / "art.png", std::string("png"));
    const CreditsPlace image = placeToWorkIn({dir / "art.png", {}});
    EXPECT_EQ(image.image, dir / "art.png");
    EXPECT_EQ(image.folder, dir.path());
    const CreditsPlace folder = placeToWorkIn({dir.path(), {}});
    EXPECT_EQ(folder.image, dir / "credits3.bmp");
    // Without an operand the name stays relative, and so refers to the current directory.
    EXPECT_EQ(placeToWorkIn({}).image, "credits3.bmp");
    // An image not saved yet is the image, in its folder; a folder that is not there is not.
    const CreditsPlace toCome = placeToWorkIn({dir / "texture.bmp", {}});
    EXPECT_EQ(toCome.image, dir / "texture.bmp");
    EXPECT_EQ(toCome.folder, dir.path());
    EXPECT_THROW(placeToWorkIn({dir / "gone" / "texture.bmp", {}}), FileError);
    // The empty last part leaves a trailing separator, which marks "gone" as a folder; without it
    // the path would look like an image still to be saved in dir.
    EXPECT_THROW(placeToWorkIn({dir / "gone" / "", {}}), FileError);
    // Caught by hand because the message matters too: the problem found in the command line must
    // arrive unchanged as the exception's text.
    try {
        placeToWorkIn({std::nullopt, "extra operand 'b'"});
        ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "extra operand 'b'");
    }
}

// A window program without a terminal answers in a box: --help and --version with their texts,
// a command line it does not take with the problem alone; the window opens otherwise.
TEST(WindowCommandLine, TheWindowsProgramAnswersInABox) {
    using Words = std::vector<std::string>;
    const std::optional<BoxedAnswer> help = answerInABox(Words{"--help"});
    // Asserted, not just expected, because the lines below dereference the optional.
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->problem);
    EXPECT_TRUE(help->text.starts_with("Usage: invmap [OPTION]... [DIR | FILE]\n"));
    EXPECT_NE(help->text.find(helpKeyList()), std::string::npos) << "the window's keys";
    EXPECT_EQ(help->text.find("Qt"), std::string::npos) << "no toolkit's options on Windows";
    for (const char* asked : {"--version", "--vers"}) {
        const std::optional<BoxedAnswer> version = answerInABox(Words{asked});
        ASSERT_TRUE(version) << asked;
        EXPECT_TRUE(version->text.starts_with("invmap ")) << asked;
        EXPECT_FALSE(version->problem);
    }
    const struct {
        Words arguments;
        const char* problem;
    } problems[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus", "--help"}, "unrecognized option '--bogus'"}, // the first problem wins
        {{"a", "b"}, "extra operand 'b'"},
    };
    for (const auto& p : problems) {
        const std::optional<BoxedAnswer> answer = answerInABox(p.arguments);
        ASSERT_TRUE(answer) << p.problem;
        EXPECT_TRUE(answer->problem);
        EXPECT_EQ(answer->text,
                  std::string(p.problem) + "\nTry 'invmap --help' for more information.");
    }
    // An empty optional is the sign to open the window; no words at all, one operand, and an
    // operand after "--" each lead there.
    EXPECT_FALSE(answerInABox({}));
    EXPECT_FALSE(answerInABox(Words{"credits3.bmp"}));
    EXPECT_FALSE(answerInABox(Words{"--", "--help"})) << "an operand named --help";
}
