// The pictures of the intro and the level starts: the window layer's TGA
// decoder on any bytes, with the largest texture side of llvmpipe (16384),
// as the game calls it. A decoded picture holds exactly its pixels; a
// refusal is one printable line; a failed allocation is the caller's line.
#include <new>

#include "fuzz_support.h"
#include "platform/window/window_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    glfw2::detail::Picture picture;
    std::string error;
    bool decoded = false;
    try {
        decoded = glfw2::detail::decodeTga(bytes, picture, error, 16384);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!decoded) {
        fuzz::require(!error.empty() && fuzz::printable(error), "a refusal is one printable line", error);
        return 0;
    }
    const std::size_t expected = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) *
                                 static_cast<std::size_t>(picture.channels);
    fuzz::require(picture.pixels.size() == expected, "a picture holds exactly its pixels");
    return 0;
}
