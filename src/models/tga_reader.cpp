// TGA reading for the textures FBX materials name. The header is read field
// by field through the buffered stream; the conversions work in place in the
// one pixel buffer, which is resized as needed instead of copied.
#include "models/tga_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

bool readBytes(std::FILE* file, void* into, std::size_t count) {
    return count == 0 || std::fread(into, 1, count, file) == count;
}

bool readByte(std::FILE* file, std::uint8_t& value) { return readBytes(file, &value, 1); }

// Little-endian 16-bit field.
bool readWord(std::FILE* file, std::uint16_t& value) {
    std::uint8_t bytes[2];
    if (!readBytes(file, bytes, 2)) return false;
    value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

// Bytes left in a seekable stream; -1 when the stream cannot tell.
long remainingBytes(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

// A file cannot hold the pixels its header claims: the read would end early
// (code 2) whatever the allocation does, so refuse before asking for memory.
// This keeps a forged 65535 x 65535 header from reserving gigabytes.
bool pixelDataCannotFit(const TgaImage& image, std::FILE* file) {
    const long remaining = remainingBytes(file);
    if (remaining < 0) return false;
    const std::size_t left = static_cast<std::size_t>(remaining);
    if (!tgaIsRle(image)) return left < tgaPixelBytes(image);
    // Every packet but a final raw header costs at least 1 + b bytes and
    // names at most 128 pixels; a stream that cannot even name every pixel
    // stops with a short read before it could run past the end.
    const std::size_t packetBytes = 1 + static_cast<std::size_t>(image.pixelDepth / 8);
    const std::size_t total = static_cast<std::size_t>(image.width) * image.height;
    return total > 128 * (left / packetBytes + 1);
}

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

void freeTga(TgaImage& image) {
    std::free(image.idField);
    std::free(image.colorMap);
    std::free(image.pixels);
    image.idField = nullptr;
    image.colorMap = nullptr;
    image.pixels = nullptr;
}

int readTga(std::FILE* file, TgaImage& image) {
    freeTga(image);  // an image read before gives its buffers back first

    if (!readByte(file, image.idLength)) return fail(image, TgaShortRead);
    if (!readByte(file, image.colorMapType)) return fail(image, TgaShortRead);
    if (image.colorMapType > 1) return fail(image, TgaBadColorMapType);

    if (!readByte(file, image.imageType)) return fail(image, TgaShortRead);
    const int type = image.imageType;
    if (type == 0) return fail(image, TgaNoImageData);
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return fail(image, TgaBadImageType);
    if (tgaIsColorMapped(image) && image.colorMapType == 0) return fail(image, TgaMissingColorMap);
    if (image.colorMapType == 1 && !tgaIsColorMapped(image)) return fail(image, TgaUnexpectedColorMap);

    if (!readWord(file, image.colorMapFirst) || !readWord(file, image.colorMapLength) ||
        !readByte(file, image.colorMapEntrySize))
        return fail(image, TgaShortRead);
    if (image.colorMapType == 1) {
        if (image.colorMapLength == 0) return fail(image, TgaEmptyColorMap);
        const int entry = image.colorMapEntrySize;
        if (entry != 16 && entry != 24 && entry != 32) return fail(image, TgaBadEntrySize);
    }

    if (!readWord(file, image.xOrigin) || !readWord(file, image.yOrigin) || !readWord(file, image.width) ||
        !readWord(file, image.height))
        return fail(image, TgaShortRead);
    if (image.width == 0 || image.height == 0) return fail(image, TgaZeroSize);

    if (!readByte(file, image.pixelDepth)) return fail(image, TgaShortRead);
    const int depth = image.pixelDepth;
    const bool depthAllowed = depth == 8 || ((depth == 16 || depth == 24 || depth == 32) && !tgaIsColorMapped(image));
    if (!depthAllowed) return fail(image, TgaBadPixelDepth);

    if (!readByte(file, image.descriptor)) return fail(image, TgaShortRead);

    if (image.idLength != 0) {
        image.idField = static_cast<std::uint8_t*>(std::malloc(image.idLength));
        if (!image.idField) return fail(image, TgaOutOfMemory);
        if (!readBytes(file, image.idField, image.idLength)) return fail(image, TgaShortRead);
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
        if (!readBytes(file, image.colorMap + start, stored)) return fail(image, TgaShortRead);
    }

    if (pixelDataCannotFit(image, file)) return fail(image, TgaShortRead);
    const std::size_t pixelBytes = tgaPixelBytes(image);
    image.pixels = static_cast<std::uint8_t*>(std::malloc(pixelBytes));
    if (!image.pixels) return fail(image, TgaOutOfMemory);

    if (tgaIsRle(image)) {
        const int result = readTgaRle(image, file);
        if (result != TgaOk) return fail(image, result);
    } else if (!readBytes(file, image.pixels, pixelBytes)) {
        return fail(image, TgaShortRead);
    }
    return TgaOk;
}

int readTgaRle(TgaImage& image, std::FILE* file) {
    const std::size_t bytesPerPixel = image.pixelDepth / 8;
    const std::size_t total = static_cast<std::size_t>(image.width) * image.height;
    std::size_t done = 0;
    while (done < total) {
        std::uint8_t header = 0;
        if (!readByte(file, header)) return TgaShortRead;
        const std::size_t count = static_cast<std::size_t>(header & 0x7F) + 1;
        if (header & 0x80) {
            std::uint8_t value[4];
            if (!readBytes(file, value, bytesPerPixel)) return TgaShortRead;
            // The pixels before the one that would pass the end are kept.
            for (std::size_t i = 0; i < count; ++i) {
                if (done + i >= total) return TgaRunPastEnd;
                std::memcpy(image.pixels + (done + i) * bytesPerPixel, value, bytesPerPixel);
            }
        } else {
            if (done + count > total) return TgaRunPastEnd;
            if (!readBytes(file, image.pixels + done * bytesPerPixel, count * bytesPerPixel)) return TgaShortRead;
        }
        done += count;
    }
    return TgaOk;
}

int flipTgaHorizontal(TgaImage& image) {
    if (!allowedDepth(image.pixelDepth)) return TgaBadPixelDepth;
    const std::size_t bytesPerPixel = image.pixelDepth / 8;
    const std::size_t rowBytes = image.width * bytesPerPixel;
    std::uint8_t swap[4];
    for (std::size_t row = 0; row < image.height; ++row) {
        std::uint8_t* line = image.pixels + row * rowBytes;
        for (std::size_t i = 0; i < image.width / 2u; ++i) {
            std::uint8_t* left = line + i * bytesPerPixel;
            std::uint8_t* right = line + (image.width - 1 - i) * bytesPerPixel;
            std::memcpy(swap, left, bytesPerPixel);
            std::memcpy(left, right, bytesPerPixel);
            std::memcpy(right, swap, bytesPerPixel);
        }
    }
    image.descriptor ^= TgaRightToLeft;
    return TgaOk;
}

int flipTgaVertical(TgaImage& image) {
    if (!allowedDepth(image.pixelDepth)) return TgaBadPixelDepth;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * (image.pixelDepth / 8);
    for (std::size_t row = 0; row < image.height / 2u; ++row) {
        std::uint8_t* top = image.pixels + row * rowBytes;
        std::uint8_t* bottom = image.pixels + (image.height - 1 - row) * rowBytes;
        for (std::size_t b = 0; b < rowBytes; ++b) {
            const std::uint8_t t = top[b];
            top[b] = bottom[b];
            bottom[b] = t;
        }
    }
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
