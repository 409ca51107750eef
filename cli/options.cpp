/*
 * Turns the command line into a Command, or throws UsageError with the words to show the user.
 * Each option found by getopt_long has its value converted and range-checked on its own as it is
 * met. Rules between options wait until every word has been read, so the order on the command line
 * does not matter to them. No file is read or written here: names are judged by their form alone,
 * so a bad one is refused before any work starts.
 */
#include "options.h"

#include "compare.h"
#include "credits_template.h"
#include "frame.h"
#include "platform.h"
#include "target_palette.h"
#include "version.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <getopt.h>
#include <string_view>

// The limits and sizes here are typed out, while the checks below use constants such as
// MaxPreviewFrames, MaxPreviewScale and FrameWidth. Changing a constant leaves this text as it
// was, so the two must be edited together. The INVMAP_ names have to be string literals, since
// they are joined to their neighbours at compile time.
const char* const Help =
    "Usage: invmap-tables [OPTION]... [DIR | FILE]\n"
    "Write the lookup tables of invmap's texture effect without a window, and on\n"
    "request a preview of the effect or the table offsets of its frames.\n"
    "\n"
    "Reads credits3.bmp from DIR (default: the working directory), or the credits\n"
    "image FILE, a bitmap or a PNG of any name, and writes the effect's tables\n"
    "beside it: map (144 x 224 bytes), mapodd (144 x 112 bytes) and tex (128 x 256\n"
    "bytes).\n"
    "\n"
    "      --preview=FILE  then write the preview: FILE.gif, an animated GIF at 50\n"
    "                        frames a second, looping; FILE.png, the single frame C\n"
    "      --frames=N      frames in the GIF, 1 to 100000; by default the shortest\n"
    "                        loop from C that closes without a jump: the fewest\n"
    "                        frames, a multiple of 8 and at most 2000, whose last\n"
    "                        frame is no farther from the first than neighbouring\n"
    "                        frames are from each other (384 from 0)\n"
    "      --first=C       frame counter of the first frame, a 32-bit signed\n"
    "                        integer (default 0)\n"
    "      --scale=K       each pixel drawn as K x K, 1 to 8 (default 1)\n"
    "      --target-colours  draw the preview as the target does: each texel in the\n"
    "                        colour of its code, code 0 in magenta\n"
    "      --offsets=N     then print the offsets lines of N frames from C, 1 to\n"
    "                        100000, as invmap's Generate logs them; without DIR,\n"
    "                        FILE or --preview, print only them, reading and\n"
    "                        writing no file\n"
    "      --explain=X,Y   then print where pixel (X, Y) of the 160 x 65 frame comes\n"
    "                        from, a line for each of N frames from C (--frames,\n"
    "                        default 1): its two map cells and their bytes, its\n"
    "                        texel, that texel's colour and its code\n"
    "      --compare=SHOT  then find the frame of any counter in SHOT, a screenshot\n"
    "                        of the target, a bitmap or a PNG, at a zoom 1 to 8 and\n"
    "                        any place, each colour taken as the nearest target\n"
    "                        colour; print the counter nearest C that shows it,\n"
    "                        where, at what zoom and the first ten pixels that\n"
    "                        differ; with --frames, only of the N counters from C.\n"
    "                        A frame is found when at most a quarter of its pixels\n"
    "                        differ and no other reading fits about as well; else\n"
    "                        the best candidate is named. Exit status 0 when one\n"
    "                        matches exactly, 1 when it differs or none is found,\n"
    "                        2 for trouble\n"
    "      --diff=OUT.png  with --compare, write the frame found as the target draws\n"
    "                        it, at its zoom, code 0 in magenta, the pixels that\n"
    "                        differ in green\n"
    "      --palette=FILE  only write the five target colours as a palette for paint\n"
    "                        programs: FILE.gpl (GIMP, Krita, Inkscape, Aseprite),\n"
    "                        FILE.pal (JASC) or FILE.act (Photoshop)\n"
    "      --new=FILE      only write a credits image to draw in: 448 x 320,\n"
    "                        indexed, its colour table the five target colours, the\n"
    "                        64 texel blocks laid out; FILE.bmp or FILE.png, never\n"
    "                        over a file that is there\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Texels that are none of the five target colours code 0 in tex; they are named\n"
    "on standard error at their pixel, with the nearest target colour, as\n"
    "\"invmap-tables: note: 1 of the 64 texels is none of the five target colours and\n"
    "codes 0: (0,0) #AB0055, nearest #AA0055\", and the run still succeeds.\n"
    "\n"
    "Exit status is 0 on success, 1 if the work fails, 2 for a command line it does\n"
    "not take; with --compare, as cmp's: 0 for an exact match, 1 when the frame\n"
    "differs or none is found, 2 for any trouble.\n"
    "\n"
    "Report bugs to: " INVMAP_BUGS "\n"
    "invmap home page: <" INVMAP_HOME_PAGE ">\n";

// Like Help, a string that lasts as long as the program, so Command can carry a bare pointer to
// it.
const char* const Version =
    "invmap-tables (invmap) " INVMAP_VERSION "\n" INVMAP_COPYRIGHT_AND_LICENCE;

