// The TGA reader over files built byte by byte: every image type and depth,
// the run-length packets and their bounds, colour maps, the orientation
// flips, every error code, and every truncation of every valid file.
#include "models/tga_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fields follow the order of the TGA header, so cases can brace-initialise them by position.
// The defaults are a 1 x 1, 24-bit, uncompressed true-colour image with no ID field and no colour
// map.
struct Header {
    int idLength = 0, colorMapType = 0, imageType = 2;
    int first = 0, length = 0, entrySize = 0;
    int width = 1, height = 1, depth = 24, descriptor = 0;
};

// Builds the 18-byte header: three single bytes, the map's first index and length as words, the
// entry size, an x and y origin of zero, width and height as words, then depth and descriptor.
// That is 3 + 4 + 1 + 4 + 4 + 2 bytes.
Bytes header(const Header& h) {
    // Low byte first; for example, 4097 becomes {0x01, 0x10}.
    auto word = [](int v) {
        return Bytes{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
    };
    Bytes out{static_cast<std::uint8_t>(h.idLength), static_cast<std::uint8_t>(h.colorMapType),
              static_cast<std::uint8_t>(h.imageType)};
    for (const Bytes& part : {word(h.first), word(h.length)}) out.insert(out.end(), part.begin(), part.end());
    out.push_back(static_cast<std::uint8_t>(h.entrySize));
    for (const Bytes& part : {word(0), word(0), word(h.width), word(h.height)})
        out.insert(out.end(), part.begin(), part.end());
    out.push_back(static_cast<std::uint8_t>(h.depth));
    out.push_back(static_cast<std::uint8_t>(h.descriptor));
    return out;
}

// The size must not exceed `bytes.size()`, because the iterator is not checked.
Bytes prefix(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size));
}

// `a` is taken by value so that the result can be returned without touching either argument.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An in-memory stream over exactly the bytes (nothing past them is readable).
struct MemoryFile {
    // `fmemopen` reads this buffer in place, so it must outlive the stream. It is declared before
    // `file` so that it is filled before the constructor opens the stream over it.
    Bytes data;
    std::FILE* file = nullptr;
    explicit MemoryFile(const Bytes& bytes) : data(bytes) {
        // fmemopen refuses a size of 0: an empty file is an empty temporary one.
        file = data.empty() ? std::tmpfile() : fmemopen(data.data(), data.size(), "rb");
    }
    ~MemoryFile() {
        if (file) std::fclose(file);
    }
};

// Returns -1 when no stream could be opened; otherwise it returns `readTga`'s code.
int read(const Bytes& bytes, TgaImage& image) {
    MemoryFile memory(bytes);
    if (!memory.file) return -1;
    return readTga(memory.file, image);
}

// What the scene preparation does with a file: read, flip by the
// descriptor, convert. Returns the pixels (empty on a read failure).
struct Decoded {
    // -1 marks a step that was never reached, for example `convertCode` after a failed read.
    int readCode = -1, convertCode = -1;
    Bytes pixels;
    int depth = 0, descriptor = 0;
};

// Flips run only for the descriptor bits that are set, horizontal before vertical, and then
// conversion runs. The pixel count is taken after conversion, so it covers the converted image.
Decoded decode(const Bytes& bytes) {
    Decoded out;
    TgaImage image;
    out.readCode = read(bytes, image);
    if (out.readCode != TgaOk) return out;
    if (image.descriptor & TgaRightToLeft) {
        EXPECT_EQ(flipTgaHorizontal(image), TgaOk);
    }
    if (image.descriptor & TgaTopToBottom) {
        EXPECT_EQ(flipTgaVertical(image), TgaOk);
    }
    out.convertCode = convertTgaToRgb(image);
    out.depth = image.pixelDepth;
    out.descriptor = image.descriptor;
    out.pixels.assign(image.pixels, image.pixels + tgaPixelBytes(image));
    return out;
}

