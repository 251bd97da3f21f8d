// The one TGA decoder on bytes in memory: what a header may claim of the
// bytes a file has, run-length packets at the end of the picture and of the
// file, and the header read field by field.
#include "platform/tga/tga.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A read-only stream over exactly the bytes.
struct Memory {
    Bytes data;
    std::FILE* file;
    explicit Memory(Bytes bytes) : data(std::move(bytes)) {
        file = data.empty() ? std::tmpfile() : fmemopen(data.data(), data.size(), "rb");
    }
    ~Memory() { std::fclose(file); }
};

tga::Header header(int type, int width, int height, int depth) {
    tga::Header h;
    h.imageType = static_cast<std::uint8_t>(type);
    h.width = static_cast<std::uint16_t>(width);
    h.height = static_cast<std::uint16_t>(height);
    h.pixelDepth = static_cast<std::uint8_t>(depth);
    return h;
}

TEST(TgaPixelDataCanFit, RawNeedsEveryByteRunLengthAtMost128PixelsAPacket) {
    struct Case {
        const char* name;
        tga::Header header;
        std::uint64_t bytesLeft;
        bool fits;
    };
    const Case cases[] = {
        // Raw: width x height x depth / 8 bytes, exactly.
        {"Raw24Exact", header(2, 10, 10, 24), 300, true},
        {"Raw24OneShort", header(2, 10, 10, 24), 299, false},
        {"Raw32HugeOnTinyFile", header(2, 16000, 16000, 32), 4, false},
        {"Raw8ForgedOnASparse40GB", header(3, 16000, 16000, 8), 40ull << 30, true},
        // Grey run-length (b = 1): two bytes a full run; n bytes hold at most
        // 128 x (n / 2 + 1) pixels (the + 1: a last raw header cut short).
        {"GreyRunsExact", header(11, 256, 1, 8), 2, true},
        {"GreyRunsOnePixelOver", header(11, 257, 1, 8), 2, false},
        {"GreyRunsFourMiB", header(11, 16384, 16384, 8), 4u << 20, true},
        {"GreyRunsFourMiBWanting", header(11, 16384, 16384, 8), (4u << 20) - 2 * 128, false},
        // True colour 32-bit run-length (b = 4): five bytes a full run.
        {"Rle32TenBytes", header(10, 384, 1, 32), 10, true},
        {"Rle32TenBytesOver", header(10, 385, 1, 32), 10, false},
        {"Rle32ForgedHuge", header(10, 65535, 65535, 32), 5, false},
        {"NoDepth", header(2, 1, 1, 0), 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tga::pixelDataCanFit(c.header, c.bytesLeft), c.fits);
    }
}

