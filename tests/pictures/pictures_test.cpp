/*
 * Tests the order in which FilePictureLoader searches for a picture and how it reports files it
 * cannot use. The PictureLookup fixture makes a temporary root with a work and a data directory
 * and moves the process into work, so the loader's working-directory lookup looks there. After
 * each test it restores the old directory and deletes the tree. Each test puts GIF copies or
 * non-picture entries under one name and builds a loader with the data directory. It then checks
 * which picture's width comes back and what the log stream received.
 */
#include "pictures/file_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

namespace melvanda {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh working directory with an empty data directory beside it.
class PictureLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random seed and the test name make the directory name differ between the fixture's
        // tests.
        root = fs::temp_directory_path() /
               ("melvanda-pictures-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "work");
        fs::create_directories(root / "data");
        // The old directory is kept so that TearDown can change back to it before remove_all, and
        // the process is not left inside the deleted tree.
        previous = fs::current_path();
        fs::current_path(root / "work");
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(root);
    }
    static void copy(const char* from, const fs::path& to) {
        fs::copy_file(fs::path(MELVANDA_TESTS_DIR) / "pictures/data" / from, to);
    }
    fs::path root, previous;
    // Collects whatever the loader logs. The tests expect either nothing or exactly one line.
    std::ostringstream log;
};

TEST_F(PictureLookup, WorkingDirectoryComesFirstThenDataDirectoryThenTheBuiltInCopy) {
    copy("interlaced.gif", root / "work/G-Klav.gif");
    copy("plain256.gif", root / "data/G-Klav.gif");
    // With true, the step further down returns a 368 x 226 picture once neither directory holds
    // the file. The test that passes false gets no picture when no file serves.
    FilePictureLoader loader({(root / "data").string()}, true, &log);

    auto picture = loader.load("G-Klav.gif");
    ASSERT_TRUE(picture);
    // 37 and 61 are the widths of the two test pictures, so the width shows which place served.
    EXPECT_EQ(picture->width, 37) << "the working directory's picture";

    fs::remove(root / "work/G-Klav.gif");
    picture = loader.load("G-Klav.gif");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 61) << "the data directory's picture";

    fs::remove(root / "data/G-Klav.gif");
    picture = loader.load("G-Klav.gif");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 368) << "the built-in clef";
    EXPECT_EQ(picture->height, 226);
    // Finding pictures without passing over any bad file logs nothing.
    EXPECT_EQ(log.str(), "");
}

TEST_F(PictureLookup, AnUnreadableFileFallsThroughToTheNextPlace) {
    // The file holds only a GIF signature, so it exists but cannot be decoded. The lookup must
    // move on to the data directory instead of stopping there.
    std::ofstream(root / "work/F-Klav.gif") << "GIF89a, but nothing after it";
    copy("plain256.gif", root / "data/F-Klav.gif");
    FilePictureLoader loader({(root / "data").string()}, true, &log);
    const auto picture = loader.load("F-Klav.gif");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 61);
}

TEST_F(PictureLookup, APictureFoundNowhereCostsOneLineNamingThePlacesTried) {
    std::ofstream(root / "data/G-Klav.gif") << "not a picture";
    FilePictureLoader loader({(root / "data").string()}, false, &log);
    EXPECT_FALSE(loader.load("G-Klav.gif"));
    const std::string text = log.str();
    // When every place fails, a single line names the picture, reports the working directory as
    // missing and the data directory's file as not a picture.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("\"G-Klav.gif\""), std::string::npos) << text;
    EXPECT_NE(text.find("the working directory (missing)"), std::string::npos) << text;
    EXPECT_NE(text.find((root / "data").string() + " (" + (root / "data/G-Klav.gif").string() +
                        " is not a picture)"),
              std::string::npos)
        << text;
}

// What stands under a picture's name in the working directory need not be a picture file: each
// of these is refused without blocking and without reading it whole, costs one line naming it,
// the reason and the place used instead, and the next place serves.
TEST_F(PictureLookup, AnythingButAFittingPictureFileIsRefusedInOneLineAndTheNextPlaceServes) {
    copy("plain256.gif", root / "data/G-Klav.gif");
    const fs::path here = root / "work/G-Klav.gif";
    // Each maker puts a different kind of entry under the working directory's name. A failed
    // ASSERT inside the lambda ends only the lambda, not the test.
    const auto makeFifo = [&] { ASSERT_EQ(mkfifo(here.c_str(), 0600), 0); };
    const auto linkZero = [&] { fs::create_symlink("/dev/zero", here); };
    const auto makeHuge = [&] {
        std::ofstream(here) << "GIF89a";
        // The file is one byte over MaxPictureFileBytes, so the size check refuses it before any
        // decoding. The expected reason shows the limit as 8 MiB.
        fs::resize_file(here, MaxPictureFileBytes + 1);  // sparse: costs no disk
    };
    const auto makeBroken = [&] { std::ofstream(here) << "GIF89a, but nothing after it"; };
    const auto makeDirectory = [&] { fs::create_directory(here); };
    // The third element is the start of the reason that follows the path. For the broken GIF only
    // "has " is fixed, because the rest comes from the decoder's error text.
    const std::vector<std::tuple<const char*, std::function<void()>, const char*>> cases{
        {"FIFO", makeFifo, "is not a regular file (a FIFO)"},
        {"link to /dev/zero", linkZero, "is not a regular file (a device)"},
        {"too large", makeHuge, "is too large (8 MiB; at most 8 MiB are read)"},
        {"broken GIF", makeBroken, "has "},
        {"directory", makeDirectory, "is not a regular file (a directory)"},
    };
    for (const auto& [what, make, reason] : cases) {
        make();
        // The log is cleared and a new loader is made for each case, so that case's single line is
        // counted alone.
        log.str("");
        FilePictureLoader loader({(root / "data").string()}, true, &log);
        const auto picture = loader.load("G-Klav.gif");
        ASSERT_TRUE(picture) << what;
        EXPECT_EQ(picture->width, 61) << what << ": the data directory's picture";
        const std::string text = log.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << what << ": " << text;
        // rfind at position 0 checks that the line begins with the prefix, the path and the
        // reason.
        EXPECT_EQ(text.rfind("melvanda: the picture file " + here.string() + " " + reason, 0), 0)
            << what << ": " << text;
        EXPECT_NE(text.find("; using " + (root / "data/G-Klav.gif").string() + " instead"),
                  std::string::npos)
            << what << ": " << text;
        loader.load("G-Klav.gif");  // a change of clef looks it up again, and says nothing new
        EXPECT_EQ(log.str(), text) << what;
        // Removing the entry lets the next case create its own under the same name. For the link,
        // fs::remove deletes the link itself, not /dev/zero.
        fs::remove(here);
    }
}

}  // namespace
}  // namespace melvanda