// `convertCode` defaults to `TgaOk`, and no case below sets it.
struct ValidCase {
    const char* name;
    Bytes file;
    Bytes expected;  // 3 bytes per pixel, bottom row first, left to right
    int convertCode = TgaOk;
};

// Each `header({...})` lists its fields in `Header` order: ID length, map type, image type, map
// first index, map length, entry size, width, height, depth, descriptor.
std::vector<ValidCase> validCases() {
    std::vector<ValidCase> cases;
    // 2 x 2, bottom row first: B G R per pixel.
    const Bytes quad{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Already bottom row first and left to right, so the expected bytes equal the stored ones.
    cases.push_back({"TrueColour24AsStored", header({0, 0, 2, 0, 0, 0, 2, 2, 24, 0}) + quad, quad});
    // The same image stored top row first comes out bottom row first.
    cases.push_back({"TopDownFlipped",
                     header({0, 0, 2, 0, 0, 0, 2, 2, 24, 0x20}) + Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, quad});
    // Stored right to left comes out left to right.
    cases.push_back({"RightToLeftFlipped",
                     header({0, 0, 2, 0, 0, 0, 2, 2, 24, 0x10}) + Bytes{4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9}, quad});
    // Descriptor 0x30 sets both orientation bits: the rows come in reverse order and each row is
    // reversed.
    cases.push_back(
        {"BothFlips", header({0, 0, 2, 0, 0, 0, 2, 2, 24, 0x30}) + Bytes{10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3}, quad});
    // Run 0x85 = one pixel six times; raw 0x02 = three pixels; 3 x 3 image.
    cases.push_back({"RleRunAndRaw",
                     header({0, 0, 10, 0, 0, 0, 3, 3, 24, 0}) + Bytes{0x85, 9, 8, 7, 0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3},
                     Bytes{9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7, 1, 1, 1, 2, 2, 2, 3, 3, 3}});
    // Colour map: first index 2, two 24-bit entries; indices 2 and 3.
    const Bytes map{10, 20, 30, 40, 50, 60};
    // Map entries start at index 2, so index 3 gives the second entry (40, 50, 60) and index 2
    // gives the first (10, 20, 30).
    cases.push_back(
        {"ColourMapped24", header({0, 1, 1, 2, 2, 24, 2, 1, 8, 0}) + map + Bytes{3, 2}, Bytes{40, 50, 60, 10, 20, 30}});
    // Entries below the first index are not in the file and read as zero.
    cases.push_back({"ColourIndexBelowFirst", header({0, 1, 1, 2, 2, 24, 2, 1, 8, 0}) + map + Bytes{0, 2},
                     Bytes{0, 0, 0, 10, 20, 30}});
    // Type 9: packet 0x81 repeats index 1 twice, giving (40, 50, 60) two times, and raw packet
    // 0x00 carries one index 0, giving (10, 20, 30).
    cases.push_back({"ColourMappedRle", header({0, 1, 9, 0, 2, 24, 3, 1, 8, 0}) + map + Bytes{0x81, 1, 0x00, 0},
                     Bytes{40, 50, 60, 40, 50, 60, 10, 20, 30}});
    // 16-bit entries expand to 16-bit pixels, then to three bytes.
    cases.push_back({"ColourMapped16", header({0, 1, 1, 0, 1, 16, 1, 1, 8, 0}) + Bytes{0xFF, 0x7F} + Bytes{0},
                     Bytes{248, 248, 248}});
    // 0x7FFF has every 5-bit channel at 31, and 31 << 3 = 248. 0x8000 has only the top bit set and
    // gives black.
    cases.push_back({"Depth16", header({0, 0, 2, 0, 0, 0, 2, 1, 16, 0}) + Bytes{0xFF, 0x7F, 0x00, 0x80},
                     Bytes{248, 248, 248, 0, 0, 0}});
    // 0x001F sets only the low five bits, and they land in the first output byte.
    cases.push_back({"Depth16Channels", header({0, 0, 2, 0, 0, 0, 1, 1, 16, 0}) + Bytes{0x1F, 0x00}, Bytes{248, 0, 0}});
    // Each grey byte is repeated into all three output bytes.
    cases.push_back({"Grey8", header({0, 0, 3, 0, 0, 0, 3, 1, 8, 0}) + Bytes{0, 128, 255},
                     Bytes{0, 0, 0, 128, 128, 128, 255, 255, 255}});
    // Run packet 0x83 repeats one pixel 4 times, filling the 4 x 1 image with 12 bytes.
    cases.push_back({"GreyRle", header({0, 0, 11, 0, 0, 0, 4, 1, 8, 0}) + Bytes{0x83, 77},
                     Bytes{77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}});
    // The fourth byte of each 32-bit pixel is dropped.
    cases.push_back({"Depth32DropsAlpha", header({0, 0, 2, 0, 0, 0, 2, 1, 32, 0}) + Bytes{1, 2, 3, 4, 5, 6, 7, 8},
                     Bytes{1, 2, 3, 5, 6, 7}});
    // A single run of 4 pixels covers both rows of a 2 x 2 image; runs are not cut at row ends.
    cases.push_back({"Rle32RunAcrossRows", header({0, 0, 10, 0, 0, 0, 2, 2, 32, 0}) + Bytes{0x83, 1, 2, 3, 4},
                     Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}});
    // An 8-bit true-colour image is expanded like grey.
    cases.push_back({"TrueColour8IsGrey", header({0, 0, 2, 0, 0, 0, 1, 1, 8, 0}) + Bytes{9}, Bytes{9, 9, 9}});
    // The three ID bytes come before the pixels and are passed over.
    cases.push_back(
        {"IdFieldSkipped", header({3, 0, 2, 0, 0, 0, 1, 1, 24, 0}) + Bytes{'a', 'b', 'c', 1, 2, 3}, Bytes{1, 2, 3}});
    return cases;
}

