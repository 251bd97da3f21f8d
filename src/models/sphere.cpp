// The model record's draw arrays: flat float copies of the load result that
// the renderer hands to GL as vertex attributes.
#include <algorithm>
#include <atomic>

#include "models/models.h"

std::uint64_t ModelSerial::next() {
    // Constant-initialised, so records made before main (the game's
    // globals) count from it too.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

namespace {

// Converts groups of `group` doubles into floats (round to nearest). The
// target gets max(groups in source, minimumEntries) entries; entries that the
// source does not cover stay zero so drawing vertexCount entries is safe.
// A trailing partial group of the source is left out.
std::vector<float> convertGroups(const std::vector<double>& source, std::size_t group, std::size_t minimumEntries) {
    const std::size_t entries = source.size() / group;
    std::vector<float> target(std::max(entries, minimumEntries) * group, 0.0f);
    for (std::size_t i = 0; i < entries * group; ++i) target[i] = static_cast<float>(source[i]);
    return target;
}

// Moves a vec3 scratch array into its float copy, padded with zeros to the
// vertex count, and empties the scratch.
void copyVectors(std::vector<glm::vec3>& scratch, std::vector<float>& target, int vertexCount) {
    const std::size_t entries = std::max(scratch.size(), static_cast<std::size_t>(std::max(vertexCount, 0)));
    std::vector<float> built(entries * 3, 0.0f);
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        built[3 * i] = scratch[i].x;
        built[3 * i + 1] = scratch[i].y;
        built[3 * i + 2] = scratch[i].z;
    }
    target.swap(built);
    scratch.clear();
    scratch.shrink_to_fit();
}

void buildNormalArray(Sphere* record) {
    record->normalArray = convertGroups(record->normals, 3, static_cast<std::size_t>(record->vertexCount));
}

void buildTexCoordArray(Sphere* record) {
    record->texCoordArray = convertGroups(record->uvs, 2, static_cast<std::size_t>(record->vertexCount));
}

}  // namespace

void buildMeshArrays(Sphere* record) {
    if (!record) return;
    const std::size_t count = record->positions.size() / 3;
    std::vector<float> vertices(count * 4, 0.0f);
    record->vertexCount = static_cast<int>(count);
    std::vector<std::uint32_t> indices(count);
    for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<std::uint32_t>(i);
    for (std::size_t i = 0; i < count; ++i) {
        vertices[4 * i] = static_cast<float>(record->positions[3 * i]);
        vertices[4 * i + 1] = static_cast<float>(record->positions[3 * i + 1]);
        vertices[4 * i + 2] = static_cast<float>(record->positions[3 * i + 2]);
        vertices[4 * i + 3] = 1.0f;
    }
    record->vertexArray.swap(vertices);
    record->indexArray.swap(indices);
    buildTexCoordArray(record);
    buildNormalArray(record);
    // Tangent arrays from an earlier texture load must still cover every
    // vertex the draw reads; a later colour texture load rebuilds them.
    for (std::vector<float>* tangentSpace : {&record->tangentArray, &record->binormalArray, &record->basisNormalArray})
        if (!tangentSpace->empty()) tangentSpace->resize(count * 3, 0.0f);
    ++record->revision;
}

void copyTangentArray(Sphere* record) { copyVectors(record->tangents, record->tangentArray, record->vertexCount); }

void copyBinormalArray(Sphere* record) { copyVectors(record->binormals, record->binormalArray, record->vertexCount); }

void copyBasisNormalArray(Sphere* record) {
    copyVectors(record->basisNormals, record->basisNormalArray, record->vertexCount);
    ++record->revision;
}

void loadModel(Sphere* record, const char* path) {
    loadDestModel = record;
    loadModelFile(path ? path : "");
    loadDestModel = nullptr;
    buildMeshArrays(record);
}
