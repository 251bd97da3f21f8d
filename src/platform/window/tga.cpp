// TGA pictures into GL textures, as GLFW 2.x's glfwLoadTexture2D did (GLFW 3
// has no image loading). The decoder is strict about sizes: every read is
// checked against the file's length before it happens.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#include "platform/paths/paths.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace glfw2 {
namespace detail {

namespace {

constexpr std::size_t kHeaderSize = 18;

enum TgaImageType : int {
    TypeTrueColor = 2,
    TypeGrey = 3,
    TypeTrueColorRle = 10,
    TypeGreyRle = 11,
};

unsigned readLittle16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<unsigned>(bytes[at]) | (static_cast<unsigned>(bytes[at + 1]) << 8);
}

// Source pixel (BGR, BGRA or grey) -> destination pixel (RGB or RGBA).
void convertPixel(const std::uint8_t* source, int sourceBytes, std::uint8_t* destination) {
    if (sourceBytes == 1) {
        destination[0] = destination[1] = destination[2] = source[0];
        return;
    }
    destination[0] = source[2];
    destination[1] = source[1];
    destination[2] = source[0];
    if (sourceBytes == 4) destination[3] = source[3];
}

bool fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

}  // namespace

bool decodeTga(const std::vector<std::uint8_t>& bytes, Picture& out, std::string& error, int largestSide) {
    out = Picture{};
    if (bytes.size() < kHeaderSize) return fail(error, "file too short for a TGA header");

    const unsigned idLength = bytes[0];
    const unsigned colorMapType = bytes[1];
    const int imageType = bytes[2];
    const unsigned colorMapLength = readLittle16(bytes, 5);
    const unsigned colorMapEntryBits = bytes[7];
    const int width = static_cast<int>(readLittle16(bytes, 12));
    const int height = static_cast<int>(readLittle16(bytes, 14));
    const int bitsPerPixel = bytes[16];
    const unsigned descriptor = bytes[17];

    const bool grey = imageType == TypeGrey || imageType == TypeGreyRle;
    const bool runLength = imageType == TypeTrueColorRle || imageType == TypeGreyRle;
    if (imageType != TypeTrueColor && imageType != TypeGrey && !runLength)
        return fail(error, "unsupported TGA image type (only 2, 3, 10 and 11 are read)");
    if (grey ? bitsPerPixel != 8 : (bitsPerPixel != 24 && bitsPerPixel != 32))
        return fail(error, "unsupported TGA pixel depth");
    if (width == 0 || height == 0) return fail(error, "TGA picture has no pixels");
    // A run-length file states up to 64 grey pixels (192 bytes decoded) per
    // byte: the size is checked against what can be uploaded at all first.
    if (width > largestSide || height > largestSide) {
        error = "TGA picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " is larger than the largest texture (" + std::to_string(largestSide) + " a side)";
        return false;
    }

    // The image id and an unused colour map sit between header and pixels.
    std::size_t at = kHeaderSize + idLength;
    if (colorMapType == 1) at += static_cast<std::size_t>(colorMapLength) * ((colorMapEntryBits + 7) / 8);
    if (at > bytes.size()) return fail(error, "TGA file truncated before its pixels");

    const int sourceBytes = bitsPerPixel / 8;
    const int channels = sourceBytes == 4 ? 4 : 3;
    const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t available = bytes.size() - at;
    // Refuse before allocating: raw data needs every pixel's bytes, and one
    // run-length packet (its header byte and at least one pixel) gives at
    // most 128 pixels.
    if (!runLength && available / static_cast<std::size_t>(sourceBytes) < pixelCount)
        return fail(error, "TGA file truncated inside its pixels");
    if (runLength && available / (1 + static_cast<std::size_t>(sourceBytes)) * 128 < pixelCount)
        return fail(error, "TGA file truncated inside its pixels");

    // Decode in file order, then reorder the rows and columns where the
    // file's order is not GL's.
    std::vector<std::uint8_t> fileOrder(pixelCount * static_cast<std::size_t>(channels));
    if (!runLength) {
        for (std::size_t pixel = 0; pixel < pixelCount; ++pixel) {
            convertPixel(&bytes[at + pixel * sourceBytes], sourceBytes, &fileOrder[pixel * channels]);
        }
    } else {
        std::size_t pixel = 0;
        while (pixel < pixelCount) {
            if (at >= bytes.size()) return fail(error, "TGA file truncated inside its pixels");
            const unsigned packet = bytes[at++];
            const std::size_t count = (packet & 0x7Fu) + 1;
            if (count > pixelCount - pixel) return fail(error, "TGA run-length packet runs past the picture");
            const bool repeated = (packet & 0x80u) != 0;
            const std::size_t needed = (repeated ? 1 : count) * static_cast<std::size_t>(sourceBytes);
            if (needed > bytes.size() - at) return fail(error, "TGA file truncated inside its pixels");
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* source = &bytes[at + (repeated ? 0 : i * sourceBytes)];
                convertPixel(source, sourceBytes, &fileOrder[(pixel + i) * channels]);
            }
            at += needed;
            pixel += count;
        }
    }

    // Descriptor bit 5: rows stored top first; bit 4: columns stored right
    // to left. GL wants the bottom row first, columns left to right.
    const bool topFirst = (descriptor & 0x20u) != 0;
    const bool rightToLeft = (descriptor & 0x10u) != 0;
    out.width = width;
    out.height = height;
    out.channels = channels;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    if (!rightToLeft && !topFirst) {
        out.pixels = std::move(fileOrder);
    } else if (!rightToLeft) {
        out.pixels.resize(fileOrder.size());
        for (int row = 0; row < height; ++row) {
            const std::uint8_t* sourceRow = &fileOrder[static_cast<std::size_t>(row) * rowBytes];
            std::copy_n(sourceRow, rowBytes, &out.pixels[static_cast<std::size_t>(height - 1 - row) * rowBytes]);
        }
    } else {
        out.pixels.resize(fileOrder.size());
        for (int row = 0; row < height; ++row) {
            const int targetRow = topFirst ? height - 1 - row : row;
            const std::uint8_t* sourceRow = &fileOrder[static_cast<std::size_t>(row) * rowBytes];
            std::uint8_t* targetRowData = &out.pixels[static_cast<std::size_t>(targetRow) * rowBytes];
            for (int column = 0; column < width; ++column) {
                const int targetColumn = width - 1 - column;
                for (int channel = 0; channel < channels; ++channel)
                    targetRowData[targetColumn * channels + channel] = sourceRow[column * channels + channel];
            }
        }
    }
    return true;
}

}  // namespace detail

