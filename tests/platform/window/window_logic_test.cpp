// The window layer's pure logic: key codes, the wheel position, the
// termination gate and the TGA decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "allocation_watch.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

using glfw2::detail::Picture;

namespace {

// ---- Key codes -----------------------------------------------------------

struct KeyCase {
    const char* name;
    int glfw3Key;  // GLFW 3.3 numbering
    int key2;      // the game's (2.x) numbering
};

// GLFW 3's codes are written as numbers here: this test must not see glfw3.h.
const KeyCase kKeyCases[] = {
    {"Escape", 256, GLFW_KEY_ESC},
    {"Enter", 257, GLFW_KEY_ENTER},
    {"KeypadEnter", 335, GLFW_KEY_KP_ENTER},
    {"Tab", 258, GLFW_KEY_TAB},
    {"Backspace", 259, GLFW_KEY_BACKSPACE},
    {"F1", 290, GLFW_KEY_F1},
    {"F2", 291, GLFW_KEY_F2},
    {"F3", 292, GLFW_KEY_F3},
    {"F4", 293, GLFW_KEY_F4},
    {"F5", 294, GLFW_KEY_F5},
    {"Up", 265, GLFW_KEY_UP},
    {"Down", 264, GLFW_KEY_DOWN},
    {"Left", 263, GLFW_KEY_LEFT},
    {"Right", 262, GLFW_KEY_RIGHT},
    {"Space", 32, GLFW_KEY_SPACE},
    {"A", 65, 'A'},
    {"D", 68, 'D'},
    {"M", 77, 'M'},
    {"R", 82, 'R'},
    {"S", 83, 'S'},
    {"W", 87, 'W'},
    {"Z", 90, 'Z'},
    {"Digit1", 49, '1'},
    {"Digit3", 51, '3'},
};

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, MapsBothWays) {
    const KeyCase& key = GetParam();
    EXPECT_EQ(glfw2::detail::keyFromGlfw3(key.glfw3Key), key.key2);
    EXPECT_EQ(glfw2::detail::keyToGlfw3(key.key2), key.glfw3Key);
}

INSTANTIATE_TEST_SUITE_P(GameKeys, KeyTranslation, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyTranslationEdges, GlfwThreeCodesThatCollideWithOtherTwoXKeysAreNotTakenLiterally) {
    // GLFW 3's Backspace (259) is 2.x's F2; its Enter (257) is 2.x's Escape;
    // its F5 (294) is 2.x's Enter. Each must arrive as its own key.
    EXPECT_NE(glfw2::detail::keyFromGlfw3(259), GLFW_KEY_F2);
    EXPECT_NE(glfw2::detail::keyFromGlfw3(257), GLFW_KEY_ESC);
    EXPECT_NE(glfw2::detail::keyFromGlfw3(294), GLFW_KEY_ENTER);
    // And a poll of 2.x's Escape must not read GLFW 3's Enter.
    EXPECT_NE(glfw2::detail::keyToGlfw3(GLFW_KEY_ESC), 257);
}

TEST(KeyTranslationEdges, UnknownCodesGiveMinusOne) {
    EXPECT_EQ(glfw2::detail::keyFromGlfw3(-1), -1);    // GLFW_KEY_UNKNOWN
    EXPECT_EQ(glfw2::detail::keyFromGlfw3(1000), -1);  // beyond GLFW_KEY_LAST
    EXPECT_EQ(glfw2::detail::keyToGlfw3('a'), -1);     // 2.x keys are upper case
    EXPECT_EQ(glfw2::detail::keyToGlfw3(5000), -1);
}

TEST(KeyTranslationEdges, EverySpecialKeyRoundTrips) {
    // Every GLFW 3 key that has a 2.x code comes back to itself.
    for (int glfw3Key = 32; glfw3Key <= 348; ++glfw3Key) {
        const int key2 = glfw2::detail::keyFromGlfw3(glfw3Key);
        if (key2 < 0) continue;
        EXPECT_EQ(glfw2::detail::keyToGlfw3(key2), glfw3Key) << "GLFW 3 key " << glfw3Key;
    }
}

