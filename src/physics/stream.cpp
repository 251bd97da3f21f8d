// The cooking stream (UserStream over a file) and the level's static
// triangle-mesh actor, cooked into "cooked.bin" and read back at every start.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/globals.h"
#include "physics/physics_world.h"
#include "platform/paths/paths.h"

UserStream::UserStream(const char* fileName, const char* mode) : name_(fileName ? fileName : "") {
    if (fileName && mode) file = openGameFile(fileName, mode);
}

UserStream::~UserStream() {
    if (file) std::fclose(file);
}

void UserStream::fail(const char* check) const {
    if (failedCheck_) return;  // one line per stream
    failedCheck_ = check;
    std::printf("Stream %s: transfer failed (%s)\n", name_.c_str(), check);
}

bool UserStream::read(void* buffer, std::size_t size, const char* check) const {
    if (failed() || !file || std::fread(buffer, size, 1, file) != 1) {
        fail(check);
        return false;
    }
    return true;
}

bool UserStream::write(const void* buffer, std::size_t size, const char* check) {
    if (failed() || !file || std::fwrite(buffer, size, 1, file) != 1) {
        fail(check);
        return false;
    }
    return true;
}

std::uint8_t UserStream::readU8() const {
    std::uint8_t value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
std::uint16_t UserStream::readU16() const {
    std::uint16_t value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
std::uint32_t UserStream::readU32() const {
    std::uint32_t value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
float UserStream::readF32() const {
    float value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
double UserStream::readF64() const {
    double value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
void UserStream::readBlock(void* buffer, std::uint32_t size) const {
    // An empty block is simply done.
    if (size == 0) return;
    if (!buffer) {
        fail("w");
        return;
    }
    if (!read(buffer, size, "w")) std::fill_n(static_cast<unsigned char*>(buffer), size, 0);
}
NxStream& UserStream::writeU8(std::uint8_t value) {
    write(&value, sizeof value, "w");
    return *this;
}
NxStream& UserStream::writeU16(std::uint16_t value) {
    write(&value, sizeof value, "ww");
    return *this;
}
NxStream& UserStream::writeU32(std::uint32_t value) {
    write(&value, sizeof value, "w");
    return *this;
}
NxStream& UserStream::writeF32(float value) {
    write(&value, sizeof value, "w");
    return *this;
}
NxStream& UserStream::writeF64(double value) {
    write(&value, sizeof value, "w");
    return *this;
}
NxStream& UserStream::writeBlock(const void* buffer, std::uint32_t size) {
    if (size == 0) return *this;
    if (!buffer) {
        fail("w");
        return *this;
    }
    write(buffer, size, "w");
    return *this;
}

namespace {
// The engine's cooking library, obtained once and kept for the whole run.
NxCookingInterface* cookingInterface = nullptr;

// Cooks the mesh into the file and reads it back; null when either transfer
// fails (the caller then builds the mesh from memory).
NxTriangleMesh* cookThroughFile(const NxTriangleMeshDesc& meshDesc) {
    {
        UserStream out(cookedMeshFile, "wb");
        if (!out.isOpen()) return nullptr;
        cookingInterface->cookTriangleMesh(meshDesc, out);
        if (out.failed()) return nullptr;
        // Flush now: a full disk shows here, not in the destructor.
        if (std::fflush(out.file) != 0) return nullptr;
    }
    UserStream in(cookedMeshFile, "rb");
    if (!in.isOpen()) return nullptr;
    return physicsSdk->createTriangleMesh(in);
}
}  // namespace

NxActor* createLevelMeshActor() {
    if (!physicsSdk || !physicsScene) return nullptr;
    if (!cookingInterface) cookingInterface = NxGetCookingLib(NxSdkVersion);
    if (!cookingInterface) {
        std::printf("No cooking library: the level has no collision mesh\n");
        return nullptr;
    }
    cookingInterface->initCooking();

    // Every three consecutive indices form a triangle; up to two trailing
    // points take part in none.
    const LevelGeometry& geometry = levelGeometry;
    const int vertexCount = geometry.vertexCount;
    const bool consistent = vertexCount >= 0 && geometry.vertices.size() >= static_cast<std::size_t>(vertexCount) * 3 &&
                            geometry.indices.size() >= static_cast<std::size_t>(vertexCount);
    if (!consistent || vertexCount / 3 == 0) {
        std::printf("The level's collision mesh is empty: no level collision actor\n");
        return nullptr;
    }
    // The engine refuses a mesh with a coordinate that is not a finite
    // number: say so once, here, before "cooked.bin" is written or read.
    const auto end = geometry.vertices.begin() + std::ptrdiff_t(vertexCount) * 3;
    const auto bad = std::find_if(geometry.vertices.begin(), end, [](float v) { return !std::isfinite(v); });
    if (bad != end) {
        const int vertex = int((bad - geometry.vertices.begin()) / 3);
        std::printf("The level's collision mesh is damaged (vertex %d is not finite): no level collision actor\n",
                    vertex);
        return nullptr;
    }
    NxTriangleMeshDesc meshDesc;
    meshDesc.numVertices = static_cast<unsigned>(vertexCount);
    meshDesc.numTriangles = static_cast<unsigned>(vertexCount / 3);
    meshDesc.pointStrideBytes = 3 * sizeof(float);
    meshDesc.triangleStrideBytes = 3 * sizeof(std::int32_t);
    meshDesc.points = geometry.vertices.data();
    meshDesc.triangles = geometry.indices.data();
    meshDesc.flags = 0;

    NxTriangleMesh* mesh = cookThroughFile(meshDesc);
    if (!mesh) {
        std::printf("Could not cook the level mesh through %s: building it from memory\n", cookedMeshFile);
        mesh = physicsSdk->createTriangleMeshFromDesc(meshDesc);
    }
    if (!mesh) return nullptr;

    NxTriangleMeshShapeDesc shapeDesc;
    shapeDesc.meshData = mesh;
    NxActorDesc actorDesc;  // static: no body
    actorDesc.shapes.push_back(&shapeDesc);
    return physicsScene->createActor(actorDesc);
}
