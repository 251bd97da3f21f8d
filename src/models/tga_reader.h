// The loader's own TGA reader (Truevision types 1, 2, 3, 9, 10, 11) for the
// diffuse textures that FBX materials name. Internal to the models folder:
// the scene preparation and the tests use it. Every operation returns an
// error code (0 success, see TgaError) and prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/tga/tga.h"

// Error codes of the reader; codes 1 and 3 are not used.
enum TgaError : int {
    TgaOk = 0,
    TgaShortRead = 2,           // the file ends early
    TgaBadColorMapType = 4,     // colour-map type other than 0 or 1
    TgaBadImageType = 5,        // image type other than 0, 1, 2, 3, 9, 10, 11
    TgaNoImageData = 6,         // image type 0
    TgaMissingColorMap = 7,     // colour-mapped type without a colour map
    TgaUnexpectedColorMap = 8,  // a colour map with a type that does not use it
    TgaEmptyColorMap = 9,       // colour-map length 0
    TgaBadEntrySize = 10,       // colour-map entry size not allowed
    TgaZeroSize = 11,           // width or height 0
    TgaBadPixelDepth = 12,      // pixel depth not allowed for the image type
    TgaOutOfMemory = 13,        // memory could not be obtained
    TgaNotColorMapped = 14,     // colour-map expansion of a true-colour or grey image
    TgaRunPastEnd = 15,         // run-length data would pass the last pixel
    TgaBadColorIndex = 16,      // a colour index at or beyond first index + length
};

// One TGA file: the header fields (tga::Header), then the three buffers it
// owns (malloc'ed; null when absent). Pixels hold width x height pixels of
// depth / 8 bytes, rows in file order until the flips say otherwise; the
// colour map has room for (first + length) entries, the ones below first
// read as zero.
struct TgaImage : tga::Header {
    std::uint8_t* idField = nullptr;
    std::uint8_t* colorMap = nullptr;
    std::uint8_t* pixels = nullptr;

    TgaImage() = default;
    TgaImage(const TgaImage&) = delete;
    TgaImage& operator=(const TgaImage&) = delete;
    ~TgaImage();
};

// Descriptor bits.
constexpr std::uint8_t TgaRightToLeft = tga::rightToLeft;
constexpr std::uint8_t TgaTopToBottom = tga::topToBottom;

// Reads a whole file from an open binary stream, first releasing what the
// image held; on failure the image holds nothing. An image whose largest
// buffer (tgaLargestBufferBytes) would pass largestBuffer bytes is refused
// with TgaOutOfMemory before its pixels are allocated; its header fields
// stay in the image, so the caller can say how large it was.
int readTga(std::FILE* file, TgaImage& image, std::size_t largestBuffer = std::numeric_limits<std::size_t>::max());
// The run-length step of readTga: decodes packets into the allocated pixel buffer.
int readTgaRle(TgaImage& image, std::FILE* file);
int readTgaRle(TgaImage& image, tga::Input& input);
// Mirrors every row and toggles bit 0x10.
int flipTgaHorizontal(TgaImage& image);
// Reverses the row order and toggles bit 0x20.
int flipTgaVertical(TgaImage& image);
// Expands a colour-mapped image, then turns any depth into 3 bytes per
// pixel in the file's channel order (blue, green, red for true colour).
int convertTgaToRgb(TgaImage& image);
// Replaces colour indices by their entries: type 2, depth = entry size.
int expandTgaColorMap(TgaImage& image);
// One pixel of the given depth into three bytes (and the alpha or 0 into *fourth when given).
int unpackTgaPixel(int depth, const std::uint8_t* source, std::uint8_t* out, std::uint8_t* fourth = nullptr);
// Releases the id field, colour map and pixels and sets them to null.
void freeTga(TgaImage& image);
// Types 1 and 9.
bool tgaIsColorMapped(const TgaImage& image);
// Types 9, 10 and 11.
bool tgaIsRle(const TgaImage& image);
// Bytes of the pixel buffer at the image's current size and depth.
std::size_t tgaPixelBytes(const TgaImage& image);
// The largest the pixel buffer grows while the image is read and converted
// to three bytes a pixel: width x height x the largest of 24 bits, the pixel
// depth and (colour-mapped) the entry size, over 8.
std::size_t tgaLargestBufferBytes(const TgaImage& image);
