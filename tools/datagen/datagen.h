// The data generator: writes the game's whole run-time tree (models,
// textures, pictures, sounds) from tables in code. Every run writes the same
// bytes. Paths are the game's own ("Common\\Map01\\testK.fbx").
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace datagen {

// Prints "qv_datagen: what" and ends the run with a failure: the tree is
// never left half-written without saying so.
[[noreturn]] void fail(const std::string& what);

// Root folder of the run-time tree; set once by main.
void setOutputRoot(const std::string& root);
// Host path of a game path under the root; creates the folders on the way.
std::string outputPath(const std::string& gamePath);

// A triangle list: one position, normal and uv per corner, counter-clockwise
// front faces seen from outside, world coordinates (node transforms are
// identity in every file).
struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;

    // One triangle; its normal is the face normal of the winding.
    void addTriangle(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec2 uv0, glm::vec2 uv1, glm::vec2 uv2);
    // A planar quad p0 p1 p2 p3 (counter-clockwise from the front), two triangles.
    void addQuad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec2 uvScale = glm::vec2(1.0f));
    // A closed box with outward faces; uvs repeat once per uvUnit world units.
    void addBox(glm::vec3 min, glm::vec3 max, float uvUnit = 4.0f);
    // A box seen from inside (faces point inwards): rooms and enclosures.
    void addInwardBox(glm::vec3 min, glm::vec3 max, float uvUnit = 8.0f);
    // A closed cylinder around an axis (0 x, 1 y, 2 z) through centre.
    void addCylinder(glm::vec3 centre, float radius, float halfLength, int axis, int segments = 24);
    // A closed six-sided solid from its corners: bottom four, then the top
    // four above them, in the same order around. Faces are turned outwards
    // whatever the order's winding; uvs are planar, one repeat per uvUnit.
    void addHexahedron(const glm::vec3 (&corners)[8], float uvUnit = 4.0f);
    // A UV sphere.
    void addSphere(glm::vec3 centre, float radius, int rings = 16, int segments = 24);
    // Appends another mesh transformed by a matrix (normals by its rotation part).
    void append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.0f));
};

// A level's floor slab: its footprint x0..x1, z0..z1 and the height of its top.
struct Slab {
    float x0, x1, z0, z1, top;
};
// The slab as a closed box `thickness` deep under its top; uvs repeat once
// per 4 world units.
void addSlab(Mesh& mesh, const Slab& slab, float thickness);
// A block standing upright on a four-cornered foot (x, z pairs in the
// hexahedron's corner order) from `bottom` to `top`.
void addBlockOnFoot(Mesh& mesh, const glm::vec2 (&foot)[4], float bottom, float top, float uvUnit = 4.0f);

// Writes an ASCII FBX 7.4 file: one mesh node with identity transform, one
// material whose diffuse texture names textureFile (may be empty).
void writeFbx(const std::string& gamePath, const Mesh& mesh, const std::string& textureFile = "");

using Rgb = glm::u8vec3;
using Rgba = glm::u8vec4;

// A headerless size x size x 3 RGB file; texel(x, y) with y = texture row.
void writeRaw(const std::string& gamePath, int size, const std::function<Rgb(int x, int y)>& texel);
// A flat normal map (128, 128, 255).
void writeFlatNormalMap(const std::string& gamePath, int size);
// Ready patterns for colour maps.
Rgb checker(int x, int y, int cell, Rgb a, Rgb b);
Rgb stripes(int x, int y, int width, Rgb a, Rgb b);
Rgb noisy(int x, int y, Rgb base, int amplitude);  // deterministic noise

// An RGBA picture, row 0 at the bottom (TGA lower-left origin).
struct Image {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    Image(int w, int h, Rgba fill = Rgba(0, 0, 0, 255));
    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void fillRect(int x, int y, int w, int h, Rgba colour);
    // Block letters (A-Z, 0-9, space and a few marks); x, y is the lower-left
    // corner of the first letter; scale is pixels per font cell.
    void text(int x, int y, int scale, const std::string& text, Rgba colour);
    // Centred horizontally at height y.
    void textCentred(int y, int scale, const std::string& text, Rgba colour);
};
// The width in pixels of a line of block letters at a scale.
int textWidth(int scale, const std::string& text);
// Uncompressed 32-bit TGA (type 2), lower-left origin.
void writeTga(const std::string& gamePath, const Image& image);

// 16-bit PCM WAV.
void writeWav(const std::string& gamePath, int sampleRate, int channels, const std::vector<std::int16_t>& samples);

}  // namespace datagen

// One function per part of the tree; main runs them all, and each level's
// own (levels.h) between the sounds and the menu.
void generateCommon();    // balls, screen quad, button, crate, shared textures
void generatePictures();  // the splash pictures and the levels' loading pictures
void generateSounds();    // Media\\*.wav
void generateMenu();      // Common\\Presse
