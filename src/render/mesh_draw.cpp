// drawMesh: the one routine that issues geometry. Each pass selects its
// program, uploads its uniforms from the shared matrices and light values,
// feeds its attributes and draws indexed triangles.
//
// Core contexts refuse client-memory arrays, so the data goes through
// buffer objects: a record drawn through drawMesh(const Sphere&, pass) is
// uploaded once and kept (re-uploaded when Sphere::revision or its arrays
// change); the pointer form streams the arrays it is given at every call.
// Attribute and uniform locations are looked up once per program.
//
// The lit pass draws with a lean copy of its program (litProgramFor) where
// the glow light is black or the record's normal map is flat (as its loader
// found it): on a software rasteriser those two terms cost almost half of a
// lit pixel even when they add nothing.
#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <vector>

#include "core/globals.h"
#include "models/sphere.h"
#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

// ---- Attributes -----------------------------------------------------------

enum Attribute { AttrVertex, AttrNormal, AttrTexCoord, AttrTangent, AttrBinormal, AttrBasisNormal, AttrCount };

struct AttributeInfo {
    const char* name;
    int components;
    float constant[4];  // fed when the array is missing or too short
};

// Constants: a zero tangent frame tells the lit shader to ignore the normal map.
const AttributeInfo attributeInfo[AttrCount] = {
    {"vertex", 4, {0, 0, 0, 1}},  {"normal", 3, {0, 1, 0, 1}},   {"TexCoord0", 2, {0, 0, 0, 1}},
    {"tangent", 3, {0, 0, 0, 1}}, {"binormal", 3, {0, 0, 0, 1}}, {"vnormal", 3, {0, 0, 0, 1}},
};

// Which attributes each pass feeds, by RenderPass value.
const bool passAttributes[5][AttrCount] = {
    {true, false, false, false, false, false},  // PassShadow
    {true, true, true, true, true, true},       // PassLit
    {true, false, false, false, false, false},  // PassRay
    {true, false, true, false, false, false},   // PassRayOverlay
    {true, false, true, false, false, false},   // PassPicture
};

// ---- Uniforms -------------------------------------------------------------

enum Uniform {
    UPerspective,
    UView,
    UModel,
    UColor,
    UTexSampler,
    UTexSamplerRay,
    ULightPosition,
    UEyePosition,
    ULightColor,
    UAmbientColor,
    UNormalMapSampler,
    UShadowMap,
    UShadowMap0,
    UShadowMap1,
    UShadowMap2,
    UShadowMap3,
    UShadowMap4,
    UShadowMap5,
    ULightPositionGlow,
    ULightColorGlow,
    UAmbientColorGlow,
    UTextureMatrix,
    UGlowTextureMatrix0,
    UGlowTextureMatrix1,
    UGlowTextureMatrix2,
    UGlowTextureMatrix3,
    UGlowTextureMatrix4,
    UGlowTextureMatrix5,
    URayCenter,
    UUseColorTexture,
    UUseNormalMap,
    UniformCount
};

const char* const uniformNames[UniformCount] = {
    "perspective",
    "view",
    "model",
    "color",
    "TexSampler",
    "TexSamplerRay",
    "light_position",
    "eye_position",
    "light_color",
    "ambient_color",
    "normalMapSampler",
    "ShadowMap",
    "ShadowMap0",
    "ShadowMap1",
    "ShadowMap2",
    "ShadowMap3",
    "ShadowMap4",
    "ShadowMap5",
    "light_position_glow",
    "light_color_glow",
    "ambient_color_glow",
    "texture_matrix",
    "glow_texture_matrix0",
    "glow_texture_matrix1",
    "glow_texture_matrix2",
    "glow_texture_matrix3",
    "glow_texture_matrix4",
    "glow_texture_matrix5",
    "ray_center",
    "use_color_texture",
    "use_normal_map",
};

struct ProgramLocations {
    GLint uniforms[UniformCount];
    GLint attributes[AttrCount];
};

// ---- GPU copies -----------------------------------------------------------

