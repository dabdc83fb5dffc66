#include "pictures/file_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace melvanda {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh working directory with an empty data directory beside it.
class PictureLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("melvanda-pictures-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "work");
        fs::create_directories(root / "data");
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
    std::ostringstream log;
};

TEST_F(PictureLookup, WorkingDirectoryComesFirstThenDataDirectoryThenTheBuiltInCopy) {
    copy("interlaced.gif", root / "work/G-Klav.gif");
    copy("plain256.gif", root / "data/G-Klav.gif");
    FilePictureLoader loader({(root / "data").string()}, true, &log);

    auto picture = loader.load("G-Klav.gif");
    ASSERT_TRUE(picture);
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
    EXPECT_EQ(log.str(), "");
}

TEST_F(PictureLookup, AnUnreadableFileFallsThroughToTheNextPlace) {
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
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("\"G-Klav.gif\""), std::string::npos) << text;
    EXPECT_NE(text.find("the working directory (missing)"), std::string::npos) << text;
    EXPECT_NE(text.find((root / "data").string() + " (unreadable)"), std::string::npos) << text;
}

}  // namespace
}  // namespace melvanda
