// TGA files, through the game's one TGA decoder by both of its readers: the
// textures FBX materials name (the models' reader through the scene
// preparation's steps: read, flips, conversion to three bytes a pixel) and
// the pictures of the intro and the level starts (the window layer, with the
// largest texture side of llvmpipe, 16384, as the game calls it).
#include <new>

#include "fuzz_support.h"
#include "models/scene_preparation.h"
#include "platform/window/window_internal.h"

namespace {

void modelTexture(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file("texture.tga");
    file.write(data, size);
    SceneTextureList list;
    fuzz::CapturedStdout console;
    loadTgaTexture(file.path(), list);
    const std::vector<std::string> lines = fuzz::lines(console.text());
    fuzz::require(lines.size() <= 1, "at most one line for a texture", console.text());
    for (const std::string& line : lines) fuzz::require(fuzz::printable(line), "a printable line", line);
    fuzz::require(list.bytesKept <= sceneTexturesBudgetBytes, "the images stay within the budget");
    for (const SceneTexture& texture : list.records) {
        const std::size_t pixels = static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height);
        fuzz::require(texture.pixels && texture.pixels->size() <= pixels * 4, "at most four bytes a pixel");
    }
}

void picture(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    glfw2::detail::Picture picture;
    std::string error;
    bool decoded = false;
    try {
        decoded = glfw2::detail::decodeTga(bytes, picture, error, 16384);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!decoded) {
        fuzz::require(!error.empty() && fuzz::printable(error), "a refusal is one printable line", error);
        return;
    }
    const std::size_t expected = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) *
                                 static_cast<std::size_t>(picture.channels);
    fuzz::require(picture.pixels.size() == expected, "a picture holds exactly its pixels");
    fuzz::require(expected <= glfw2::detail::pictureLargestBytes, "a picture stays within its limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    modelTexture(data, size);
    picture(data, size);
    return 0;
}
