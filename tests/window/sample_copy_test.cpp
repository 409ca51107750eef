// Start from the sample: the copy in the chosen folder is the sample's bytes, replaces an older
// credits3.bmp whole, and nothing is written where the chosen folder is the sample's own.
#include "file_error.h"
#include "platform.h"
#include "sample_copy.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(SampleCopy, TheCopyIsTheSamplesBytes) {
    ScratchDir shared, mine;
    const std::string bytes = bitmapBytes(asymmetricCredits(448, 320)); // several read pieces
    writeBytes(shared / "credits3.bmp", bytes);
    writeBytes(mine / "credits3.bmp", std::string("an older image of the user's"));
    EXPECT_EQ(sampleCopyIn(mine.path()), mine / "credits3.bmp");
    copySample(shared / "credits3.bmp", sampleCopyIn(mine.path()));
    EXPECT_EQ(readBytes(mine / "credits3.bmp"), bytes);
    EXPECT_EQ(namesIn(mine.path()), std::vector<std::string>{"credits3.bmp"});
    EXPECT_EQ(readBytes(shared / "credits3.bmp"), bytes);
}

// The file stays the very file it was, by its identity: a copy written over it in the same tick
// of the file system's clock would leave its time as it was.
TEST(SampleCopy, IntoTheSamplesOwnFolderWritesNothing) {
    ScratchDir shared, other;
    writeBytes(shared / "credits3.bmp", std::string("the sample"));
    std::vector<std::filesystem::path> folders{shared.path(), shared / "."};
    std::error_code noLinks; // a link where the system makes one
    std::filesystem::create_directory_symlink(shared.path(), other / "link", noLinks);
    if (!noLinks)
        folders.push_back(other / "link");
    const platform::FileIdentity before = platform::identityOf(shared / "credits3.bmp");
    const auto written = std::filesystem::last_write_time(shared / "credits3.bmp");
    for (const std::filesystem::path& folder : folders) { // the folder by other names too
        SCOPED_TRACE(folder.string());
        copySample(shared / "credits3.bmp", sampleCopyIn(folder));
        EXPECT_EQ(namesIn(shared.path()), std::vector<std::string>{"credits3.bmp"});
        EXPECT_TRUE(platform::leadsTo(shared / "credits3.bmp", before)) << "written anew";
        EXPECT_EQ(std::filesystem::last_write_time(shared / "credits3.bmp"), written);
        EXPECT_EQ(readBytes(shared / "credits3.bmp"), "the sample");
    }
}

TEST(SampleCopy, AFailureLeavesNothing) {
    ScratchDir shared, mine;
    try {
        copySample(shared / "credits3.bmp", sampleCopyIn(mine.path()));
        ADD_FAILURE() << "copied";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "No such file or directory");
    }
    std::filesystem::create_directory(shared / "credits3.bmp");
    EXPECT_THROW(copySample(shared / "credits3.bmp", sampleCopyIn(mine.path())), FileError);
    EXPECT_TRUE(namesIn(mine.path()).empty());
}

// The sample is found in the first data folder that holds one, or else in share/invmap beside
// the program's folder, as a prefix unpacked anywhere has it.
TEST(SampleCopy, TheInstalledSampleIsFoundInTheDataFoldersOrBesideTheProgram) {
    ScratchDir prefix, data, other;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share" / "invmap");
    std::filesystem::create_directories(data / "invmap");
    std::filesystem::create_directories(other / "invmap" / "credits3.bmp"); // not a file
    const std::filesystem::path program = prefix / "bin";
    EXPECT_EQ(installedSampleIn({data.path()}, program), std::filesystem::path());
    writeBytes(prefix / "share" / "invmap" / "credits3.bmp", std::string("beside"));
    EXPECT_EQ(installedSampleIn({other.path(), data.path()}, program),
              prefix / "share" / "invmap" / "credits3.bmp");
    writeBytes(data / "invmap" / "credits3.bmp", std::string("in the data folder"));
    EXPECT_EQ(installedSampleIn({other.path(), data.path()}, program),
              data / "invmap" / "credits3.bmp");
    EXPECT_EQ(installedSampleIn({}, prefix / "lib"), prefix / "share" / "invmap" / "credits3.bmp");
    EXPECT_EQ(installedSampleIn({}, prefix.path()), std::filesystem::path());
}