// What identifies the arrays a record's GPU copy was made from.
struct SourceSnapshot {
    unsigned revision = 0;
    int vertexCount = 0;
    const void* data[AttrCount + 1] = {};
    size_t sizes[AttrCount + 1] = {};
    std::uint32_t fingerprint = 0;
    bool operator==(const SourceSnapshot& other) const {
        return revision == other.revision && vertexCount == other.vertexCount && fingerprint == other.fingerprint &&
               std::equal(std::begin(data), std::end(data), std::begin(other.data)) &&
               std::equal(std::begin(sizes), std::end(sizes), std::begin(other.sizes));
    }
};

struct GpuModel {
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    bool present[AttrCount] = {};  // array long enough for every index drawn
    GLintptr offsets[AttrCount] = {};
    int indexCount = 0;     // indices that may be drawn
    bool drawable = false;  // the vertex array covers every index
    glm::vec3 boxMin{0.0f}, boxMax{0.0f};  // of the drawn vertices, model space
    SourceSnapshot source;
};

struct RendererState {
    GLuint vertexArrayObject = 0;
    GLuint streamVertexBuffer = 0;
    GLuint streamIndexBuffer = 0;
    std::unordered_map<GLuint, ProgramLocations> locations;
    std::unordered_map<const Sphere*, GpuModel> models;
    // Camera of the last light-shaft pass (world -> clip): aims the overlay's streaks.
    glm::mat4 rayViewProjection{1.0f};
};

RendererState& state() {
    static RendererState instance;
    return instance;
}

// leftOut: the LitLeftOut mask of a lit draw (0 for the other passes).
unsigned programForPass(int pass, int leftOut) {
    switch (pass) {
        case PassShadow:
            return shadowProgram;
        case PassLit:
            return litProgramFor(leftOut);
        case PassRay:
            return rayProgram;
        case PassRayOverlay:
            return rayRenderProgram;
        case PassPicture:
            return menuProgram;
        default:
            return 0;
    }
}

const ProgramLocations& locationsOf(GLuint program) {
    auto found = state().locations.find(program);
    if (found != state().locations.end()) return found->second;
    ProgramLocations entry;
    // A program that failed to link answers -1 for everything (and GL may
    // flag the query); nothing is then fed or uploaded.
    GLint linked = 0;
    if (program != 0 && glIsProgram(program)) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    for (int i = 0; i < UniformCount; ++i)
        entry.uniforms[i] = linked ? glGetUniformLocation(program, uniformNames[i]) : -1;
    for (int i = 0; i < AttrCount; ++i)
        entry.attributes[i] = linked ? glGetAttribLocation(program, attributeInfo[i].name) : -1;
    return state().locations.emplace(program, entry).first->second;
}

GLuint vertexArrayObject() {
    if (state().vertexArrayObject == 0) glGenVertexArrays(1, &state().vertexArrayObject);
    return state().vertexArrayObject;
}

void setMatrix(const ProgramLocations& at, Uniform which, const glm::mat4& value) {
    if (at.uniforms[which] >= 0) glUniformMatrix4fv(at.uniforms[which], 1, GL_FALSE, glm::value_ptr(value));
}
void setVec3(const ProgramLocations& at, Uniform which, const glm::vec3& value) {
    if (at.uniforms[which] >= 0) glUniform3fv(at.uniforms[which], 1, glm::value_ptr(value));
}
void setVec4(const ProgramLocations& at, Uniform which, const glm::vec4& value) {
    if (at.uniforms[which] >= 0) glUniform4fv(at.uniforms[which], 1, glm::value_ptr(value));
}
void setInt(const ProgramLocations& at, Uniform which, int value) {
    if (at.uniforms[which] >= 0) glUniform1i(at.uniforms[which], value);
}

