// TGA reading for the textures FBX materials name, over the game's one TGA
// decoder (platform/tga): this reader's own checks of the header, in the
// order of its error codes, and its conversions, which work in place in the
// one pixel buffer (resized as needed instead of copied).
#include "models/tga_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

int fail(TgaImage& image, int code) {
    freeTga(image);
    return code;
}

bool resizePixels(TgaImage& image, std::size_t bytes) {
    void* resized = std::realloc(image.pixels, bytes == 0 ? 1 : bytes);
    if (!resized) return false;
    image.pixels = static_cast<std::uint8_t*>(resized);
    return true;
}

bool allowedDepth(int depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

}  // namespace

TgaImage::~TgaImage() { freeTga(*this); }

bool tgaIsColorMapped(const TgaImage& image) { return image.imageType == 1 || image.imageType == 9; }

bool tgaIsRle(const TgaImage& image) { return image.imageType == 9 || image.imageType == 10 || image.imageType == 11; }

std::size_t tgaPixelBytes(const TgaImage& image) {
    return static_cast<std::size_t>(image.width) * image.height * image.pixelDepth / 8;
}

std::size_t tgaLargestBufferBytes(const TgaImage& image) {
    std::size_t bits = std::max<std::size_t>(24, image.pixelDepth);
    if (tgaIsColorMapped(image)) bits = std::max<std::size_t>(bits, image.colorMapEntrySize);
    return static_cast<std::size_t>(image.width) * image.height * bits / 8;
}

void freeTga(TgaImage& image) {
    std::free(image.idField);
    std::free(image.colorMap);
    std::free(image.pixels);
    image.idField = nullptr;
    image.colorMap = nullptr;
    image.pixels = nullptr;
}

int readTga(std::FILE* file, TgaImage& image, std::size_t largestBuffer) {
    freeTga(image);  // an image read before gives its buffers back first

    tga::Input input(file);
    tga::Header header;
    const std::size_t got = tga::readHeader(input, header);
    static_cast<tga::Header&>(image) = header;

    // The fields are checked in the file's order; a file that ends inside
    // the header gives a short read at the first field it lacks.
    using tga::Field;
    if (!tga::hasField(got, Field::ColorMapType)) return fail(image, TgaShortRead);
    if (image.colorMapType > 1) return fail(image, TgaBadColorMapType);

    if (!tga::hasField(got, Field::ImageType)) return fail(image, TgaShortRead);
    const int type = image.imageType;
    if (type == 0) return fail(image, TgaNoImageData);
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return fail(image, TgaBadImageType);
    if (tgaIsColorMapped(image) && image.colorMapType == 0) return fail(image, TgaMissingColorMap);
    if (image.colorMapType == 1 && !tgaIsColorMapped(image)) return fail(image, TgaUnexpectedColorMap);

    if (!tga::hasField(got, Field::ColorMapSpec)) return fail(image, TgaShortRead);
    if (image.colorMapType == 1) {
        if (image.colorMapLength == 0) return fail(image, TgaEmptyColorMap);
        const int entry = image.colorMapEntrySize;
        if (entry != 16 && entry != 24 && entry != 32) return fail(image, TgaBadEntrySize);
    }

    if (!tga::hasField(got, Field::ImageSpec)) return fail(image, TgaShortRead);
    if (image.width == 0 || image.height == 0) return fail(image, TgaZeroSize);

    if (!tga::hasField(got, Field::PixelDepth)) return fail(image, TgaShortRead);
    const int depth = image.pixelDepth;
    const bool depthAllowed = depth == 8 || ((depth == 16 || depth == 24 || depth == 32) && !tgaIsColorMapped(image));
    if (!depthAllowed) return fail(image, TgaBadPixelDepth);

    if (!tga::hasField(got, Field::Descriptor)) return fail(image, TgaShortRead);

    if (image.idLength != 0) {
        image.idField = static_cast<std::uint8_t*>(std::malloc(image.idLength));
        if (!image.idField) return fail(image, TgaOutOfMemory);
        if (!input.read(image.idField, image.idLength)) return fail(image, TgaShortRead);
    }

    if (image.colorMapType == 1) {
        const std::size_t entryBits = image.colorMapEntrySize;
        const std::size_t roomBytes =
            (static_cast<std::size_t>(image.colorMapFirst) + image.colorMapLength) * entryBits / 8;
        // Entries below the first index are not in the file and read as zero.
        image.colorMap = static_cast<std::uint8_t*>(std::calloc(roomBytes, 1));
        if (!image.colorMap) return fail(image, TgaOutOfMemory);
        const std::size_t start = static_cast<std::size_t>(image.colorMapFirst) * entryBits / 8;
        const std::size_t stored = static_cast<std::size_t>(image.colorMapLength) * entryBits / 8;
        if (!input.read(image.colorMap + start, stored)) return fail(image, TgaShortRead);
    }

    // A file that cannot hold the pixels its header claims would end early
    // whatever the allocation did: refused before memory is asked for, so a
    // forged 65535 x 65535 header on a small file reserves nothing.
    if (input.known() && !tga::pixelDataCanFit(header, input.left())) return fail(image, TgaShortRead);
    // What the caller allows an image to take (the largest buffer reading
    // and converting it needs) is memory this image cannot have.
    if (tgaLargestBufferBytes(image) > largestBuffer) return fail(image, TgaOutOfMemory);
    const std::size_t pixelBytes = tgaPixelBytes(image);
    image.pixels = static_cast<std::uint8_t*>(std::malloc(pixelBytes));
    if (!image.pixels) return fail(image, TgaOutOfMemory);

    if (tgaIsRle(image)) {
        const int result = readTgaRle(image, input);
        if (result != TgaOk) return fail(image, result);
    } else if (tga::readRawPixels(input, header, image.pixels) != tga::Pixels::Ok) {
        return fail(image, TgaShortRead);
    }
    return TgaOk;
}

