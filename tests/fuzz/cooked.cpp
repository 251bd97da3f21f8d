// "cooked.bin": the level's collision mesh as the physics start reads it
// back, through the cooking stream into the engine's mesh reader.
#include "fuzz_support.h"
#include "physics/physics_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file("cooked.bin");
    file.write(data, size);
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    fuzz::require(sdk != nullptr, "the engine starts");
    {
        fuzz::CapturedStdout quiet;
        UserStream stream(file.path().c_str(), "rb");
        sdk->createTriangleMesh(stream);
    }
    sdk->release();
    return 0;
}