// The lit pass's own texture set-up: colour map on its unit with the chosen
// filters (texture-object state, so they stay), normal map on its unit,
// which stays the active unit.
void bindLitTextures(unsigned colorTexture, unsigned normalTexture) {
    glActiveTexture(GL_TEXTURE0 + UnitColorMap);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    static const GLint filters[4][2] = {{GL_NEAREST, GL_NEAREST},
                                        {GL_LINEAR, GL_LINEAR},
                                        {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
                                        {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR}};
    if (textureFilterMode >= 1 && textureFilterMode <= 4) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters[textureFilterMode - 1][0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters[textureFilterMode - 1][1]);
    }
    glActiveTexture(GL_TEXTURE0 + UnitNormalMap);
    glBindTexture(GL_TEXTURE_2D, normalTexture);
}

// Which parts of the lit shader this draw may leave out (LitLeftOut mask).
// The glow term is dropped exactly when the shader's own test would skip it;
// the normal map when there is none or the loader found it flat (model: the
// drawn record, null for the array form, whose map always stays in).
int litLeftOut(unsigned normalTexture, const Sphere* model) {
    int leftOut = 0;
    if (!(std::max(glowLightColor.r, std::max(glowLightColor.g, glowLightColor.b)) > 0.0f))
        leftOut |= LitWithoutGlowLight;
    if (normalTexture == 0 || (model != nullptr && model->normalMapFlat)) leftOut |= LitWithoutNormalMap;
    return leftOut;
}

// Where the glowing core lies in the light-shaft image (texture coordinates).
glm::vec2 rayCenter() {
    glm::vec4 clip = state().rayViewProjection * glm::vec4(glowLightPosition, 1.0f);
    if (clip.w <= 1e-6f) return glm::vec2(0.5f);
    return glm::vec2(clip.x / clip.w, clip.y / clip.w) * 0.5f + 0.5f;
}

void uploadUniforms(const ProgramLocations& at, int pass, unsigned colorTexture, unsigned normalTexture) {
    switch (pass) {
        case PassShadow:
            setMatrix(at, UPerspective, lightProjectionMatrix);
            setMatrix(at, UView, lightViewMatrix);
            setMatrix(at, UModel, modelMatrix);
            break;
        case PassLit:
            setVec3(at, ULightPosition, lightPosition);
            setVec3(at, UEyePosition, eyePosition);
            setVec4(at, ULightColor, lightColor);
            setVec4(at, UAmbientColor, ambientColor);
            setInt(at, UTexSampler, UnitColorMap);
            setInt(at, UNormalMapSampler, UnitNormalMap);
            setInt(at, UShadowMap, UnitShadowMap);
            for (int face = 0; face < 6; ++face) setInt(at, Uniform(UShadowMap0 + face), glowFaceUnits[face]);
            setVec3(at, ULightPositionGlow, glowLightPosition);
            setVec4(at, ULightColorGlow, glowLightColor);
            setVec4(at, UAmbientColorGlow, glowAmbientColor);
            setVec4(at, UColor, litColor);
            setMatrix(at, UPerspective, projectionMatrix);
            setMatrix(at, UView, viewMatrix);
            setMatrix(at, UModel, modelMatrix);
            setMatrix(at, UTextureMatrix, textureMatrix);
            for (int face = 0; face < 6; ++face)
                setMatrix(at, Uniform(UGlowTextureMatrix0 + face), glowTextureMatrix[face]);
            // Our own two switches: texture name 0 means "none" for the shader.
            setInt(at, UUseColorTexture, colorTexture != 0 ? 1 : 0);
            setInt(at, UUseNormalMap, normalTexture != 0 ? 1 : 0);
            break;
        case PassRay:
            setMatrix(at, UPerspective, projectionMatrix);
            setMatrix(at, UView, viewMatrix);
            setMatrix(at, UModel, modelMatrix);
            setVec4(at, UColor, drawColor);
            state().rayViewProjection = projectionMatrix * viewMatrix;
            break;
        case PassRayOverlay:
            setInt(at, UTexSamplerRay, UnitLightShaft);
            setMatrix(at, UPerspective, projectionMatrix);
            setMatrix(at, UView, viewMatrix);
            setMatrix(at, UModel, modelMatrix);
            if (at.uniforms[URayCenter] >= 0) glUniform2fv(at.uniforms[URayCenter], 1, glm::value_ptr(rayCenter()));
            break;
        case PassPicture:
            setMatrix(at, UPerspective, projectionMatrix);
            setMatrix(at, UView, viewMatrix);
            setMatrix(at, UModel, modelMatrix);
            setVec4(at, UColor, drawColor);
            setInt(at, UTexSampler, UnitColorMap);
            break;
    }
}

