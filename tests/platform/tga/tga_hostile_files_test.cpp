// Hostile TGA files on disk through both readers of the one TGA decoder: the
// window layer's picture loading (glfwLoadTexture2D, here without a context,
// so only the file's decoding runs) and the models' reader of the textures
// FBX materials name (loadTgaTexture). Each file is refused with at most one
// line naming it, at once, without the memory its header claims; the
// process's peak memory shows that nothing was decoded for any of them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "models/scene_preparation.h"
#include "platform/window/window.h"
#include "unopenable_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes header(int type, int width, int height, int depth) {
    Bytes h(18, 0);
    h[2] = static_cast<std::uint8_t>(type);
    h[12] = static_cast<std::uint8_t>(width & 0xFF);
    h[13] = static_cast<std::uint8_t>(width >> 8);
    h[14] = static_cast<std::uint8_t>(height & 0xFF);
    h[15] = static_cast<std::uint8_t>(height >> 8);
    h[16] = static_cast<std::uint8_t>(depth);
    return h;
}

// Full runs of 128 grey pixels: two bytes a packet, the densest a file gets.
Bytes greyRuns(int width, int height) {
    Bytes file = header(11, width, height, 8);
    const std::size_t packets = static_cast<std::size_t>(width) * height / 128;
    for (std::size_t i = 0; i < packets; ++i) file.insert(file.end(), {0xFF, 0x40});
    return file;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

long peakKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

enum class Kind { Bytes, DevZeroLink, Fifo, Sparse40GB };

struct Case {
    const char* name;
    Kind kind;
    Bytes bytes;              // the file (Kind::Bytes), or the start of the sparse file
    std::string pictureLine;  // after "Could not load picture <path>: "
    std::string textureLine;  // after "Texture <path> not read: "; empty: skipped without a line
};

std::vector<Case> cases() {
    return {
        {"DeclaredSizeLies", Kind::Bytes, header(2, 1000, 1000, 24) + Bytes(100, 7),
         "TGA file truncated inside its pixels", ""},
        {"RunLengthClaimingHuge", Kind::Bytes, greyRuns(8192, 8192),
         "TGA picture of 8192 x 8192 needs 192 MiB, more than the 64 MiB a picture may take",
         "8192 x 8192 needs 192 MiB, more than the 64 MiB a texture may take"},
        {"Truncated", Kind::Bytes, header(2, 2, 2, 24) + Bytes(11, 1), "TGA file truncated inside its pixels", ""},
        {"TruncatedHeader", Kind::Bytes, Bytes{0, 0, 2, 0, 0}, "file too short for a TGA header", ""},
        {"ZeroWidth", Kind::Bytes, header(2, 0, 4, 24) + Bytes(12, 1), "TGA picture has no pixels", ""},
        {"HugeHeaderOnATinyFile", Kind::Bytes, header(2, 16000, 16000, 32) + Bytes(4, 1),
         "TGA file truncated inside its pixels", ""},
        {"HugeRunLengthHeaderOnATinyFile", Kind::Bytes, header(10, 16000, 16000, 32) + Bytes{0xFF, 1, 2, 3, 4},
         "TGA file truncated inside its pixels", ""},
        {"LinkToDevZero", Kind::DevZeroLink, {}, "not a regular file", "not a regular file"},
        {"Fifo", Kind::Fifo, {}, "not a regular file", "not a regular file"},
        // A header that the file's 40 GB could hold: only the memory limits stop it.
        {"Sparse40GBWithAHeader", Kind::Sparse40GB, header(3, 16000, 16000, 8),
         "TGA picture of 16000 x 16000 needs 733 MiB, more than the 64 MiB a picture may take",
         "16000 x 16000 needs 733 MiB, more than the 64 MiB a texture may take"},
        {"Sparse40GBOfZeros", Kind::Sparse40GB, {}, "unsupported TGA image type (only 2, 3, 10 and 11 are read)", ""},
    };
}

class HostileTga : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("qv_tga_hostile_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string make(const Case& c) {
        const fs::path path = folder / (std::string(c.name) + ".tga");
        switch (c.kind) {
            case Kind::Bytes: {
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
                break;
            }
            case Kind::DevZeroLink:
                fs::create_symlink("/dev/zero", path);
                break;
            case Kind::Fifo:
                EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                break;
            case Kind::Sparse40GB: {
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
                out.close();
                fs::resize_file(path, std::uintmax_t{40} << 30);
                break;
            }
        }
        return path.string();
    }

    fs::path folder;
};

TEST_F(HostileTga, BothReadersRefuseWithOneLineAndWithoutTheClaimedMemory) {
    const long peakBefore = peakKib();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = make(c);

        ::testing::internal::CaptureStdout();
        EXPECT_EQ(glfw2::glfwLoadTexture2D(path.c_str(), 0), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Could not load picture " + path + ": " + c.pictureLine + "\n");

        SceneTextureList list;
        ::testing::internal::CaptureStdout();
        loadTgaTexture(path, list);
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(list.records.empty());
        EXPECT_EQ(list.bytesKept, 0u);
        EXPECT_EQ(console, c.textureLine.empty() ? "" : "Texture " + path + " not read: " + c.textureLine + "\n");
    }
    // The largest case claims 733 MiB; decoding any one of them would show.
    EXPECT_LT(peakKib() - peakBefore, 64 * 1024);
}

// A picture or texture that is there but cannot be opened is named with the
// system's cause; "not found" (a picture) or silence (a material's texture)
// is for a file that is not there.
TEST_F(HostileTga, AFileThatCannotBeOpenedIsNamedWithItsCause) {
    const std::string path = (folder / "sub" / "picture.tga").string();
    const Bytes picture = header(2, 2, 2, 24) + Bytes(12, 9);
    for (const UnopenableCase& c : unopenableCases()) {
        SCOPED_TRACE(c.name);
        restoreFolderOf(path);
        makeUnopenable(c, path, std::string(picture.begin(), picture.end()));
        const bool missing = c.kind == Unopenable::Missing;

        ::testing::internal::CaptureStdout();
        int loaded = 1;
        {
            UnopenableScope scope(c);
            loaded = glfw2::glfwLoadTexture2D(path.c_str(), 0);
        }
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Could not load picture " + path + ": " + (missing ? "file not found" : c.cause) + "\n");

        SceneTextureList list;
        ::testing::internal::CaptureStdout();
        {
            UnopenableScope scope(c);
            loadTgaTexture(path, list);
        }
        EXPECT_TRUE(list.records.empty());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  missing ? "" : "Texture " + path + " not read: " + c.cause + "\n");
    }
}

}  // namespace
