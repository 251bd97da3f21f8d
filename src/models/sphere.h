// The drawable model record and the level's collision geometry record.
// Both own their arrays by value: copying a record copies its arrays, and
// rebuilding replaces them. A record's GL textures are names only: whoever
// frees a record releases them first (deleteModel, releaseModelTextures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

// A number that no other record has had in this run, taken when the record
// is made. Copying or assigning a record never copies it: the copy (or the
// record assigned to, whose arrays are now another's) takes a new number,
// so whatever is kept by number (the renderer's GPU copies) is never
// mistaken for a copy's, nor for that of a record made where a freed one lay.
class ModelSerial {
public:
    ModelSerial() : value_(next()) {}
    ModelSerial(const ModelSerial&) : value_(next()) {}
    ModelSerial& operator=(const ModelSerial&) {
        value_ = next();
        return *this;
    }
    std::uint64_t value() const { return value_; }

private:
    static std::uint64_t next();
    std::uint64_t value_;
};

struct Sphere {
    unsigned colorTexture = 0;   // GL texture name of the colour map; 0 = none
    unsigned normalTexture = 0;  // GL texture name of the normal map; 0 = none
    // The loaded normal map bends no normal (normalMapTexelsAreFlat), so the
    // lit pass may leave it out; set by loadNormalMap, false after a failed load.
    bool normalMapFlat = false;
    bool rotating = false;  // scenery drawing turns it by rotationSpeed * clock
    glm::vec3 rotationAxis{0.0f};
    bool translated = false;  // scenery drawing moves it to position
    glm::vec3 position{0.0f};
    float rotationSpeed = 0.0f;  // degrees per second

    // Load result: one entry per polygon vertex, in load order.
    std::vector<double> uvs;        // u, v
    std::vector<double> normals;    // x, y, z
    std::vector<double> positions;  // x, y, z
    // Tangent-space scratch, empty outside buildTangentSpace.
    std::vector<glm::vec3> tangents;
    std::vector<glm::vec3> binormals;
    std::vector<glm::vec3> basisNormals;

    // Draw arrays, vertexCount entries each once built (short sources are
    // padded with zeros so drawing never reads past them).
    std::vector<float> texCoordArray;       // 2 per vertex ("TexCoord0")
    std::vector<float> normalArray;         // 3 per vertex ("normal")
    std::vector<float> vertexArray;         // 4 per vertex, w = 1 ("vertex")
    std::vector<float> tangentArray;        // 3 per vertex ("tangent"); empty until a colour texture loads
    std::vector<float> binormalArray;       // 3 per vertex ("binormal")
    std::vector<float> basisNormalArray;    // 3 per vertex ("vnormal")
    std::vector<std::uint32_t> indexArray;  // entry i holds i
    int vertexCount = 0;

    // Bumped whenever any draw array is rebuilt, so the renderer knows when
    // its GPU copy is stale.
    unsigned revision = 0;
    // Which record this is, for the renderer's GPU copy (see ModelSerial).
    ModelSerial serial;
};

// True when every one of texelCount RGB texels encodes the straight-up
// tangent-space normal (128, 128, 255) give or take one step: red and green
// within 127..129, blue 254 or 255. No texels answers false.
bool normalMapTexelsAreFlat(const unsigned char* rgb, std::size_t texelCount);

struct LevelGeometry {
    std::vector<double> coords;         // x, y, z per polygon vertex, only while loading
    std::vector<float> vertices;        // 3 * vertexCount
    std::vector<std::int32_t> indices;  // 0 .. vertexCount - 1
    int vertexCount = 0;
};