class TgaValidFile : public ::testing::TestWithParam<ValidCase> {};

// After decoding, every image must be 24-bit with both orientation bits clear, whatever its stored
// type, depth and order.
TEST_P(TgaValidFile, DecodesToBottomUpLeftToRightRgb) {
    const ValidCase& c = GetParam();
    const Decoded decoded = decode(c.file);
    ASSERT_EQ(decoded.readCode, TgaOk);
    EXPECT_EQ(decoded.convertCode, c.convertCode);
    EXPECT_EQ(decoded.depth, 24);
    EXPECT_EQ(decoded.descriptor & (TgaRightToLeft | TgaTopToBottom), 0);
    EXPECT_EQ(decoded.pixels, c.expected);
}

// Every shorter prefix of a good file is refused with nothing kept, and
// nothing is read outside the buffers (this test runs under ASan too).
TEST_P(TgaValidFile, EveryTruncationIsRefused) {
    // Sizes run from 0 to one byte short of the file. Each prefix must give `TgaShortRead`, and
    // any buffer allocated before the data ran out must have been released.
    const ValidCase& c = GetParam();
    for (std::size_t size = 0; size < c.file.size(); ++size) {
        TgaImage image;
        const int code = read(prefix(c.file, size), image);
        EXPECT_EQ(code, TgaShortRead) << "prefix of " << size << " bytes";
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.colorMap, nullptr);
        EXPECT_EQ(image.idField, nullptr);
    }
}