int readTgaRle(TgaImage& image, std::FILE* file) {
    tga::Input input(file);
    return readTgaRle(image, input);
}

int readTgaRle(TgaImage& image, tga::Input& input) {
    const std::size_t total = static_cast<std::size_t>(image.width) * image.height;
    switch (tga::readRunLengthPixels(input, image.pixelDepth / 8u, total, image.pixels)) {
        case tga::Pixels::Ok:
            return TgaOk;
        case tga::Pixels::PastEnd:
            return TgaRunPastEnd;
        case tga::Pixels::Short:
        case tga::Pixels::ShortRunPastEnd:  // the run's value is read before its length is checked
            break;
    }
    return TgaShortRead;
}

int flipTgaHorizontal(TgaImage& image) {
    if (!allowedDepth(image.pixelDepth)) return TgaBadPixelDepth;
    tga::mirrorRows(image.pixels, image.width, image.height, image.pixelDepth / 8u);
    image.descriptor ^= TgaRightToLeft;
    return TgaOk;
}

int flipTgaVertical(TgaImage& image) {
    if (!allowedDepth(image.pixelDepth)) return TgaBadPixelDepth;
    tga::reverseRows(image.pixels, image.width, image.height, image.pixelDepth / 8u);
    image.descriptor ^= TgaTopToBottom;
    return TgaOk;
}

int unpackTgaPixel(int depth, const std::uint8_t* source, std::uint8_t* out, std::uint8_t* fourth) {
    std::uint8_t alpha = 0;
    switch (depth) {
        case 32:
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
            alpha = source[3];
            break;
        case 24:
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
            break;
        case 16: {
            const unsigned v = source[0] + 256u * source[1];
            out[0] = static_cast<std::uint8_t>((v & 0x1F) * 8);
            out[1] = static_cast<std::uint8_t>(((v >> 5) & 0x1F) * 8);
            out[2] = static_cast<std::uint8_t>(((v >> 10) & 0x1F) * 8);
            alpha = (v & 0x8000) ? 255 : 0;
            break;
        }
        case 8:
            out[0] = out[1] = out[2] = source[0];
            break;
        default:
            return TgaBadPixelDepth;
    }
    if (fourth) *fourth = alpha;
    return TgaOk;
}

int expandTgaColorMap(TgaImage& image) {
    if (!tgaIsColorMapped(image)) return TgaNotColorMapped;
    if (image.pixelDepth != 8) return TgaBadPixelDepth;
    const int entrySize = image.colorMapEntrySize;
    if (!allowedDepth(entrySize)) return TgaBadEntrySize;
    if (!image.colorMap) return TgaNotColorMapped;
    const std::size_t entryBytes = static_cast<std::size_t>(entrySize) / 8;
    const std::size_t total = static_cast<std::size_t>(image.width) * image.height;
    if (!resizePixels(image, total * entryBytes)) return TgaOutOfMemory;
    const std::size_t limit = static_cast<std::size_t>(image.colorMapFirst) + image.colorMapLength;
    // Last to first: entry i lands at i * e >= i, so the indices still to be
    // read (below i) are never overwritten.
    for (std::size_t i = total; i-- > 0;) {
        const std::size_t index = image.pixels[i];
        if (index >= limit) return TgaBadColorIndex;
        std::memmove(image.pixels + i * entryBytes, image.colorMap + index * entryBytes, entryBytes);
    }
    image.imageType = 2;
    image.pixelDepth = static_cast<std::uint8_t>(entrySize);
    std::free(image.colorMap);
    image.colorMap = nullptr;
    image.colorMapType = 0;
    image.colorMapFirst = 0;
    image.colorMapLength = 0;
    image.colorMapEntrySize = 0;
    return TgaOk;
}

int convertTgaToRgb(TgaImage& image) {
    if (!allowedDepth(image.pixelDepth)) return TgaBadPixelDepth;
    if (tgaIsColorMapped(image)) {
        const int result = expandTgaColorMap(image);
        if (result != TgaOk) return result;
    }
    const int depth = image.pixelDepth;
    if (depth == 24) return TgaOk;
    const std::size_t total = static_cast<std::size_t>(image.width) * image.height;
    const std::size_t bytesPerPixel = static_cast<std::size_t>(depth) / 8;
    if (depth == 32) {
        // Shrinking: pixel i's output (3i..3i+2) never passes its source (4i).
        for (std::size_t i = 0; i < total; ++i) {
            std::uint8_t rgb[3];
            unpackTgaPixel(depth, image.pixels + i * bytesPerPixel, rgb);
            std::memcpy(image.pixels + i * 3, rgb, 3);
        }
        if (!resizePixels(image, total * 3)) return TgaOutOfMemory;
    } else {
        // Growing: convert from the end so no source is overwritten first.
        if (!resizePixels(image, total * 3)) return TgaOutOfMemory;
        for (std::size_t i = total; i-- > 0;) {
            std::uint8_t rgb[3];
            unpackTgaPixel(depth, image.pixels + i * bytesPerPixel, rgb);
            std::memcpy(image.pixels + i * 3, rgb, 3);
        }
    }
    image.pixelDepth = 24;
    return TgaOk;
}
