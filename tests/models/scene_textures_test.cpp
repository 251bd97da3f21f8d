// The TGA images a model's materials name: one file under many spellings is
// read once, and one import's images stay within their memory budget, with
// one line for each texture refused (ten at most, then one count).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "models/scene_preparation.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A 24-bit run-length TGA of side x side pixels in full runs of `value`.
Bytes rleTexture(int side, std::uint8_t value) {
    Bytes file(18, 0);
    file[2] = 10;
    file[12] = file[14] = static_cast<std::uint8_t>(side & 0xFF);
    file[13] = file[15] = static_cast<std::uint8_t>(side >> 8);
    file[16] = 24;
    for (long i = 0; i < static_cast<long>(side) * side / 128; ++i) file.insert(file.end(), {0xFF, value, 2, 3});
    return file;
}

class SceneTextures : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("qv_scene_textures_" + std::to_string(::getpid()));
        fs::create_directories(folder / "Common");
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& name, const Bytes& bytes) {
        const fs::path path = folder / "Common" / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    fs::path folder;
};

TEST_F(SceneTextures, OneFileUnderManySpellingsIsReadOnce) {
    write("a.tga", rleTexture(128, 9));
    fs::create_symlink(folder / "Common" / "a.tga", folder / "Common" / "link.tga");
    write("copy.tga", rleTexture(128, 9));  // the same bytes in another file
    const std::string base = folder.string();
    const std::vector<std::string> spellings{
        base + "/Common/a.tga",          base + "\\Common\\a.tga",    base + "/Common/./a.tga",
        base + "\\Common\\..\\Common\\a.tga", base + "/Common/link.tga", base + "//Common///a.tga",
    };
    SceneTextureList list;
    ::testing::internal::CaptureStdout();
    for (const std::string& name : spellings) loadTgaTexture(name, list);
    loadTgaTexture(base + "/Common/A.TGA", list);  // another name: no such file here
    loadTgaTexture(base + "/Common/a.tga", list);  // a name already read: skipped
    loadTgaTexture(base + "/Common/copy.tga", list);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    const std::size_t image = 128 * 128 * 3;
    ASSERT_EQ(list.records.size(), spellings.size() + 1);
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        SCOPED_TRACE(spellings[i]);
        EXPECT_EQ(list.records[i].texture, spellings[i]);
        EXPECT_EQ(list.records[i].width, 128);
        EXPECT_EQ(list.records[i].pixels, list.records[0].pixels) << "one image for one file";
    }
    ASSERT_NE(list.records[0].pixels, nullptr);
    EXPECT_EQ(list.records[0].pixels->size(), image);
    EXPECT_EQ((*list.records[0].pixels)[0], 9);
    EXPECT_NE(list.records.back().pixels, list.records[0].pixels) << "another file is read for itself";
    EXPECT_EQ(list.bytesKept, 2 * image);
}

TEST_F(SceneTextures, ImagesStayWithinTheBudgetAndRefusalsAreLinesThenACount) {
    // 2048 x 2048 x 3 = 12 MiB each: ten fit in the 128 MiB (120 MiB); the
    // eleventh finds 8 MiB left.
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) names.push_back(write("t" + std::to_string(i) + ".tga", rleTexture(2048, 1)));
    // Alone, 4096 x 4097 at 32 bits (the largest buffer: 64 MiB + 16 KiB)
    // passes what one texture may take.
    Bytes wide(18, 0);
    wide[2] = 10;
    wide[12] = 0x00, wide[13] = 0x10;  // 4096
    wide[14] = 0x01, wide[15] = 0x10;  // 4097
    wide[16] = 32;
    for (long i = 0; i < 4096L * 4097 / 128; ++i) wide.insert(wide.end(), {0xFF, 1, 2, 3, 4});
    const std::string large = write("large.tga", wide);

    SceneTextureList alone;
    ::testing::internal::CaptureStdout();
    loadTgaTexture(large, alone);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Texture " + large + " not read: 4096 x 4097 needs 65 MiB, more than the 64 MiB a texture may take\n");
    EXPECT_TRUE(alone.records.empty());

    SceneTextureList list;
    ::testing::internal::CaptureStdout();
    for (const std::string& name : names) loadTgaTexture(name, list);
    const std::string console = ::testing::internal::GetCapturedStdout();
    const std::size_t image = std::size_t{2048} * 2048 * 3;
    EXPECT_EQ(list.records.size(), 10u);
    EXPECT_EQ(list.bytesKept, 10 * image);
    EXPECT_LE(list.bytesKept, sceneTexturesBudgetBytes);
    std::string expected;
    for (int i = 10; i < 20; ++i)
        expected += "Texture " + names[static_cast<std::size_t>(i)] +
                    " not read: 2048 x 2048 needs 12 MiB, more than the 8 MiB left of the 128 MiB for a model's "
                    "textures\n";
    EXPECT_EQ(console, expected);
    EXPECT_EQ(list.refusalLines, 10);
    EXPECT_EQ(list.refusalsNotShown, 4);
}

}  // namespace