// The bound never refuses a file that decodes: the densest files of each
// depth, full runs only, fit and decode.
TEST(TgaPixelDataCanFit, DensestRunLengthFilesFitAndDecode) {
    for (int depth : {8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        const std::size_t b = depth / 8;
        Bytes runs;
        for (int packet = 0; packet < 3; ++packet) {
            runs.push_back(0xFF);
            for (std::size_t i = 0; i < b; ++i) runs.push_back(static_cast<std::uint8_t>(packet + 1));
        }
        const tga::Header h = header(depth == 8 ? 11 : 10, 384, 1, depth);
        EXPECT_TRUE(tga::pixelDataCanFit(h, runs.size()));
        Memory memory(runs);
        tga::Input input(memory.file);
        Bytes pixels(384 * b);
        EXPECT_EQ(tga::readPixels(input, h, pixels.data()), tga::Pixels::Ok);
        EXPECT_EQ(pixels[383 * b], 3);
    }
}

TEST(TgaRunLength, PacketsAtTheEndsOfThePictureAndTheFile) {
    struct Case {
        const char* name;
        Bytes packets;
        std::size_t total;
        tga::Pixels result;
        Bytes pixels;  // grey, one byte each, 9 where nothing was written
    };
    const Case cases[] = {
        {"RunOfSixAndRawOfThree", {0x85, 1, 0x02, 2, 3, 4}, 9, tga::Pixels::Ok, {1, 1, 1, 1, 1, 1, 2, 3, 4}},
        {"RunPastTheEndWritesUpToIt", {0x80, 5, 0x82, 7}, 3, tga::Pixels::PastEnd, {5, 7, 7}},
        {"RawPastTheEndWritesNothing", {0x80, 5, 0x02, 7, 7, 7}, 3, tga::Pixels::PastEnd, {5, 9, 9}},
        {"RunCutBeforeItsValue", {0x80, 5, 0x80}, 3, tga::Pixels::Short, {5, 9, 9}},
        {"RunPastTheEndCutBeforeItsValue", {0x80, 5, 0x85}, 3, tga::Pixels::ShortRunPastEnd, {5, 9, 9}},
        {"StopsEarly", {0x81, 5}, 3, tga::Pixels::Short, {5, 5, 9}},
        {"Empty", {}, 1, tga::Pixels::Short, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memory memory(c.packets);
        tga::Input input(memory.file);
        Bytes pixels(c.total, 9);
        EXPECT_EQ(tga::readRunLengthPixels(input, 1, c.total, pixels.data()), c.result);
        EXPECT_EQ(pixels, c.pixels);
    }
}

TEST(TgaHeader, ReadsWhatTheFileHasAndTellsWhereItEnds) {
    const Bytes full{3, 1, 9, 2, 0, 5, 0, 24, 1, 0, 2, 0, 0x34, 0x12, 0x02, 0x01, 8, 0x20, 'i', 'd', '!'};
    Memory memory(full);
    tga::Input input(memory.file);
    EXPECT_EQ(input.left(), full.size());
    tga::Header h;
    EXPECT_EQ(tga::readHeader(input, h), tga::headerBytes);
    EXPECT_EQ(h.idLength, 3);
    EXPECT_EQ(h.colorMapType, 1);
    EXPECT_EQ(h.imageType, 9);
    EXPECT_EQ(h.colorMapFirst, 2);
    EXPECT_EQ(h.colorMapLength, 5);
    EXPECT_EQ(h.colorMapEntrySize, 24);
    EXPECT_EQ(h.xOrigin, 1);
    EXPECT_EQ(h.yOrigin, 2);
    EXPECT_EQ(h.width, 0x1234);
    EXPECT_EQ(h.height, 0x0102);
    EXPECT_EQ(h.pixelDepth, 8);
    EXPECT_EQ(h.descriptor, 0x20);
    EXPECT_EQ(input.left(), 3u);
    EXPECT_FALSE(input.skip(4));
    EXPECT_TRUE(input.skip(3));

    // Cut inside the image size: the colour-map fields are there, the size is not.
    Memory cut(Bytes(full.begin(), full.begin() + 13));
    tga::Input cutInput(cut.file);
    EXPECT_EQ(tga::readHeader(cutInput, h), 13u);
    EXPECT_TRUE(tga::hasField(13, tga::Field::ColorMapSpec));
    EXPECT_FALSE(tga::hasField(13, tga::Field::ImageSpec));
    EXPECT_EQ(h.colorMapLength, 5);
    EXPECT_EQ(h.width, 0);
}

TEST(TgaOrientation, MirrorAndReverseInPlace) {
    Bytes pixels{1, 2, 3, 4, 5, 6};  // 3 x 2, one byte a pixel
    tga::mirrorRows(pixels.data(), 3, 2, 1);
    EXPECT_EQ(pixels, (Bytes{3, 2, 1, 6, 5, 4}));
    tga::reverseRows(pixels.data(), 3, 2, 1);
    EXPECT_EQ(pixels, (Bytes{6, 5, 4, 3, 2, 1}));
    Bytes rgb{1, 2, 3, 4, 5, 6};  // 2 x 1, three bytes a pixel
    tga::mirrorRows(rgb.data(), 2, 1, 3);
    EXPECT_EQ(rgb, (Bytes{4, 5, 6, 1, 2, 3}));
}

}  // namespace