namespace {

// The file's bytes and its decoded picture; false with a reason in `error`.
// A failed allocation throws std::bad_alloc.
bool readPicture(std::FILE* file, int largestSide, detail::Picture& picture, std::string& error) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file) != 0) {
        error = "read error";
        return false;
    }
    return detail::decodeTga(bytes, picture, error, largestSide);
}

}  // namespace

int glfwLoadTexture2D(const char* name, int /*flags: no mipmaps or rescaling are asked for by the game*/) {
    const std::string gamePath = name != nullptr ? name : "";
    std::FILE* file = openGameFile(gamePath, "rb");
    if (file == nullptr) {
        std::cout << "Could not load picture " << gamePath << ": file not found" << std::endl;
        return GL_FALSE;
    }
    // The context's largest texture side; a query without a context leaves
    // 0, and then only the format bounds the size.
    GLint largestTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    const int largestSide = largestTexture > 0 ? largestTexture : detail::tgaLargestSide;

    detail::Picture picture;
    std::string error;
    bool decoded = false;
    try {
        decoded = readPicture(file, largestSide, picture, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for it";
    }
    std::fclose(file);
    if (!decoded) {
        std::cout << "Could not load picture " << gamePath << ": " << error << std::endl;
        return GL_FALSE;
    }

    // Rows of RGB pixels are not 4-byte aligned in general.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = picture.channels == 4 ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), picture.width, picture.height, 0, format,
                 GL_UNSIGNED_BYTE, picture.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    return GL_TRUE;
}

}  // namespace glfw2