// The sample beside the program in a folder of the user's is a zip the user unpacked: its folder
// takes the tables. Installed elsewhere, or apart from the program, its folder takes none.
TEST(SampleCopy, OnlyASampleUnpackedByTheUserTakesTables) {
    ScratchDir root;
    const std::filesystem::path home = root / "Users" / "me", zip = home / "Downloads" / "invmap",
                                programs = root / "Program Files" / "invmap",
                                data = home / ".local" / "share" / "invmap";
    const struct {
        std::filesystem::path sample, program, home;
        bool kept;
    } cases[] = {
        {zip / "credits3.bmp", zip, home, false},            // the zip unpacked by the user
        {zip / "credits3.bmp", zip / "." / "", home, false}, // its folder written otherwise
        {home / "credits3.bmp", home, home, false},          // unpacked into the home itself
        {programs / "credits3.bmp", programs, home, true},   // installed under Program Files
        {data / "credits3.bmp", home / "bin", home, true},   // a data folder, apart from it
        {zip / "credits3.bmp", zip / "bin", home, true},     // not beside the program
        {root / "Users" / "meet" / "credits3.bmp", root / "Users" / "meet", home, true},
        {zip / "credits3.bmp", zip, {}, true},  // no home known
        {zip / "credits3.bmp", {}, home, true}, // no program folder known
        {{}, zip, home, false},                 // no sample: nothing kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample.string() + " from " + c.program.string());
        EXPECT_EQ(sampleKeptFromTables(c.sample, c.program, c.home),
                  c.kept ? c.sample : std::filesystem::path());
    }
}

// The folder the copy is first offered in: the one the window works in where it is the user's,
// within the user's own folder and not the sample's; else Documents, else the home folder. So
// invmap started from the Start menu in its own folder under Program Files offers Documents.
TEST(SampleCopy, TheCopyIsOfferedInAFolderOfTheUsers) {
    ScratchDir root;
    const std::filesystem::path home = root / "Users" / "me", documents = home / "Documents",
                                art = home / "art", programs = root / "Program Files" / "invmap",
                                sample = programs / "credits3.bmp",
                                ownSample = home / ".local" / "share" / "invmap" / "credits3.bmp";
    const struct {
        std::filesystem::path working, home, documents, sample, offered;
    } cases[] = {
        {programs, home, documents, sample, documents}, // started from the Start menu
        {programs, home, {}, sample, home},             // no Documents known
        {art, home, documents, sample, art},            // a folder of the user's
        {home, home, documents, sample, home},          // the home folder itself
        {home / "art" / ".." / "art", home, documents, sample, home / "art" / ".." / "art"},
        {home / ".." / "you", home, documents, sample, documents},        // beside home, not in it
        {root / "Users" / "meet", home, documents, sample, documents},    // a longer name
        {root.path(), home, documents, sample, documents},                // above home
        {ownSample.parent_path(), home, documents, ownSample, documents}, // the sample's, in home
        {ownSample.parent_path() / ".", home, documents, ownSample, documents},
        {art, {}, documents, sample, documents}, // no home known: no folder is the user's
        {{}, home, documents, sample, documents},
        {art, home / "", documents, {}, art}, // no sample installed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.working.string());
        EXPECT_EQ(sampleFolderOffered(c.working, c.home, c.documents, c.sample), c.offered);
        EXPECT_EQ(isUsersFolder(c.working, c.home, c.sample), c.offered == c.working);
    }
}
