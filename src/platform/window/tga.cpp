// TGA pictures into GL textures, as GLFW 2.x's glfwLoadTexture2D did (GLFW 3
// has no image loading), over the game's one TGA decoder (platform/tga).
// The layer takes the kinds of picture GLFW 2.x took and is strict about
// sizes: what a header claims is checked against the file's length and a
// memory limit before anything is allocated for it.
#include "platform/tga/tga.h"

#include <GL/gl.h>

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

enum TgaImageType : int {
    TypeTrueColor = 2,
    TypeGrey = 3,
    TypeTrueColorRle = 10,
    TypeGreyRle = 11,
};

bool fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

std::string mebibytes(std::size_t bytes) { return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20); }

// The file's pixels (BGR, BGRA or grey, `sourceBytes` each) in the front of
// `pixels` become RGB or RGBA (`channels` each) in place.
void toRgb(std::vector<std::uint8_t>& pixels, std::size_t count, int sourceBytes, int channels) {
    if (sourceBytes == 1) {
        // Widening: from the last pixel back, so no grey value is overwritten first.
        for (std::size_t pixel = count; pixel-- > 0;) {
            const std::uint8_t grey = pixels[pixel];
            std::uint8_t* rgb = &pixels[pixel * 3];
            rgb[0] = rgb[1] = rgb[2] = grey;
        }
        return;
    }
    for (std::size_t pixel = 0; pixel < count; ++pixel)
        std::swap(pixels[pixel * channels], pixels[pixel * channels + 2]);
}

}  // namespace

bool decodeTga(std::FILE* file, Picture& out, std::string& error, int largestSide, std::size_t largestBytes) {
    out = Picture{};
    tga::Input input(file);
    tga::Header header;
    if (tga::readHeader(input, header) < tga::headerBytes) return fail(error, "file too short for a TGA header");

    const int imageType = header.imageType;
    const int width = header.width;
    const int height = header.height;
    const int bitsPerPixel = header.pixelDepth;
    const bool grey = imageType == TypeGrey || imageType == TypeGreyRle;
    const bool runLength = imageType == TypeTrueColorRle || imageType == TypeGreyRle;
    if (imageType != TypeTrueColor && imageType != TypeGrey && !runLength)
        return fail(error, "unsupported TGA image type (only 2, 3, 10 and 11 are read)");
    if (grey ? bitsPerPixel != 8 : (bitsPerPixel != 24 && bitsPerPixel != 32))
        return fail(error, "unsupported TGA pixel depth");
    if (width == 0 || height == 0) return fail(error, "TGA picture has no pixels");
    if (width > largestSide || height > largestSide) {
        error = "TGA picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " is larger than the largest texture (" + std::to_string(largestSide) + " a side)";
        return false;
    }

    // The image id and an unused colour map sit between header and pixels.
    std::size_t skipped = header.idLength;
    if (header.colorMapType == 1)
        skipped += static_cast<std::size_t>(header.colorMapLength) * ((header.colorMapEntrySize + 7u) / 8u);
    if (!input.skip(skipped)) return fail(error, "TGA file truncated before its pixels");

    const int sourceBytes = bitsPerPixel / 8;
    const int channels = sourceBytes == 4 ? 4 : 3;
    const std::size_t pixelCount = tga::pixelCount(header);
    if (input.known()) {
        // Refuse before allocating: raw data needs every pixel's bytes, and
        // whole run-length packets (a header byte and at least one pixel)
        // give at most 128 pixels each.
        const std::uint64_t available = input.left();
        if (!runLength && available / static_cast<std::uint64_t>(sourceBytes) < pixelCount)
            return fail(error, "TGA file truncated inside its pixels");
        if (runLength && available / (1 + static_cast<std::uint64_t>(sourceBytes)) * 128 < pixelCount)
            return fail(error, "TGA file truncated inside its pixels");
    }
    const std::size_t decodedBytes = pixelCount * static_cast<std::size_t>(channels);
    if (decodedBytes > largestBytes) {
        error = "TGA picture of " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
                mebibytes(decodedBytes) + " MiB, more than the " + mebibytes(largestBytes) + " MiB a picture may take";
        return false;
    }

    // Decode in file order into the front of the one buffer, widen to RGB(A)
    // in place, then reorder the rows and columns where the file's order is
    // not GL's (descriptor bit 5: rows stored top first; bit 4: columns
    // stored right to left; GL wants the bottom row first, left to right).
    std::vector<std::uint8_t> pixels(decodedBytes);
    switch (tga::readPixels(input, header, pixels.data())) {
        case tga::Pixels::Ok:
            break;
        case tga::Pixels::PastEnd:
        case tga::Pixels::ShortRunPastEnd:
            return fail(error, "TGA run-length packet runs past the picture");
        case tga::Pixels::Short:
            return fail(error, input.failed() ? "read error" : "TGA file truncated inside its pixels");
    }
    toRgb(pixels, pixelCount, sourceBytes, channels);
    if (header.descriptor & tga::topToBottom)
        tga::reverseRows(pixels.data(), static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                         static_cast<std::size_t>(channels));
    if (header.descriptor & tga::rightToLeft)
        tga::mirrorRows(pixels.data(), static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                        static_cast<std::size_t>(channels));
    out.width = width;
    out.height = height;
    out.channels = channels;
    out.pixels = std::move(pixels);
    return true;
}

bool decodeTga(const std::vector<std::uint8_t>& bytes, Picture& out, std::string& error, int largestSide,
               std::size_t largestBytes) {
    out = Picture{};
    if (bytes.size() < tga::headerBytes) return fail(error, "file too short for a TGA header");
    // A read-only stream over the bytes: nothing past them is readable.
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (file == nullptr) throw std::bad_alloc();
    bool decoded = false;
    try {
        decoded = decodeTga(file, out, error, largestSide, largestBytes);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    return decoded;
}

}  // namespace detail

int glfwLoadTexture2D(const char* name, int /*flags: no mipmaps or rescaling are asked for by the game*/) {
    const std::string gamePath = name != nullptr ? name : "";
    std::FILE* file = openGameFile(gamePath, "rb");
    if (file == nullptr) {
        // "Not found" only when it is not there; otherwise the cause (no
        // permission, a folder or pipe in its place...).
        const std::string why = gameFileMissing() ? "file not found" : gameFileFailure();
        std::cout << "Could not load picture " << gamePath << ": " << why << std::endl;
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
        decoded = detail::decodeTga(file, picture, error, largestSide);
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
