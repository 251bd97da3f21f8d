// The TGA decoder shared by the window layer's pictures and the models'
// textures (tga.h).
#include "platform/tga/tga.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tga {

// left_ starts at the largest value and known_ false, and they change only if seeking to the end
// and back both succeed. A 1000-byte file opened at offset 18 gets left_ 982.
Input::Input(std::FILE* file) : file_(file), left_(std::numeric_limits<std::uint64_t>::max()), known_(false) {
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return;
    const off_t end = ftello(file);
    if (fseeko(file, here, SEEK_SET) != 0 || end < here) return;
    left_ = static_cast<std::uint64_t>(end - here);
    known_ = true;
}

bool Input::read(void* into, std::size_t count) {
    if (count == 0) return true;
    // A read past the measured end still takes the remaining bytes, so the stream stops where a
    // short fread would have left it; left_ drops to 0 and false tells the caller.
    if (known_ && count > left_) {
        // Read what there is all the same: the stream ends where a reader
        // that asked for it would have found it ending.
        if (left_ != 0) std::fread(into, 1, static_cast<std::size_t>(left_), file_);
        left_ = 0;
        return false;
    }
    const std::size_t got = std::fread(into, 1, count, file_);
    // Only the bytes actually read are taken off, so left_ keeps matching the stream.
    if (known_) left_ -= got;
    return got == count;
}

bool Input::skip(std::size_t count) {
    if (count == 0) return true;
    if (known_) {
        // With a known length, the skip seeks instead of reading; a skip past the end is refused
        // before the position moves.
        if (count > left_ || fseeko(file_, static_cast<off_t>(count), SEEK_CUR) != 0) return false;
        left_ -= count;
        return true;
    }
    // For a stream that cannot seek, the skip reads through a scratch buffer; skipping 600 bytes
    // reads 256, 256, then 88.
    std::uint8_t scratch[256];
    while (count > 0) {
        const std::size_t step = std::min(count, sizeof scratch);
        if (!read(scratch, step)) return false;
        count -= step;
    }
    return true;
}

bool Input::failed() const { return std::ferror(file_) != 0; }

std::size_t readHeader(Input& input, Header& header) {
    header = Header{};
    std::uint8_t bytes[headerBytes] = {};
    // Byte by byte up to the end of the file, so that a short header still
    // gives every field it holds.
    std::size_t got = 0;
    while (got < headerBytes && input.byte(bytes[got])) ++got;
    // The words are little-endian: the bytes 0x00, 0x02 give 512.
    auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    header.idLength = bytes[0];
    header.colorMapType = bytes[1];
    header.imageType = bytes[2];
    // Groups past the bytes read stay 0 from Header{}. The bytes array is zeroed, so depth and
    // descriptor also read 0 when the header is short.
    if (got >= static_cast<std::size_t>(Field::ColorMapSpec)) {
        header.colorMapFirst = word(3);
        header.colorMapLength = word(5);
        header.colorMapEntrySize = bytes[7];
    }
    if (got >= static_cast<std::size_t>(Field::ImageSpec)) {
        header.xOrigin = word(8);
        header.yOrigin = word(10);
        header.width = word(12);
        header.height = word(14);
    }
    header.pixelDepth = bytes[16];
    header.descriptor = bytes[17];
    return got;
}

bool pixelDataCanFit(const Header& header, std::uint64_t bytesLeft) {
    // This is integer division: a depth of 15 gives 1 byte, and a depth under 8 gives 0, which is
    // refused.
    const std::uint64_t bytesPerPixel = header.pixelDepth / 8u;
    if (bytesPerPixel == 0) return false;
    const std::uint64_t total = pixelCount(header);
    // Dividing rather than multiplying keeps 65535 × 65535 × 4 from overflowing.
    if (!runLength(header.imageType)) return bytesLeft / bytesPerPixel >= total;
    // For grey (b = 1) with 4096 bytes left, the bound is 128 × (2048 + 1) = 262272 pixels.
    return total <= 128 * (bytesLeft / (1 + bytesPerPixel) + 1);
}

Pixels readRawPixels(Input& input, const Header& header, std::uint8_t* pixels) {
    const std::size_t bytes = pixelCount(header) * (header.pixelDepth / 8u);
    return input.read(pixels, bytes) ? Pixels::Ok : Pixels::Short;
}

Pixels readRunLengthPixels(Input& input, std::size_t bytesPerPixel, std::size_t total, std::uint8_t* pixels) {
    std::size_t done = 0;
    while (done < total) {
        std::uint8_t packet = 0;
        if (!input.byte(packet)) return Pixels::Short;
        // The low seven bits give 1 to 128 pixels; the high bit marks a run packet, which holds
        // one value to repeat.
        const std::size_t count = static_cast<std::size_t>(packet & 0x7Fu) + 1;
        std::uint8_t* at = pixels + done * bytesPerPixel;
        if (packet & 0x80u) {
            std::uint8_t value[4];
            if (!input.read(value, bytesPerPixel))
                return count > total - done ? Pixels::ShortRunPastEnd : Pixels::Short;
            // With total 10, done 8 and count 5, two pixels are written, then PastEnd is returned.
            const std::size_t written = std::min(count, total - done);
            for (std::size_t i = 0; i < written; ++i) std::memcpy(at + i * bytesPerPixel, value, bytesPerPixel);
            if (written < count) return Pixels::PastEnd;  // the pixels up to the end are kept
        } else {
            // A raw packet that passes the end is refused before any of its bytes are read.
            if (count > total - done) return Pixels::PastEnd;
            if (!input.read(at, count * bytesPerPixel)) return Pixels::Short;
        }
        done += count;
    }
    return Pixels::Ok;
}

Pixels readPixels(Input& input, const Header& header, std::uint8_t* pixels) {
    if (runLength(header.imageType))
        return readRunLengthPixels(input, header.pixelDepth / 8u, pixelCount(header), pixels);
    return readRawPixels(input, header, pixels);
}

void mirrorRows(std::uint8_t* pixels, std::size_t width, std::size_t height, std::size_t bytesPerPixel) {
    const std::size_t rowBytes = width * bytesPerPixel;
    std::uint8_t swap[4];
    for (std::size_t row = 0; row < height; ++row) {
        std::uint8_t* line = pixels + row * rowBytes;
        // Only width / 2 pairs are swapped, so the middle pixel of an odd-width row stays in
        // place.
        for (std::size_t i = 0; i < width / 2; ++i) {
            std::uint8_t* left = line + i * bytesPerPixel;
            std::uint8_t* right = line + (width - 1 - i) * bytesPerPixel;
            std::memcpy(swap, left, bytesPerPixel);
            std::memcpy(left, right, bytesPerPixel);
            std::memcpy(right, swap, bytesPerPixel);
        }
    }
}

void reverseRows(std::uint8_t* pixels, std::size_t width, std::size_t height, std::size_t bytesPerPixel) {
    const std::size_t rowBytes = width * bytesPerPixel;
    // Each row in the top half swaps with its mirror row; the middle row of an odd height stays in
    // place.
    for (std::size_t row = 0; row < height / 2; ++row)
        std::swap_ranges(pixels + row * rowBytes, pixels + (row + 1) * rowBytes,
                         pixels + (height - 1 - row) * rowBytes);
}

}  // namespace tga
