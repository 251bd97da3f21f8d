// Internals of the mesh drawing, one job to a file:
//   mesh_draw.cpp          drawMesh: a pass's program, uniforms and attributes, and the draw call
//   model_copies.cpp       the GL buffers drawn from: each record's kept copy (by serial number),
//                          the arrays streamed for one draw of the array form, the vertex array object
//   program_locations.cpp  attribute and uniform locations, looked up once per program
//   lean_lit.cpp           the lean copies of the lit program and which one a draw may use
//   light_shaft_image.cpp  the camera the light-shaft image was drawn with, which aims the overlay
// Everything here needs the context current that the names belong to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>

struct Sphere;

// ---- Attributes (program_locations.cpp) -----------------------------------

enum Attribute { AttrVertex, AttrNormal, AttrTexCoord, AttrTangent, AttrBinormal, AttrBasisNormal, AttrCount };

struct AttributeInfo {
    const char* name;   // as the programs declare it
    int components;     // floats per vertex
    float constant[4];  // fed when the array is missing or too short
};
extern const AttributeInfo attributeInfo[AttrCount];

// ---- Uniform and attribute locations (program_locations.cpp) ---------------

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
    UShadowMap0,  // faces 0 to 5 follow in order
    UShadowMap1,
    UShadowMap2,
    UShadowMap3,
    UShadowMap4,
    UShadowMap5,
    ULightPositionGlow,
    ULightColorGlow,
    UAmbientColorGlow,
    UTextureMatrix,
    UGlowTextureMatrix0,  // faces 0 to 5 follow in order
    UGlowTextureMatrix1,
    UGlowTextureMatrix2,
    UGlowTextureMatrix3,
    UGlowTextureMatrix4,
    UGlowTextureMatrix5,
    URayCenter,
    URayBrightMin,
    URayBrightMax,
    UUseColorTexture,
    UUseNormalMap,
    UniformCount
};

// Where a program takes each uniform and attribute; -1 for what it does not
// use (everything, for a program that failed to link).
struct ProgramLocations {
    int uniforms[UniformCount];
    int attributes[AttrCount];
};
// The program's locations, looked up at its first use and kept.
const ProgramLocations& locationsOf(unsigned program);
// Drops the kept locations (the programs were rebuilt, or the context replaced).
void forgetProgramLocations();

// ---- GL buffers drawn from (model_copies.cpp) -----------------------------

// Vertex arrays in one vertex buffer (one block per attribute present) and
// indices in an index buffer, with what a draw needs to know of them.
struct GpuArrays {
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    bool present[AttrCount] = {};            // the array covers every vertex the indices reach
    std::ptrdiff_t offsets[AttrCount] = {};  // bytes into vertexBuffer
    int indexCount = 0;                      // indices that may be drawn
    bool drawable = false;                   // the positions cover every index
    glm::vec3 boxMin{0.0f}, boxMax{0.0f};    // of the vertices drawn, model space
    bool boxBounded = true;                  // false: a vertex is not finite, the box bounds nothing
};

// The record's kept copy, keyed by its serial number: uploaded at its first
// draw and again whenever its revision has moved on since. Copies of
// records that are gone stay until releaseModelCopies.
const GpuArrays& modelCopyOf(const Sphere& model);
// Number of vertices that indices[0 .. count) reach (highest index + 1); 0 for none.
std::size_t verticesReached(const std::uint32_t* indices, int count);
// The arrays of one array-form draw in the stream buffers, valid until the
// next call: the first `vertices` entries of each wanted array (not null),
// and the indices. The caller vouches that the arrays hold that many
// (verticesReached of the indices); drawable and the box are not filled in.
GpuArrays streamArrays(const float* const sources[AttrCount], const bool wanted[AttrCount], std::size_t vertices,
                       const std::uint32_t* indices, int indexCount);
// The one vertex array object every draw binds.
unsigned sharedVertexArray();
// Bounding box of the first count vertices (4 floats each, model space);
// zero for none. False when a vertex is not finite (NaN or infinite): then
// the box bounds nothing and is left zero, so no bound is worked out from it.
bool boxOfVertices(const float* vertices, std::size_t count, glm::vec3& boxMin, glm::vec3& boxMax);
// Drops every buffer name without deleting it (a new context).
void forgetModelCopies();

// ---- Lean copies of the lit program (lean_lit.cpp) -------------------------

// The LitLeftOut mask (render_internal.h) a lit draw may use: the glow term
// when the glow light is black (exactly when the shader's own test would
// skip it), the normal map when there is none or the loader found it flat
// (model: the drawn record; null for the array form, whose map always stays in).
int litLeftOut(unsigned normalTexture, const Sphere* model);

// ---- The light-shaft image (light_shaft_image.cpp) -------------------------

// Notes the camera (world -> clip) a PassRay draw into the light-shaft
// image uses; the last one noted is the image's.
void noteLightShaftCamera(const glm::mat4& worldToClip);
// Where a world point lies in the light-shaft image as its camera saw it
// (texture coordinates, 0..1 across the image); the image's centre for a
// point at or behind that camera's eye.
glm::vec2 lightShaftImagePoint(const glm::vec3& world);
