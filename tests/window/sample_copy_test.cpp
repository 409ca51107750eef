// Start from the sample: the copy in the chosen folder is the sample's bytes, replaces an older
// credits3.bmp whole, and nothing is written where the chosen folder is the sample's own.
#include "file_error.h"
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

TEST(SampleCopy, IntoTheSamplesOwnFolderWritesNothing) {
    ScratchDir shared;
    writeBytes(shared / "credits3.bmp", std::string("the sample"));
    const auto before = std::filesystem::last_write_time(shared / "credits3.bmp");
    copySample(shared / "credits3.bmp", sampleCopyIn(shared.path()));
    EXPECT_EQ(namesIn(shared.path()), std::vector<std::string>{"credits3.bmp"});
    EXPECT_EQ(std::filesystem::last_write_time(shared / "credits3.bmp"), before);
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