namespace {

// The whole text must be a number: from_chars skips no leading blanks and takes no plus sign, so "
// 5", "+5" and "8x" are all refused, the last because parsing stops at the x. A number too large
// for long long comes back as an error and gets the same message. Both bounds are inclusive, and
// the callers' narrowing casts rely on them to lose nothing.
long long number(std::string_view option, const char* text, long long low, long long high) {
    long long value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || *text == '\0' || value < low || value > high)
        throw UsageError(std::string(option) + " takes a whole number from " + std::to_string(low) +
                         " to " + std::to_string(high) + ", not \"" + text + '"');
    return value;
}

// Numbered from 1 because problemWith takes 0 to mean that no known option was matched. The values
// must also stay clear of '?' and ':', which getopt_long returns for errors; the last one here is
// 13, well below both.
enum Option {
    PreviewOption = 1,
    FramesOption,
    FirstOption,
    ScaleOption,
    OffsetsOption,
    ExplainOption,
    CompareOption,
    DiffOption,
    PaletteOption,
    NewOption,
    TargetColoursOption,
    HelpOption,
    VersionOption
};

// With a null flag, getopt_long returns the entry's last field. It also accepts any unambiguous
// beginning of a name, so --off=3 means --offsets=3, and a new entry can make a shortening
// ambiguous that worked before. The all-zero entry ends the table for getopt_long; loops over the
// array meet it too and must test the name first.
constexpr option LongOptions[] = {
    {"preview", required_argument, nullptr, PreviewOption},
    {"frames", required_argument, nullptr, FramesOption},
    {"first", required_argument, nullptr, FirstOption},
    {"scale", required_argument, nullptr, ScaleOption},
    {"offsets", required_argument, nullptr, OffsetsOption},
    {"explain", required_argument, nullptr, ExplainOption},
    {"compare", required_argument, nullptr, CompareOption},
    {"diff", required_argument, nullptr, DiffOption},
    {"palette", required_argument, nullptr, PaletteOption},
    {"new", required_argument, nullptr, NewOption},
    {"target-colours", no_argument, nullptr, TargetColoursOption},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

// "X,Y": a pixel of the frame.
Command::Pixel pixelOf(const char* text) {
    // Splits at the first comma. In "12,30,1" the second number stops at the next comma, short of
    // the end, so the text is refused.
    const char* comma = std::strchr(text, ',');
    // Starting at -1, outside the frame, lets a missing comma fall through to the range check
    // below and share its message.
    int x = -1, y = -1;
    if (comma) {
        const auto [xEnd, xError] = std::from_chars(text, comma, x);
        const char* end = comma + std::strlen(comma);
        const auto [yEnd, yError] = std::from_chars(comma + 1, end, y);
        // The reset is needed because from_chars stores what it has read even when other
        // characters follow: "12a,30" leaves 12 in x.
        if (xError != std::errc() || xEnd != comma || yError != std::errc() || yEnd != end)
            x = y = -1;
    }
    // Zero-based, so 159,64 is the last pixel taken. The message spells out the frame's size and
    // does not follow the constants.
    if (x < 0 || x >= FrameWidth || y < 0 || y >= FrameHeight)
        throw UsageError(std::string("--explain takes X,Y, a pixel of the 160 x 65 frame from "
                                     "0,0 to 159,64, not \"") +
                         text + '"');
    return {x, y};
}

// What an option other than --help and --version puts into the command.
void take(Command& command, int option, const char* value) {
    // An option given twice simply overwrites its earlier value, so the last one counts.
    switch (option) {
    case PreviewOption:
        command.preview = value;
        // Set together with the name so that the two agree. An unsuitable ending is not refused
        // yet; checkCombinations does that.
        command.kind = previewKindOf(platform::pathFromUtf8(value));
        break;
    case FramesOption:
        command.frames = static_cast<int>(number("--frames", value, 1, MaxPreviewFrames));
        break;
    case FirstOption:
        // The full 32-bit range is allowed, negative counters included.
        command.first = static_cast<std::int32_t>(number("--first", value, INT32_MIN, INT32_MAX));
        break;
    case ScaleOption:
        command.scale = static_cast<int>(number("--scale", value, 1, MaxPreviewScale));
        break;
    case OffsetsOption:
        command.offsets = static_cast<int>(number("--offsets", value, 1, MaxOffsetsLines));
        break;
    case ExplainOption:
        command.explain = pixelOf(value);
        break;
    case CompareOption:
        command.compare = value;
        break;
    case DiffOption:
        command.diff = value;
        break;
    case PaletteOption:
        command.palette = value;
        break;
    case NewOption:
        command.newImage = value;
        break;
    case TargetColoursOption:
        command.targetColours = true;
        break;
    }
}

// What getopt_long found wrong with `word`, in the GNU C library's words, written by the
// program itself so that they are the same on every system.
std::string problemWith(const std::string& word, int known) {
    // The option string names no short options, so a word such as -x is refused by its character,
    // which getopt_long leaves in known.
    if (!word.starts_with("--"))
        return std::string("invalid option -- '") + static_cast<char>(known) + '\'';
    // For a long option, known is its table value when the name was recognised but its argument
    // was wrong, and 0 when the name was unknown or ambiguous. The table then tells which error it
    // was: --scale as the last word lacks its argument, while --help=x has one too many. The
    // message gives the full name even if the user shortened it.
    for (const option& o : LongOptions)
        if (o.name && o.val == known && known != 0)
            return "option '--" + std::string(o.name) +
                   (o.has_arg == required_argument ? "' requires an argument"
                                                   : "' doesn't allow an argument");
    // Drops the dashes and any "=value": in "--f=3" the sign is at 3, so one character is kept.
    // Without a sign, find gives npos and the length runs to the end of the word.
    const std::string name = word.substr(2, word.find('=') - 2);
    std::string matches;
    for (const option& o : LongOptions)
        if (o.name && std::string_view(o.name).starts_with(name))
            matches += " '--" + std::string(o.name) + '\'';
    // Each match adds exactly one space, as no option name contains one, so counting spaces counts
    // matches. For --f they are --frames and --first, which makes two.
    if (std::count(matches.begin(), matches.end(), ' ') > 1)
        return "option '" + word + "' is ambiguous; possibilities:" + matches;
    return "unrecognized option '" + word + '\'';
}

// The options that go only with others, or alone, and the names they take.
void checkCombinations(const Command& command) {
    // Presence is tested, not value, so --first=0 counts as given. The first rule broken supplies
    // the message.
    if (command.scale && !command.preview)
        throw UsageError("--scale goes with --preview");
    if (command.frames && !command.preview && !command.explain && !command.compare)
        throw UsageError("--frames goes with --preview, --explain or --compare");
    if (command.first && !command.preview && !command.offsets && !command.explain &&
        !command.compare)
        throw UsageError("--first goes with --preview, --offsets, --explain or --compare");
    // Leaves out --scale, --frames, --target-colours and --diff, because each needs an option that
    // is listed. With --palette and --diff alone, for instance, the --diff rule further down still
    // refuses.
    const bool others = command.folder || command.preview || command.offsets || command.explain ||
                        command.compare || command.first;
    if (command.palette && (others || command.newImage))
        throw UsageError("--palette goes alone");
    if (command.newImage && others)
        throw UsageError("--new goes alone");
    if (command.newImage &&
        templateFormatOf(platform::pathFromUtf8(*command.newImage)) == TemplateFormat::None)
        throw UsageError("the credits image must end in .bmp or .png: \"" + *command.newImage +
                         '"');
    if (command.targetColours && !command.preview)
        throw UsageError("--target-colours goes with --preview");
    if (command.palette &&
        paletteFormatOf(platform::pathFromUtf8(*command.palette)) == PaletteFormat::None)
        throw UsageError("the palette file must end in .gpl, .pal or .act: \"" + *command.palette +
                         '"');
    if (command.diff && !command.compare)
        throw UsageError("--diff goes with --compare");
    if (command.diff && previewKindOf(platform::pathFromUtf8(*command.diff)) != PreviewKind::Png)
        throw UsageError("the difference file must end in .png: \"" + *command.diff + '"');
    // Only rules about the preview may follow; a check on anything else must stand above this
    // return.
    if (!command.preview)
        return;
    if (command.kind == PreviewKind::None)
        throw UsageError("the preview file must end in .gif or .png: \"" + *command.preview + '"');
    // With --explain or --compare, --frames has a meaning of its own, so it may then stand beside
    // a .png preview.
    if (command.kind == PreviewKind::Png && command.frames && !command.explain && !command.compare)
        throw UsageError("--frames goes with a .gif preview; a .png holds the frame --first");
}

} // namespace

// Needs the program's name in argv[0] and a null pointer after the last word. getopt_long keeps
// its place in global variables, so calls must not overlap, and by default it reorders argv to
// bring operands behind the options.
Command parseCommand(int argc, char* argv[]) {
    Command command;
    ::optind = 1;
    ::opterr = 0; // the problems are told in the program's own words
    // The leading colon makes a missing argument come back as ':' instead of '?'.
    for (int option; (option = ::getopt_long(argc, argv, ":", LongOptions, nullptr)) != -1;) {
        if (option == '?' || option == ':')
            throw UsageError(problemWith(argv[::optind - 1], ::optopt));
        // Returns at once: later words are not looked at and combinations not checked, though a
        // bad value before --help has already thrown.
        if (option == HelpOption || option == VersionOption) {
            command.print = option == HelpOption ? Help : Version;
            return command;
        }
        take(command, option, ::optarg);
    }
    // One operand is taken, folder or image file alike; stepping optind past it leaves any surplus
    // for the next test.
    if (::optind < argc)
        command.folder = argv[::optind++];
    if (::optind < argc)
        throw UsageError(std::string("extra operand '") + argv[::optind] + '\'');
    // Has to follow the operand, since --palette and --new refuse one.
    checkCombinations(command);
    return command;
}