TEST(KeyActions, RepeatIsDropped) {
    EXPECT_EQ(glfw2::detail::actionFromGlfw3(0), GLFW_RELEASE);
    EXPECT_EQ(glfw2::detail::actionFromGlfw3(1), GLFW_PRESS);
    EXPECT_EQ(glfw2::detail::actionFromGlfw3(2), -1);  // GLFW_REPEAT
}

// ---- Wheel ---------------------------------------------------------------

// ---- Key latch (the sequences the game sees are tested over the layer) --------

TEST(KeyLatch, CodesOutOfRangePassThroughAndReadAsUp) {
    glfw2::detail::KeyLatch latch;
    EXPECT_EQ(latch.noteEvent(-1, 1), 1);  // GLFW 3's unknown key
    EXPECT_EQ(latch.noteEvent(-1, 0), 0);
    EXPECT_EQ(latch.noteEvent(glfw2::detail::KeyLatch::lastGlfw3Key + 1, 1), 1);
    latch.latch([](int) { return true; });
    EXPECT_FALSE(latch.down(-1));
    EXPECT_FALSE(latch.down(glfw2::detail::KeyLatch::lastGlfw3Key + 1));
    EXPECT_TRUE(latch.down(glfw2::detail::KeyLatch::lastGlfw3Key));  // GLFW 3's Menu key
    EXPECT_FALSE(latch.down(0)) << "codes without a 2.x key are never asked for";
    EXPECT_TRUE(latch.takeHeldBackReleases().empty());
}

TEST(KeyLatch, ClearDropsLatchedKeysAndHeldBackReleases) {
    glfw2::detail::KeyLatch latch;
    EXPECT_EQ(latch.noteEvent('W', 1), 1);
    EXPECT_EQ(latch.noteEvent('W', 0), -1);  // held back
    EXPECT_EQ(latch.noteEvent('W', 2), 2);   // a repeat changes nothing
    latch.latch([](int) { return false; });
    EXPECT_TRUE(latch.down('W'));
    latch.clear();
    EXPECT_FALSE(latch.down('W'));
    EXPECT_TRUE(latch.takeHeldBackReleases().empty());
}

TEST(WheelPosition, AccumulatesWholeNotches) {
    glfw2::detail::WheelPosition wheel;
    EXPECT_TRUE(wheel.addScroll(1.0));
    EXPECT_TRUE(wheel.addScroll(1.0));
    EXPECT_TRUE(wheel.addScroll(-3.0));
    EXPECT_EQ(wheel.position(), -1);
}

TEST(WheelPosition, KeepsPartialNotchesUntilTheyAddUp) {
    glfw2::detail::WheelPosition wheel;
    EXPECT_FALSE(wheel.addScroll(0.4));
    EXPECT_FALSE(wheel.addScroll(0.4));
    EXPECT_TRUE(wheel.addScroll(0.4));  // 1.2 notches
    EXPECT_EQ(wheel.position(), 1);
    EXPECT_FALSE(wheel.addScroll(-0.5));  // 0.2 - 0.5 = -0.3 kept
    EXPECT_EQ(wheel.position(), 1);
}

