// The TGA images FBX materials name: the models' own TGA reader, through the
// scene preparation's steps (read, flips, conversion to three bytes a pixel).
#include "fuzz_support.h"
#include "models/scene_preparation.h"
#include "models/tga_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file("texture.tga");
    file.write(data, size);
    std::vector<SceneTexture> list;
    loadTgaTexture(file.path(), list);
    for (const SceneTexture& texture : list) {
        const std::size_t pixels = static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height);
        fuzz::require(texture.pixels.size() <= pixels * 4, "at most four bytes a pixel");
    }
    return 0;
}