// Feeds the pass's attributes from buffer, draws and undoes the enables.
// present/offsets describe which arrays lie in the bound vertex buffer.
void feedAndDraw(const ProgramLocations& at, int pass, GLuint vertexBuffer, const bool present[AttrCount],
                 const GLintptr offsets[AttrCount], GLuint indexBuffer, int indexCount) {
    glBindVertexArray(vertexArrayObject());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    GLint enabled[AttrCount];
    int enabledCount = 0;
    for (int i = 0; i < AttrCount; ++i) {
        GLint location = at.attributes[i];
        if (!passAttributes[pass][i] || location < 0) continue;  // the program does not use it
        if (present[i]) {
            glEnableVertexAttribArray(GLuint(location));
            glVertexAttribPointer(GLuint(location), attributeInfo[i].components, GL_FLOAT, GL_FALSE, 0,
                                  reinterpret_cast<const void*>(offsets[i]));
            enabled[enabledCount++] = location;
        } else {
            glVertexAttrib4fv(GLuint(location), attributeInfo[i].constant);
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    for (int i = 0; i < enabledCount; ++i) glDisableVertexAttribArray(GLuint(enabled[i]));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool knownPass(int pass) { return pass >= PassShadow && pass <= PassPicture; }

// Bounding box of the first `count` vertices (4 floats each, model space).
void boxOfVertices(const float* vertices, size_t count, glm::vec3& boxMin, glm::vec3& boxMax) {
    boxMin = glm::vec3(0.0f);
    boxMax = glm::vec3(0.0f);
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3 point(vertices[i * 4], vertices[i * 4 + 1], vertices[i * 4 + 2]);
        boxMin = i == 0 ? point : glm::min(boxMin, point);
        boxMax = i == 0 ? point : glm::max(boxMax, point);
    }
}

// Whether a draw of the box can show, noting where it lands (draw_bounds.cpp).
// The screen-quad passes always draw.
bool placeOnTarget(int pass, const glm::vec3& boxMin, const glm::vec3& boxMax) {
    if (!drawBoundsEnabled()) return true;
    glm::mat4 toClip;
    if (pass == PassShadow)
        toClip = lightProjectionMatrix * lightViewMatrix * modelMatrix;
    else if (pass == PassLit || pass == PassRay)
        toClip = projectionMatrix * viewMatrix * modelMatrix;
    else
        return true;
    const DrawPlacement placement = placeDraw(toClip, boxMin, boxMax);
    if (!placement.visible) return false;
    const bool bright = std::max(drawColor.r, std::max(drawColor.g, drawColor.b)) > 0.0f;
    noteDrawPlaced(pass, placement, bright);
    return true;
}

// The overlay only where the light-shaft image can add light.
void drawOverlayWithin(const ProgramLocations& at, const GpuModel& gpu) {
    const OverlayRegion region =
        lightShaftOverlayRegion(rayCenter(), lightShaftDensity, lightShaftSampleCount, lightShaftImageSize);
    if (region.nothing) return;
    beginOverlayScissor(region);
    feedAndDraw(at, PassRayOverlay, gpu.vertexBuffer, gpu.present, gpu.offsets, gpu.indexBuffer, gpu.indexCount);
    endOverlayScissor(region);
}

// Common head of both forms, for a known pass. model: the drawn record
// (record form) or null (array form).
void beginPass(int pass, unsigned colorTexture, unsigned normalTexture, const Sphere* model,
               const ProgramLocations*& at) {
    int leftOut = 0;
    if (pass == PassLit) {
        bindLitTextures(colorTexture, normalTexture);
        leftOut = litLeftOut(normalTexture, model);
    }
    unsigned program = programForPass(pass, leftOut);
    glUseProgram(program);
    at = &locationsOf(program);
    uploadUniforms(*at, pass, colorTexture, normalTexture);
}

std::uint32_t fingerprintOf(const Sphere& model) {
    // A few sampled floats: tells a new record at a freed record's address
    // (same revision, same sizes) from the one whose copy we keep.
    std::uint32_t hash = 2166136261u;
    const std::vector<float>& values = model.vertexArray;
    size_t count = values.size();
    for (size_t k = 0; k < 16 && count > 0; ++k) {
        size_t index = (count - 1) * k / 15;
        std::uint32_t bits;
        std::memcpy(&bits, &values[index], sizeof bits);
        hash = (hash ^ bits) * 16777619u;
    }
    return hash;
}

SourceSnapshot snapshotOf(const Sphere& model) {
    SourceSnapshot snapshot;
    snapshot.revision = model.revision;
    snapshot.vertexCount = model.vertexCount;
    const std::vector<float>* arrays[AttrCount] = {&model.vertexArray,  &model.normalArray,   &model.texCoordArray,
                                                   &model.tangentArray, &model.binormalArray, &model.basisNormalArray};
    for (int i = 0; i < AttrCount; ++i) {
        snapshot.data[i] = arrays[i]->data();
        snapshot.sizes[i] = arrays[i]->size();
    }
    snapshot.data[AttrCount] = model.indexArray.data();
    snapshot.sizes[AttrCount] = model.indexArray.size();
    snapshot.fingerprint = fingerprintOf(model);
    return snapshot;
}

void uploadModel(const Sphere& model, GpuModel& gpu) {
    gpu.source = snapshotOf(model);
    int count = std::max(0, std::min(model.vertexCount, int(model.indexArray.size())));
    std::uint32_t highest = 0;
    for (int i = 0; i < count; ++i) highest = std::max(highest, model.indexArray[size_t(i)]);
    size_t needed = count > 0 ? size_t(highest) + 1 : 0;  // vertices the indices reach

    const std::vector<float>* arrays[AttrCount] = {&model.vertexArray,  &model.normalArray,   &model.texCoordArray,
                                                   &model.tangentArray, &model.binormalArray, &model.basisNormalArray};
    GLsizeiptr total = 0;
    for (int i = 0; i < AttrCount; ++i) {
        size_t floats = needed * size_t(attributeInfo[i].components);
        gpu.present[i] = needed > 0 && arrays[i]->size() >= floats;
        gpu.offsets[i] = total;
        if (gpu.present[i]) total += GLsizeiptr(floats * sizeof(float));
    }
    gpu.drawable = gpu.present[AttrVertex];
    gpu.indexCount = gpu.drawable ? count : 0;
    if (gpu.drawable) boxOfVertices(model.vertexArray.data(), needed, gpu.boxMin, gpu.boxMax);

    if (gpu.vertexBuffer == 0) glGenBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer == 0) glGenBuffers(1, &gpu.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, total, nullptr, GL_STATIC_DRAW);
    for (int i = 0; i < AttrCount; ++i) {
        if (!gpu.present[i]) continue;
        GLsizeiptr bytes = GLsizeiptr(needed * size_t(attributeInfo[i].components) * sizeof(float));
        glBufferSubData(GL_ARRAY_BUFFER, gpu.offsets[i], bytes, arrays[i]->data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The element binding is vertex-array state: bind ours while filling.
    glBindVertexArray(vertexArrayObject());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(gpu.indexCount) * sizeof(std::uint32_t)),
                 gpu.indexCount > 0 ? model.indexArray.data() : nullptr, GL_STATIC_DRAW);
    glBindVertexArray(0);
}

}  // namespace

