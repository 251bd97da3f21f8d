// The pictures of the intro and the level starts: the window layer's TGA
// decoder on any bytes. A decoded picture holds exactly its pixels; a
// refusal is one printable line.
#include "fuzz_support.h"
#include "platform/window/window_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    glfw2::detail::Picture picture;
    std::string error;
    if (!glfw2::detail::decodeTga(bytes, picture, error)) {
        fuzz::require(!error.empty() && fuzz::printable(error), "a refusal is one printable line", error);
        return 0;
    }
    const std::size_t expected = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) *
                                 static_cast<std::size_t>(picture.channels);
    fuzz::require(picture.pixels.size() == expected, "a picture holds exactly its pixels");
    return 0;
}
