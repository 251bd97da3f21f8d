// Attribute and uniform locations: every name the mesh drawing feeds or
// sets, looked up once per program and kept until the programs are rebuilt.
#include <GL/glew.h>

#include <unordered_map>

#include "render/mesh_draw_internal.h"

// Constants: a zero tangent frame tells the lit shader to ignore the normal map.
const AttributeInfo attributeInfo[AttrCount] = {
    {"vertex", 4, {0, 0, 0, 1}},  {"normal", 3, {0, 1, 0, 1}},   {"TexCoord0", 2, {0, 0, 0, 1}},
    {"tangent", 3, {0, 0, 0, 1}}, {"binormal", 3, {0, 0, 0, 1}}, {"vnormal", 3, {0, 0, 0, 1}},
};

namespace {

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
    "ray_bright_min",
    "ray_bright_max",
    "use_color_texture",
    "use_normal_map",
};

std::unordered_map<unsigned, ProgramLocations>& knownPrograms() {
    static std::unordered_map<unsigned, ProgramLocations> programs;
    return programs;
}

}  // namespace

const ProgramLocations& locationsOf(unsigned program) {
    auto found = knownPrograms().find(program);
    if (found != knownPrograms().end()) return found->second;
    ProgramLocations entry;
    // A program that failed to link answers -1 for everything (and GL may
    // flag the query); nothing is then fed or uploaded.
    GLint linked = 0;
    if (program != 0 && glIsProgram(program)) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    for (int i = 0; i < UniformCount; ++i)
        entry.uniforms[i] = linked ? glGetUniformLocation(program, uniformNames[i]) : -1;
    for (int i = 0; i < AttrCount; ++i)
        entry.attributes[i] = linked ? glGetAttribLocation(program, attributeInfo[i].name) : -1;
    return knownPrograms().emplace(program, entry).first->second;
}

void forgetProgramLocations() { knownPrograms().clear(); }