void drawMesh(const Sphere& model, int pass) {
    if (!knownPass(pass)) return;  // draws nothing, touches no GL state
    GpuModel& gpu = state().models[&model];
    if (gpu.vertexBuffer == 0 || !(gpu.source == snapshotOf(model))) uploadModel(model, gpu);
    const ProgramLocations* at = nullptr;
    beginPass(pass, model.colorTexture, model.normalTexture, &model, at);
    if (gpu.drawable && gpu.indexCount > 0 && placeOnTarget(pass, gpu.boxMin, gpu.boxMax)) {
        if (pass == PassRayOverlay)
            drawOverlayWithin(*at, gpu);
        else
            feedAndDraw(*at, pass, gpu.vertexBuffer, gpu.present, gpu.offsets, gpu.indexBuffer, gpu.indexCount);
    }
    glUseProgram(0);
}

void drawMesh(unsigned colorTexture, unsigned normalTexture, const float* vertices, const float* normals,
              const float* texCoords, const float* tangents, const float* binormals, const float* basisNormals,
              const std::uint32_t* indices, int indexCount, int pass) {
    if (!knownPass(pass)) return;  // draws nothing, touches no GL state
    const ProgramLocations* at = nullptr;
    beginPass(pass, colorTexture, normalTexture, nullptr, at);
    if (indexCount > 0 && indices != nullptr && vertices != nullptr) {
        // The arrays are taken on trust (each covers every index drawn), as
        // the callers pass whole records; only what this pass and program
        // read is copied.
        std::uint32_t highest = 0;
        for (int i = 0; i < indexCount; ++i) highest = std::max(highest, indices[i]);
        size_t needed = size_t(highest) + 1;
        glm::vec3 boxMin, boxMax;
        boxOfVertices(vertices, needed, boxMin, boxMax);
        if (!placeOnTarget(pass, boxMin, boxMax)) {
            glUseProgram(0);
            return;
        }
        const float* sources[AttrCount] = {vertices, normals, texCoords, tangents, binormals, basisNormals};
        bool present[AttrCount] = {};
        GLintptr offsets[AttrCount] = {};
        GLsizeiptr total = 0;
        for (int i = 0; i < AttrCount; ++i) {
            present[i] = sources[i] != nullptr && passAttributes[pass][i] && at->attributes[i] >= 0;
            offsets[i] = total;
            if (present[i]) total += GLsizeiptr(needed * size_t(attributeInfo[i].components) * sizeof(float));
        }
        RendererState& renderer = state();
        if (renderer.streamVertexBuffer == 0) glGenBuffers(1, &renderer.streamVertexBuffer);
        if (renderer.streamIndexBuffer == 0) glGenBuffers(1, &renderer.streamIndexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, renderer.streamVertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, std::max<GLsizeiptr>(total, 4), nullptr, GL_STREAM_DRAW);
        for (int i = 0; i < AttrCount; ++i) {
            if (!present[i]) continue;
            glBufferSubData(GL_ARRAY_BUFFER, offsets[i],
                            GLsizeiptr(needed * size_t(attributeInfo[i].components) * sizeof(float)), sources[i]);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(vertexArrayObject());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, renderer.streamIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(indexCount) * sizeof(std::uint32_t)), indices,
                     GL_STREAM_DRAW);
        glBindVertexArray(0);
        feedAndDraw(*at, pass, renderer.streamVertexBuffer, present, offsets, renderer.streamIndexBuffer, indexCount);
    }
    glUseProgram(0);
}

void forgetRendererGpuState() {
    RendererState& renderer = state();
    renderer.vertexArrayObject = 0;
    renderer.streamVertexBuffer = 0;
    renderer.streamIndexBuffer = 0;
    renderer.locations.clear();
    renderer.models.clear();
    forgetDrawBounds();
}

void releaseModelCopies() {
    for (auto& entry : state().models) {
        GpuModel& gpu = entry.second;
        if (gpu.vertexBuffer != 0) glDeleteBuffers(1, &gpu.vertexBuffer);
        if (gpu.indexBuffer != 0) glDeleteBuffers(1, &gpu.indexBuffer);
    }
    state().models.clear();
}

int cachedModelCount() { return int(state().models.size()); }