TEST(WheelPosition, SetDropsPartialNotchAndIgnoresNonFiniteOffsets) {
    glfw2::detail::WheelPosition wheel;
    wheel.addScroll(0.9);
    wheel.set(10);
    EXPECT_FALSE(wheel.addScroll(0.5));
    EXPECT_EQ(wheel.position(), 10);
    EXPECT_FALSE(wheel.addScroll(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(wheel.addScroll(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(wheel.addScroll(0.5));  // 0.5 + 0.5: the earlier half notch survived
    EXPECT_EQ(wheel.position(), 11);
}

// ---- Termination gate ----------------------------------------------------

TEST(TerminationGate, OutsideDispatchTerminatesAtOnce) {
    glfw2::detail::TerminationGate gate;
    EXPECT_TRUE(gate.request());
    EXPECT_TRUE(gate.requested());
}

TEST(TerminationGate, InsideNestedDispatchWaitsForTheOutermostToEnd) {
    glfw2::detail::TerminationGate gate;
    gate.enter();  // event polling
    gate.enter();  // the key callback
    EXPECT_FALSE(gate.request());
    EXPECT_FALSE(gate.leave());  // back in polling: still not safe
    EXPECT_TRUE(gate.leave());   // polling returned
}

TEST(TerminationGate, DispatchWithoutRequestNeverTerminatesAndClearResets) {
    glfw2::detail::TerminationGate gate;
    gate.enter();
    EXPECT_FALSE(gate.leave());
    EXPECT_FALSE(gate.leave());  // unbalanced leave stays harmless
    gate.request();
    gate.clear();
    EXPECT_FALSE(gate.requested());
}

// ---- TGA decoding ----------------------------------------------------------

std::vector<std::uint8_t> tgaHeader(int type, int width, int height, int bits, int descriptor, int idLength = 0) {
    return {static_cast<std::uint8_t>(idLength),
            0,
            static_cast<std::uint8_t>(type),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<std::uint8_t>(width & 0xFF),
            static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height & 0xFF),
            static_cast<std::uint8_t>(height >> 8),
            static_cast<std::uint8_t>(bits),
            static_cast<std::uint8_t>(descriptor)};
}

std::vector<std::uint8_t> join(std::vector<std::uint8_t> head, const std::vector<std::uint8_t>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// `count` copies of the bytes in `unit`, one after another.
std::vector<std::uint8_t> repeat(const std::vector<std::uint8_t>& unit, int count) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), unit.begin(), unit.end());
    return bytes;
}

struct TgaGoodCase {
    const char* name;
    std::vector<std::uint8_t> file;
    int width, height, channels;
    std::vector<std::uint8_t> pixels;  // bottom row first, RGB(A)
};

std::vector<TgaGoodCase> goodTgaCases() {
    return {
        // 2x2 BGR, bottom-left origin: file rows are already bottom first.
        {"TrueColor24BottomUp",
         join(tgaHeader(2, 2, 2, 24, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         2,
         2,
         3,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        // 1x2 BGRA, top-left origin (bit 5): rows are flipped, alpha kept.
        {"TrueColor32TopDown",
         join(tgaHeader(2, 1, 2, 32, 0x28), {10, 20, 30, 40, 50, 60, 70, 80}),
         1,
         2,
         4,
         {70, 60, 50, 80, 30, 20, 10, 40}},
        // 2x2 BGR, top-left origin: whole rows swap, columns stay.
        {"TrueColor24TopDown",
         join(tgaHeader(2, 2, 2, 24, 0x20), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         2,
         2,
         3,
         {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
        // 2x2 BGR, top-right origin (bits 5 and 4): rows and columns flipped.
        {"TrueColor24TopRight",
         join(tgaHeader(2, 2, 2, 24, 0x30), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         2,
         2,
         3,
         {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        // 2x1 grey widened to RGB; a 3-byte image id is skipped.
        {"Grey8WithImageId",
         join(tgaHeader(3, 2, 1, 8, 0, 3), {'i', 'd', '!', 100, 200}),
         2,
         1,
         3,
         {100, 100, 100, 200, 200, 200}},
        // 3x1 run-length BGR: one repeated packet of 2, one raw packet of 1.
        {"RunLength24",
         join(tgaHeader(10, 3, 1, 24, 0), {0x81, 1, 2, 3, 0x00, 7, 8, 9}),
         3,
         1,
         3,
         {3, 2, 1, 3, 2, 1, 9, 8, 7}},
        // 256x1 run-length BGRA in two full runs: 10 bytes, the least that
        // can hold 256 pixels of 4 bytes.
        {"RunLength32FullRuns", join(tgaHeader(10, 256, 1, 32, 0), {0xFF, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8}), 256, 1, 4,
         join(repeat({3, 2, 1, 4}, 128), repeat({7, 6, 5, 8}, 128))},
        // 4x1 run-length grey, right-to-left columns (bit 4).
        {"RunLengthGreyRightToLeft",
         join(tgaHeader(11, 4, 1, 8, 0x10), {0x01, 10, 20, 0x81, 30}),
         4,
         1,
         3,
         {30, 30, 30, 30, 30, 30, 20, 20, 20, 10, 10, 10}},
    };
}

TEST(TgaDecode, ReadsEverySupportedKind) {
    for (const TgaGoodCase& testCase : goodTgaCases()) {
        SCOPED_TRACE(testCase.name);
        Picture picture;
        std::string error;
        ASSERT_TRUE(glfw2::detail::decodeTga(testCase.file, picture, error)) << error;
        EXPECT_EQ(picture.width, testCase.width);
        EXPECT_EQ(picture.height, testCase.height);
        EXPECT_EQ(picture.channels, testCase.channels);
        EXPECT_EQ(picture.pixels, testCase.pixels);
    }
}

struct TgaBadCase {
    const char* name;
    std::vector<std::uint8_t> file;
};

std::vector<TgaBadCase> badTgaCases() {
    return {
        {"Empty", {}},
        {"ShortHeader", {0, 0, 2, 0, 0}},
        {"ColorMappedType", join(tgaHeader(1, 1, 1, 8, 0), {0})},
        {"SixteenBitTrueColor", join(tgaHeader(2, 1, 1, 16, 0), {0, 0})},
        {"TwentyFourBitGrey", join(tgaHeader(3, 1, 1, 24, 0), {0, 0, 0})},
        {"ZeroWidth", tgaHeader(2, 0, 4, 24, 0)},
        {"ImageIdPastEnd", tgaHeader(2, 1, 1, 24, 0, 200)},
        {"TruncatedPixels", join(tgaHeader(2, 2, 2, 24, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"HugeSizeTinyFile", join(tgaHeader(2, 65535, 65535, 32, 0), {1, 2, 3, 4})},
        {"HugeSizeTinyRunLengthFile", join(tgaHeader(10, 65535, 65535, 32, 0), {0xFF, 1, 2, 3, 4})},
        // Full runs of 5 bytes give 128 pixels each: 200000 bytes hold at most
        // 5120000 of the 8388608 pixels (32 MiB) this header claims.
        {"RunLengthTooShortForItsPixelDepth",
         join(tgaHeader(10, 4096, 2048, 32, 0), repeat({0xFF, 1, 2, 3, 4}, 40000))},
        {"RunPastPictureEnd", join(tgaHeader(10, 2, 1, 24, 0), {0x82, 1, 2, 3})},
        {"RawPacketPastFileEnd", join(tgaHeader(10, 3, 1, 24, 0), {0x02, 1, 2, 3, 4, 5, 6})},
        {"RunLengthStopsEarly", join(tgaHeader(11, 4, 1, 8, 0), {0x81, 9})},
    };
}

TEST(TgaDecode, RefusesBadFilesWithAReason) {
    for (const TgaBadCase& testCase : badTgaCases()) {
        SCOPED_TRACE(testCase.name);
        Picture picture;
        picture.width = 7;
        std::string error;
        startAllocationWatch();
        const bool decoded = glfw2::detail::decodeTga(testCase.file, picture, error);
        const std::size_t largest = stopAllocationWatch();
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(error.empty());
        // No bad file here may cost a buffer of the size its header claims.
        EXPECT_LT(largest, std::size_t{1} << 20);
        EXPECT_EQ(picture.width, 0);
        EXPECT_TRUE(picture.pixels.empty());
    }
}

TEST(TgaDecode, EveryTruncationOfAGoodFileFailsCleanly) {
    // Under the sanitizers this also proves no read leaves the buffer.
    for (const TgaGoodCase& testCase : goodTgaCases()) {
        for (std::size_t length = 0; length < testCase.file.size(); ++length) {
            const std::vector<std::uint8_t> cut(testCase.file.begin(), testCase.file.begin() + length);
            Picture picture;
            std::string error;
            EXPECT_FALSE(glfw2::detail::decodeTga(cut, picture, error)) << testCase.name << " cut at " << length;
        }
    }
}

TEST(TgaDecode, RefusesPicturesLargerThanTheLargestTextureBeforeAllocating) {
    // Grey run-length: one packet of two bytes states 128 pixels (384 bytes
    // decoded), so a small file may claim a huge picture.
    auto greyRuns = [](int width, int height) {
        const long long pixels = static_cast<long long>(width) * height;
        std::vector<std::uint8_t> file =
            join(tgaHeader(11, width, height, 8, 0), repeat({0xFF, 77}, static_cast<int>(pixels / 128)));
        if (pixels % 128 != 0) file.insert(file.end(), {static_cast<std::uint8_t>(0x80 | (pixels % 128 - 1)), 77});
        return file;
    };
    struct Case {
        const char* name;
        int width, height, largestSide;
        bool decoded;
    };
    const Case cases[] = {
        {"WidthAtTheLimit", 64, 2, 64, true},
        {"WidthOneOver", 65, 2, 64, false},
        {"HeightOneOver", 2, 65, 64, false},
        {"FormatLimitByDefault", 65535, 1, glfw2::detail::tgaLargestSide, true},
        // 4 MiB that state 16384 x 16384 (768 MiB decoded) for a context whose
        // largest texture is 8192.
        {"ForgedGreyRuns", 16384, 16384, 8192, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = greyRuns(c.width, c.height);
        Picture picture;
        std::string error;
        startAllocationWatch();
        const bool decoded = glfw2::detail::decodeTga(file, picture, error, c.largestSide);
        const std::size_t largest = stopAllocationWatch();
        EXPECT_EQ(decoded, c.decoded) << error;
        if (c.decoded) {
            EXPECT_EQ(picture.width, c.width);
            EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(c.width) * c.height * 3);
            continue;
        }
        EXPECT_EQ(error, "TGA picture of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                             " is larger than the largest texture (" + std::to_string(c.largestSide) + " a side)");
        EXPECT_LT(largest, std::size_t{1} << 16);
        EXPECT_TRUE(picture.pixels.empty());
    }
}

// ---- Loading pictures from files -------------------------------------------

TEST(LoadTexture2D, MissingFilePrintsOneLineAndFails) {
    ::testing::internal::CaptureStdout();
    const int result = glfw2::glfwLoadTexture2D("Common\\no_such_picture.tga", 0);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(output, "Could not load picture Common\\no_such_picture.tga: file not found\n");
}

TEST(LoadTexture2D, PictureThatMemoryCannotHoldPrintsOneLineAndFails) {
    // A good 512 x 512 grey picture (768 KiB decoded) on a machine where no
    // block above 256 KiB can be had.
    const std::string path = ::testing::TempDir() + "qv_window_test_grey.tga";
    const std::vector<std::uint8_t> bytes = join(tgaHeader(11, 512, 512, 8, 0), repeat({0xFF, 200}, 2048));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    ::testing::internal::CaptureStdout();
    failAllocationsAbove(std::size_t{256} << 10);
    const int result = glfw2::glfwLoadTexture2D(path.c_str(), 0);
    failAllocationsAbove(0);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(output, "Could not load picture " + path + ": not enough memory for it\n");
    std::remove(path.c_str());
}

TEST(LoadTexture2D, BadFileThroughGamePathPrintsOneLineAndFails) {
    // Game paths use backslashes; the file is found through the mapped path.
    const std::string directory = ::testing::TempDir() + "qv_window_test_pictures";
    std::filesystem::create_directories(directory);
    std::FILE* file = std::fopen((directory + "/bad.tga").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<std::uint8_t> bytes = tgaHeader(9, 4, 4, 8, 0);  // colour-mapped run-length
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    std::string gamePath = directory + "\\bad.tga";
    ::testing::internal::CaptureStdout();
    const int result = glfw2::glfwLoadTexture2D(gamePath.c_str(), 0);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(output,
              "Could not load picture " + gamePath + ": unsupported TGA image type (only 2, 3, 10 and 11 are read)\n");
}

}  // namespace
