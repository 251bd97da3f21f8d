// The one TGA decoder (Truevision TGA: an 18-byte header, an optional image
// id and colour map, then raw or run-length pixel data). Both readers of TGA
// files use it: the window layer's picture loading and the models' reader of
// the textures FBX materials name. Each keeps its own rules on which image
// kinds it takes and what it makes of the pixels; the file's layout, the
// checks of what a header claims against the bytes the file has, and the
// unpacking of the pixel data live here only.
//
// Nothing here allocates: a caller checks the claimed size with
// pixelDataCanFit and against its own memory limit, allocates, and then
// reads the pixels into its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tga {

constexpr std::size_t headerBytes = 18;

// The header fields, in the file's order and widths (little-endian).
struct Header {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;  // 0 none, 1 present
    std::uint8_t imageType = 0;     // 1, 2, 3 mapped, true colour, grey; 9, 10, 11 the same run-length encoded
    std::uint16_t colorMapFirst = 0;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntrySize = 0;  // bits per entry
    std::uint16_t xOrigin = 0, yOrigin = 0;
    std::uint16_t width = 0, height = 0;
    std::uint8_t pixelDepth = 0;  // bits per pixel
    std::uint8_t descriptor = 0;  // 0x10 pixels right to left, 0x20 rows top to bottom
};

// Descriptor bits.
constexpr std::uint8_t rightToLeft = 0x10;
constexpr std::uint8_t topToBottom = 0x20;

inline bool colorMapped(int imageType) { return imageType == 1 || imageType == 9; }
inline bool runLength(int imageType) { return imageType == 9 || imageType == 10 || imageType == 11; }
inline std::size_t pixelCount(const Header& header) {
    return static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
}

// A TGA file being read: a binary stream and how many bytes are left in it,
// measured once when reading starts (for a stream that cannot seek, the
// count is unknown and only short reads tell).
class Input {
public:
    explicit Input(std::FILE* file);
    // Exactly count bytes, or false (a short read: the file ends early).
    bool read(void* into, std::size_t count);
    bool byte(std::uint8_t& value) { return read(&value, 1); }
    // Passes over count bytes; false when the file has fewer.
    bool skip(std::size_t count);
    // Bytes left from here on; known() false: as many as a stream may hold.
    std::uint64_t left() const { return left_; }
    bool known() const { return known_; }
    // The stream reported an error (not just its end).
    bool failed() const;

private:
    std::FILE* file_;
    std::uint64_t left_;
    bool known_;
};

// Reads the header from the start of the input: up to headerBytes bytes.
// Returns how many the file had; the fields past them are left 0, so a
// caller can check field by field which one the file cut short.
std::size_t readHeader(Input& input, Header& header);
// The byte of the header where a field ends (offset + width), for that check.
enum class Field : std::size_t {
    IdLength = 1,
    ColorMapType = 2,
    ImageType = 3,
    ColorMapSpec = 8,  // first index, length, entry size
    ImageSpec = 16,    // x and y origin, width, height
    PixelDepth = 17,
    Descriptor = 18,
};
inline bool hasField(std::size_t headerBytesRead, Field field) {
    return headerBytesRead >= static_cast<std::size_t>(field);
}

// Whether `bytesLeft` bytes of pixel data can hold what the header claims:
// width x height pixels of depth / 8 bytes (1 to 4). Raw data needs every
// byte. Run-length data is bounded by the format itself: a packet is one
// header byte and at least one pixel value, and stands for at most 128
// pixels, so n bytes can hold no more than 128 x (n / (1 + b)) pixels, plus
// 128 for a last raw packet cut after its header byte (which still counts
// towards a packet that passes the end of the picture). A file that claims
// more can only end early, so it is refused before its pixels are
// allocated; the bound never refuses a file that would decode, or that would
// fail for another reason first.
// (This bound is why a 4 MB grey file may still claim 16384 x 16384: a
// picture of one colour is that small. Memory is held by each caller's own
// limit on the decoded size.)
bool pixelDataCanFit(const Header& header, std::uint64_t bytesLeft);

enum class Pixels {
    Ok,
    Short,            // the file ends before every pixel is read
    PastEnd,          // a run-length packet would pass the last pixel
    ShortRunPastEnd,  // a run packet that would pass the last pixel, cut before its value
};

// The raw pixel data: pixelCount x depth / 8 bytes into `pixels`, in the
// file's order.
Pixels readRawPixels(Input& input, const Header& header, std::uint8_t* pixels);
// Run-length packets until `total` pixels of `bytesPerPixel` (1 to 4) bytes
// are in `pixels`. Packets may cross rows. A run packet writes its pixel
// until the end of the picture before it reports PastEnd.
Pixels readRunLengthPixels(Input& input, std::size_t bytesPerPixel, std::size_t total, std::uint8_t* pixels);
// Either of the two, by the image type.
Pixels readPixels(Input& input, const Header& header, std::uint8_t* pixels);

// Orientation, in place, on rows of `width` pixels of `bytesPerPixel` bytes:
// mirrors every row / reverses the order of the rows.
void mirrorRows(std::uint8_t* pixels, std::size_t width, std::size_t height, std::size_t bytesPerPixel);
void reverseRows(std::uint8_t* pixels, std::size_t width, std::size_t height, std::size_t bytesPerPixel);

}  // namespace tga
