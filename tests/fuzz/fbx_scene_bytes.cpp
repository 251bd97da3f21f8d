// The bytes a reader process sends back: a reader cut off, or one whose
// memory the file it read has damaged, may send anything. What the decoder
// accepts goes through the loader's preparation and walk, then the draw
// arrays and the tangent space; what it refuses leaves the scene empty. An
// accepted scene encodes back to the same bytes.
#include <cstring>

#include "fuzz_support.h"
#include "models/loader_internal.h"
#include "models/models.h"
#include "platform/fbx/fbx_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fbx::Scene scene;
    std::string error;
    if (!fbx::decodeScene(data, size, scene, error)) {
        fuzz::require(scene.root.children.empty() && !scene.root.mesh, "a refused scene is left empty");
        fuzz::require(!error.empty(), "a refusal has a reason");
        return 0;
    }
    const std::string again = fbx::encodeScene(scene);
    fuzz::require(again.size() == size && std::memcmp(again.data(), data, size) == 0,
                  "an accepted scene encodes to the same bytes");

    Sphere record;
    LevelGeometry geometry;
    fuzz::CapturedStdout quiet;
    loadDestModel = &record;
    loadDestLevelGeometry = &geometry;
    extractScene(std::move(scene));
    loadDestModel = nullptr;
    loadDestLevelGeometry = nullptr;
    buildMeshArrays(&record);
    buildTangentSpace(&record);
    return 0;
}
