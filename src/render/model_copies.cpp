// The GL buffers the mesh drawing draws from. Core contexts refuse vertex
// and index data from client memory, so every draw reads buffers:
//   - a record drawn through drawMesh(const Sphere&, pass) is uploaded once
//     and kept, keyed by the record's serial number (a copied record has a
//     number of its own), and uploaded again when its revision moves on;
//   - the array form streams the arrays it is given into two buffers kept
//     for that, at every call.
// Only the vertices the indices reach are copied, and an array too short to
// cover them is left out (the draw feeds its constant instead).
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "models/sphere.h"
#include "render/mesh_draw_internal.h"
#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

// A record's kept copy and the revision it was made from.
struct ModelCopy {
    GpuArrays arrays;
    unsigned revision = 0;
};

struct Buffers {
    GLuint vertexArrayObject = 0;
    GLuint streamVertexBuffer = 0;
    GLuint streamIndexBuffer = 0;
    std::unordered_map<std::uint64_t, ModelCopy> models;  // by Sphere::serial
};

Buffers& buffers() {
    static Buffers instance;
    return instance;
}

std::size_t bytesOf(Attribute attribute, std::size_t vertices) {
    return vertices * std::size_t(attributeInfo[attribute].components) * sizeof(float);
}

// Lays the present arrays out one after another in arrays.offsets and
// fills the bound vertex buffer (usage: GL_STATIC_DRAW or GL_STREAM_DRAW);
// at least minimumBytes are allocated.
void fillVertexBuffer(GpuArrays& arrays, const float* const sources[AttrCount], std::size_t vertices, GLenum usage,
                      GLsizeiptr minimumBytes) {
    GLsizeiptr total = 0;
    for (int i = 0; i < AttrCount; ++i) {
        arrays.offsets[i] = total;
        if (arrays.present[i]) total += GLsizeiptr(bytesOf(Attribute(i), vertices));
    }
    glBufferData(GL_ARRAY_BUFFER, std::max(total, minimumBytes), nullptr, usage);
    for (int i = 0; i < AttrCount; ++i)
        if (arrays.present[i])
            glBufferSubData(GL_ARRAY_BUFFER, arrays.offsets[i], GLsizeiptr(bytesOf(Attribute(i), vertices)),
                            sources[i]);
}

// Fills the index buffer. The element binding is vertex-array state: ours
// is bound while filling.
void fillIndexBuffer(GLuint indexBuffer, const std::uint32_t* indices, int count, GLenum usage) {
    glBindVertexArray(sharedVertexArray());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::size_t(count) * sizeof(std::uint32_t)),
                 count > 0 ? indices : nullptr, usage);
    glBindVertexArray(0);
}

void upload(const Sphere& model, GpuArrays& gpu) {
    const int count = std::max(0, std::min(model.vertexCount, int(model.indexArray.size())));
    const std::size_t needed = verticesReached(model.indexArray.data(), count);
    const std::vector<float>* arrays[AttrCount] = {&model.vertexArray,  &model.normalArray,   &model.texCoordArray,
                                                   &model.tangentArray, &model.binormalArray, &model.basisNormalArray};
    const float* sources[AttrCount];
    for (int i = 0; i < AttrCount; ++i) {
        gpu.present[i] = needed > 0 && arrays[i]->size() >= needed * std::size_t(attributeInfo[i].components);
        sources[i] = arrays[i]->data();
    }
    gpu.drawable = gpu.present[AttrVertex];
    gpu.indexCount = gpu.drawable ? count : 0;
    gpu.boxBounded = !gpu.drawable || boxOfVertices(model.vertexArray.data(), needed, gpu.boxMin, gpu.boxMax);

    if (gpu.vertexBuffer == 0) glGenBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer == 0) glGenBuffers(1, &gpu.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    fillVertexBuffer(gpu, sources, needed, GL_STATIC_DRAW, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    fillIndexBuffer(gpu.indexBuffer, model.indexArray.data(), gpu.indexCount, GL_STATIC_DRAW);
}

}  // namespace

std::size_t verticesReached(const std::uint32_t* indices, int count) {
    if (count <= 0) return 0;
    std::uint32_t highest = 0;
    for (int i = 0; i < count; ++i) highest = std::max(highest, indices[i]);
    return std::size_t(highest) + 1;
}

const GpuArrays& modelCopyOf(const Sphere& model) {
    ModelCopy& copy = buffers().models[model.serial.value()];
    if (copy.arrays.vertexBuffer == 0 || copy.revision != model.revision) {
        copy.revision = model.revision;
        upload(model, copy.arrays);
    }
    return copy.arrays;
}

GpuArrays streamArrays(const float* const sources[AttrCount], const bool wanted[AttrCount], std::size_t vertices,
                       const std::uint32_t* indices, int indexCount) {
    GpuArrays arrays;
    for (int i = 0; i < AttrCount; ++i) arrays.present[i] = wanted[i] && sources[i] != nullptr;
    arrays.indexCount = indexCount;
    Buffers& kept = buffers();
    if (kept.streamVertexBuffer == 0) glGenBuffers(1, &kept.streamVertexBuffer);
    if (kept.streamIndexBuffer == 0) glGenBuffers(1, &kept.streamIndexBuffer);
    arrays.vertexBuffer = kept.streamVertexBuffer;
    arrays.indexBuffer = kept.streamIndexBuffer;
    glBindBuffer(GL_ARRAY_BUFFER, kept.streamVertexBuffer);
    fillVertexBuffer(arrays, sources, vertices, GL_STREAM_DRAW, 4);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    fillIndexBuffer(kept.streamIndexBuffer, indices, indexCount, GL_STREAM_DRAW);
    return arrays;
}

unsigned sharedVertexArray() {
    if (buffers().vertexArrayObject == 0) glGenVertexArrays(1, &buffers().vertexArrayObject);
    return buffers().vertexArrayObject;
}

bool boxOfVertices(const float* vertices, std::size_t count, glm::vec3& boxMin, glm::vec3& boxMax) {
    boxMin = glm::vec3(0.0f);
    boxMax = glm::vec3(0.0f);
    glm::vec3 low(0.0f), high(0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 point(vertices[i * 4], vertices[i * 4 + 1], vertices[i * 4 + 2]);
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
        low = i == 0 ? point : glm::min(low, point);
        high = i == 0 ? point : glm::max(high, point);
    }
    boxMin = low;
    boxMax = high;
    return true;
}

void forgetModelCopies() {
    Buffers& kept = buffers();
    kept.vertexArrayObject = 0;
    kept.streamVertexBuffer = 0;
    kept.streamIndexBuffer = 0;
    kept.models.clear();
}

void releaseModelCopies() {
    for (auto& entry : buffers().models) {
        GpuArrays& gpu = entry.second.arrays;
        if (gpu.vertexBuffer != 0) glDeleteBuffers(1, &gpu.vertexBuffer);
        if (gpu.indexBuffer != 0) glDeleteBuffers(1, &gpu.indexBuffer);
    }
    buffers().models.clear();
}

int cachedModelCount() { return int(buffers().models.size()); }
