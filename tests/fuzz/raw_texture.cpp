// Headerless RGB textures. The first byte picks one of the sizes the game
// asks for (128, 256, 512, 1024 texels square); the rest is the file. Both
// record loaders run (the colour loader builds the tangent space of a small
// model); nothing uploads without a GL context.
#include "fuzz_support.h"
#include "models/models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file("texture.raw");
    if (size == 0) return 0;
    static const int sides[] = {128, 256, 512, 1024};
    const int side = sides[data[0] % 4];
    file.write(data + 1, size - 1);
    setTextureUploadEnabled(false);
    Sphere record;
    record.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    record.uvs = {0, 0, 2, 0, 0, 2};
    record.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    buildMeshArrays(&record);
    fuzz::CapturedStdout quiet;
    loadColorTexture(&record, file.path(), side, side);
    loadNormalMap(&record, file.path(), side, side);
    return 0;
}