// One test per case, named after the case.
INSTANTIATE_TEST_SUITE_P(Files, TgaValidFile, ::testing::ValuesIn(validCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    Bytes file;
    int code;
};

// "TrailingBytesIgnored": in a 2 x 1 image, raw packet 0x01 already supplies both pixels, so the
// run packet after it is never read. Runs past the end count pixels: 0x84 gives 5 pixels for a 2 x
// 2 image, and 0x82 then 0x81 give 3 + 2 = 5.
std::vector<ErrorCase> errorCases() {
    const Bytes pixel{1, 2, 3};
    return {
        {"ColourMapType2", header({0, 2, 2, 0, 0, 0, 1, 1, 24, 0}) + pixel, TgaBadColorMapType},
        {"ImageType0", header({0, 0, 0, 0, 0, 0, 1, 1, 24, 0}), TgaNoImageData},
        {"ImageType4", header({0, 0, 4, 0, 0, 0, 1, 1, 24, 0}) + pixel, TgaBadImageType},
        {"ImageType12", header({0, 0, 12, 0, 0, 0, 1, 1, 24, 0}) + pixel, TgaBadImageType},
        {"MappedWithoutMap", header({0, 0, 1, 0, 1, 24, 1, 1, 8, 0}) + pixel, TgaMissingColorMap},
        {"MapOnTrueColour", header({0, 1, 2, 0, 1, 24, 1, 1, 24, 0}) + pixel, TgaUnexpectedColorMap},
        {"MapLength0", header({0, 1, 1, 0, 0, 24, 1, 1, 8, 0}) + pixel, TgaEmptyColorMap},
        {"EntrySize15", header({0, 1, 1, 0, 1, 15, 1, 1, 8, 0}) + pixel, TgaBadEntrySize},
        {"EntrySize8", header({0, 1, 1, 0, 1, 8, 1, 1, 8, 0}) + pixel, TgaBadEntrySize},
        // Width 0 is refused as soon as the size is read, even with the rest missing.
        {"Width0", prefix(header({0, 0, 2, 0, 0, 0, 0, 1, 24, 0}), 16), TgaZeroSize},
        {"Height0", header({0, 0, 2, 0, 0, 0, 1, 0, 24, 0}), TgaZeroSize},
        {"Depth15", header({0, 0, 2, 0, 0, 0, 1, 1, 15, 0}) + pixel, TgaBadPixelDepth},
        {"Depth0", header({0, 0, 3, 0, 0, 0, 1, 1, 0, 0}) + pixel, TgaBadPixelDepth},
        {"Mapped16Bit", header({0, 1, 1, 0, 1, 24, 1, 1, 16, 0}) + pixel + Bytes{0, 0}, TgaBadPixelDepth},
        {"MappedRle24Bit", header({0, 1, 9, 0, 1, 24, 1, 1, 24, 0}) + pixel + pixel, TgaBadPixelDepth},
        {"RleRunPastEnd", header({0, 0, 10, 0, 0, 0, 2, 2, 24, 0}) + Bytes{0x84, 1, 2, 3}, TgaRunPastEnd},
        {"TrailingBytesIgnored",
         header({0, 0, 10, 0, 0, 0, 2, 1, 24, 0}) + Bytes{0x01, 1, 1, 1, 2, 2, 2, 0x80, 3, 3, 3}, TgaOk},
        {"RleRawPastEnd", header({0, 0, 10, 0, 0, 0, 2, 2, 24, 0}) + Bytes{0x04, 1, 2, 3}, TgaRunPastEnd},
        {"RleSecondPacketPastEnd", header({0, 0, 10, 0, 0, 0, 2, 2, 24, 0}) + Bytes{0x82, 1, 2, 3, 0x81, 4, 5, 6},
         TgaRunPastEnd},
        {"RleStopsEarly", header({0, 0, 10, 0, 0, 0, 2, 2, 24, 0}) + Bytes{0x82, 1, 2, 3}, TgaShortRead},
        {"RleRawStopsEarly", header({0, 0, 10, 0, 0, 0, 2, 2, 24, 0}) + Bytes{0x03, 1, 2, 3, 4, 5, 6}, TgaShortRead},
        {"PixelsShort", header({0, 0, 2, 0, 0, 0, 2, 2, 24, 0}) + pixel, TgaShortRead},
        {"ColourMapShort", header({0, 1, 1, 0, 4, 24, 1, 1, 8, 0}) + pixel, TgaShortRead},
        // A forged size is refused for lack of data before gigabytes are reserved.
        {"HugeHeaderNoData", header({0, 0, 2, 0, 0, 0, 65535, 65535, 32, 0}) + pixel, TgaShortRead},
        {"HugeRleHeaderNoData", header({0, 0, 10, 0, 0, 0, 65535, 65535, 32, 0}) + Bytes{0xFF, 1, 2, 3, 4},
         TgaShortRead},
        {"Empty", Bytes{}, TgaShortRead},
    };
}

class TgaRejectedFile : public ::testing::TestWithParam<ErrorCase> {};

// Only the failing codes must leave all three buffers null; the one `TgaOk` case keeps what it
// read.
TEST_P(TgaRejectedFile, GivesItsCodeAndKeepsNothing) {
    const ErrorCase& c = GetParam();
    TgaImage image;
    EXPECT_EQ(read(c.file, image), c.code);
    if (c.code != TgaOk) {
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.colorMap, nullptr);
        EXPECT_EQ(image.idField, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TgaRejectedFile, ::testing::ValuesIn(errorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that passes the end keeps the pixels it wrote before the end.
TEST(TgaRle, RunPastEndKeepsEarlierPixels) {
    // `readTgaRle` is called on its own, with a pixel buffer allocated beforehand as the reader
    // would have done.
    TgaImage image;
    image.imageType = 10;
    image.width = 2;
    image.height = 1;
    image.pixelDepth = 8;
    image.pixels = static_cast<std::uint8_t*>(std::calloc(2, 1));
    // 0x80 writes one 5. 0x81 asks for two 7s when only one pixel is left, so pixel 1 is still
    // written before the overrun is reported.
    const Bytes packets{0x80, 5, 0x81, 7};
    MemoryFile memory(packets);
    EXPECT_EQ(readTgaRle(image, memory.file), TgaRunPastEnd);
    EXPECT_EQ(image.pixels[0], 5);
    EXPECT_EQ(image.pixels[1], 7);
}

TEST(TgaColourMap, IndexAtFirstPlusLengthGives16AndKeepsTypeAndDepth) {
    TgaImage image;
    // With first index 2 and length 2, the valid indices are 2 and 3. The third pixel's index, 4,
    // lies just past the map.
    ASSERT_EQ(read(header({0, 1, 1, 2, 2, 24, 3, 1, 8, 0}) + Bytes{1, 2, 3, 4, 5, 6} + Bytes{2, 4, 3}, image), TgaOk);
    // A refused conversion leaves the image as it was: still colour-mapped, 8-bit, with its map.
    EXPECT_EQ(convertTgaToRgb(image), TgaBadColorIndex);
    EXPECT_EQ(image.imageType, 1);
    EXPECT_EQ(image.pixelDepth, 8);
    EXPECT_NE(image.colorMap, nullptr);
}

TEST(TgaColourMap, ExpansionOfTrueColourGives14) {
    TgaImage image;
    ASSERT_EQ(read(header({0, 0, 2, 0, 0, 0, 1, 1, 24, 0}) + Bytes{1, 2, 3}, image), TgaOk);
    // Expansion is refused for an image without a colour map.
    EXPECT_EQ(expandTgaColorMap(image), TgaNotColorMapped);
}

TEST(TgaColourMap, ExpansionEndsAsTrueColourWithoutMap) {
    TgaImage image;
    // One 32-bit map entry (1, 2, 3, 4) and two pixels that both use index 0.
    ASSERT_EQ(read(header({0, 1, 1, 0, 1, 32, 2, 1, 8, 0}) + Bytes{1, 2, 3, 4} + Bytes{0, 0}, image), TgaOk);
    ASSERT_EQ(expandTgaColorMap(image), TgaOk);
    EXPECT_EQ(image.imageType, 2);
    EXPECT_EQ(image.pixelDepth, 32);
    EXPECT_EQ(image.colorMap, nullptr);
    EXPECT_EQ(image.colorMapType, 0);
    EXPECT_EQ(image.colorMapLength, 0);
    EXPECT_EQ(image.colorMapEntrySize, 0);
    // Each index is replaced by the 4 bytes of its entry, so two pixels become 8 bytes.
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 8), (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST(TgaPixels, UnpackGivesAlphaAndRefusesOtherDepths) {
    // For 16-bit pixels, alpha comes from the top bit: 0x8000 gives 255 and 0x7FFF gives 0. A
    // 32-bit pixel's alpha is its fourth byte, a 24-bit pixel reports 0, and depth 15 is refused.
    const std::uint8_t set[2] = {0x00, 0x80}, clear[2] = {0xFF, 0x7F}, rgba[4] = {1, 2, 3, 4};
    std::uint8_t out[3], alpha = 99;
    EXPECT_EQ(unpackTgaPixel(16, set, out, &alpha), TgaOk);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(unpackTgaPixel(16, clear, out, &alpha), TgaOk);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(unpackTgaPixel(32, rgba, out, &alpha), TgaOk);
    EXPECT_EQ(alpha, 4);
    EXPECT_EQ(unpackTgaPixel(24, rgba, out, &alpha), TgaOk);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(unpackTgaPixel(15, rgba, out, &alpha), TgaBadPixelDepth);
}

TEST(TgaFlips, ToggleTheirBitAndRefuseOddDepths) {
    TgaImage image;
    // A 3 x 2 grey image. The horizontal flip reverses each row of three, and the vertical flip
    // then swaps the two rows. Each flip toggles its own descriptor bit, starting from 0.
    ASSERT_EQ(read(header({0, 0, 3, 0, 0, 0, 3, 2, 8, 0}) + Bytes{1, 2, 3, 4, 5, 6}, image), TgaOk);
    ASSERT_EQ(flipTgaHorizontal(image), TgaOk);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 6), (Bytes{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(image.descriptor, TgaRightToLeft);
    ASSERT_EQ(flipTgaVertical(image), TgaOk);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 6), (Bytes{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(image.descriptor, TgaRightToLeft | TgaTopToBottom);
    // A depth that is not a whole number of bytes per pixel is refused by both flips and by
    // conversion.
    image.pixelDepth = 12;
    EXPECT_EQ(flipTgaHorizontal(image), TgaBadPixelDepth);
    EXPECT_EQ(flipTgaVertical(image), TgaBadPixelDepth);
    EXPECT_EQ(convertTgaToRgb(image), TgaBadPixelDepth);
}

TEST(TgaImageTypes, ColourMappedAndRunLengthQueries) {
    TgaImage image;
    for (int type : {1, 2, 3, 9, 10, 11}) {
        image.imageType = static_cast<std::uint8_t>(type);
        // Types 1 and 9 are colour-mapped, and every type from 9 upward is run-length encoded.
        EXPECT_EQ(tgaIsColorMapped(image), type == 1 || type == 9) << type;
        EXPECT_EQ(tgaIsRle(image), type >= 9) << type;
    }
}

// Reads through a real `fopen` stream rather than a memory stream. The pixels are checked after
// the stream is closed, so the image must own them.
TEST(TgaFile, ReadsFromARealFileStream) {
    const std::string path = ::testing::TempDir() + "periphery_tga_reader.tga";
    const Bytes bytes = header({0, 0, 2, 0, 0, 0, 1, 1, 24, 0}) + Bytes{4, 5, 6};
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    TgaImage image;
    EXPECT_EQ(readTga(in, image), TgaOk);
    std::fclose(in);
    std::remove(path.c_str());
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 3), (Bytes{4, 5, 6}));
}

}  // namespace
