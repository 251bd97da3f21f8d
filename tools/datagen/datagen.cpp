// The data generator's building blocks: meshes, ASCII FBX through Assimp,
// headerless RGB textures, TGA pictures with a block font, PCM WAV files.
// Everything is deterministic: the same run writes the same bytes.
#include "datagen.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Exporter.hpp>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "manifest.h"
#include "platform/paths/paths.h"

namespace datagen {

// Prints the message with the tool's prefix to standard error and ends the process with status 1.
// Every writer in this file calls it, so a failed write or export stops the whole run instead of
// returning to the caller.
void fail(const std::string& what) {
    std::fprintf(stderr, "qv_datagen: %s\n", what.c_str());
    std::exit(1);
}

namespace {

// Holds the folder that outputPath puts every written file under. It starts as the working
// directory, and setOutputRoot must run before any writer for another root to take effect.
std::string outputRoot = ".";

// Opens in binary mode so the bytes reach disk unchanged, with no newline translation. fclose is
// checked as well, because buffered data can still fail to land when the file is closed.
void writeBytes(const std::string& gamePath, const void* data, std::size_t size) {
    const std::string path = outputPath(gamePath);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) fail("cannot write " + path);
    // An empty payload skips fwrite and leaves an empty file. A short write closes the handle
    // before failing.
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::fclose(file);
        fail("short write to " + path);
    }
    if (std::fclose(file) != 0) fail("cannot close " + path);
}

// Takes the cross product of the two edges leaving p0, so the normal follows the right-hand rule.
// For example, p0=(0,0,0), p1=(1,0,0), p2=(0,0,1) gives (0,-1,0). A degenerate triangle has a
// zero-length cross product; it gets +y rather than the NaNs a division by zero would give.
glm::vec3 faceNormal(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2) {
    const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
    const float length = glm::length(n);
    return length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

// Only later calls of outputPath see the new root; files already written stay where they are.
void setOutputRoot(const std::string& root) { outputRoot = root; }

// Appends the host form of the game path to the root and creates the missing parent folders on
// every call, so no writer has to. A folder that cannot be made ends the run through fail.
std::string outputPath(const std::string& gamePath) {
    const std::filesystem::path path = std::filesystem::path(outputRoot) / hostPath(gamePath);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) fail("cannot create folder " + path.parent_path().string() + ": " + error.message());
    return path.string();
}

// ---------------------------------------------------------------- meshes

void Mesh::addTriangle(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec2 uv0, glm::vec2 uv1, glm::vec2 uv2) {
    // Gives all three corners the same face normal, so meshes built this way are flat-shaded.
    // positions, normals and uvs grow together, so index i in each array describes the same
    // corner.
    const glm::vec3 n = faceNormal(p0, p1, p2);
    positions.insert(positions.end(), {p0, p1, p2});
    normals.insert(normals.end(), {n, n, n});
    uvs.insert(uvs.end(), {uv0, uv1, uv2});
}

// Takes the corners in order around the quad and splits it along the p0-p2 diagonal. The uv
// rectangle runs from (0,0) to uvScale, so a scale of (2,1) repeats the texture twice along p0→p1.
void Mesh::addQuad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec2 uvScale) {
    const glm::vec2 t0(0.0f, 0.0f), t1(uvScale.x, 0.0f), t2(uvScale.x, uvScale.y), t3(0.0f, uvScale.y);
    addTriangle(p0, p1, p2, t0, t1, t2);
    addTriangle(p0, p2, p3, t0, t2, t3);
}

namespace {

// The six faces of a box, each as four corners counter-clockwise seen from
// outside, with the two world axes its uvs follow.
void boxFaces(Mesh& mesh, glm::vec3 a, glm::vec3 b, float uvUnit, bool inward) {
    struct Face {
        glm::vec3 c[4];
    };
    // Here a is the box's minimum corner and b its maximum. For each face, edge c0→c1 sets u and
    // edge c0→c3 sets v.
    const Face faces[6] = {
        {{{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}},  // +x
        {{{a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}}},  // -x
        {{{a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}}},  // +y
        {{{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}}},  // -y
        {{{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}},  // +z
        {{{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}}},  // -z
    };
    // A zero or negative uvUnit falls back to 1, which keeps the division below finite.
    const float unit = uvUnit > 0.0f ? uvUnit : 1.0f;
    for (const Face& face : faces) {
        const glm::vec3 u = face.c[1] - face.c[0];
        const glm::vec3 v = face.c[3] - face.c[0];
        // Measures each face's edges in uv units. The 4.2 crate with uvUnit 4.2 gets scale (1,1),
        // which is one texture repeat per face.
        const glm::vec2 scale(glm::length(u) / unit, glm::length(v) / unit);
        // Visits the corners as c0, c3, c2, c1, which reverses the winding so the normals point
        // into the box. The uv scale is swapped because the first edge is now the former v edge.
        if (inward)
            mesh.addQuad(face.c[0], face.c[3], face.c[2], face.c[1], glm::vec2(scale.y, scale.x));
        else
            mesh.addQuad(face.c[0], face.c[1], face.c[2], face.c[3], scale);
    }
}

}  // namespace

void Mesh::addBox(glm::vec3 min, glm::vec3 max, float uvUnit) { boxFaces(*this, min, max, uvUnit, false); }

void Mesh::addInwardBox(glm::vec3 min, glm::vec3 max, float uvUnit) { boxFaces(*this, min, max, uvUnit, true); }

// The top face lies at slab.top and the box reaches thickness below it. A fixed unit of 4 repeats
// the texture once every 4 world units.
void addSlab(Mesh& mesh, const Slab& slab, float thickness) {
    mesh.addBox(glm::vec3(slab.x0, slab.top - thickness, slab.z0), glm::vec3(slab.x1, slab.top, slab.z1), 4.0f);
}

// Corners 0-3 are the footprint at the bottom height and 4-7 the same footprint at the top, in the
// same order. addHexahedron's face table indexes the corners in exactly this layout.
void addBlockOnFoot(Mesh& mesh, const glm::vec2 (&foot)[4], float bottom, float top, float uvUnit) {
    glm::vec3 corners[8];
    for (int i = 0; i < 4; ++i) {
        corners[i] = glm::vec3(foot[i].x, bottom, foot[i].y);
        corners[i + 4] = glm::vec3(foot[i].x, top, foot[i].y);
    }
    mesh.addHexahedron(corners, uvUnit);
}

// Fewer than 3 segments is raised to 3, since anything less cannot enclose a volume. The cylinder
// spans halfLength on each side of centre along the chosen axis.
void Mesh::addCylinder(glm::vec3 centre, float radius, float halfLength, int axis, int segments) {
    segments = std::max(segments, 3);
    // Local frame: the cylinder runs along local z; (a, b, axis) picks world axes.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    auto point = [&](float angle, float along) {
        glm::vec3 p = centre;
        p[a] += radius * std::cos(angle);
        p[b] += radius * std::sin(angle);
        p[axis] += along;
        return p;
    };
    // The cap centres lie on the axis, one at each end. They serve as the shared apex of the cap
    // fans and as the origin of the side normals.
    glm::vec3 capTop = centre, capBottom = centre;
    capTop[axis] += halfLength;
    capBottom[axis] -= halfLength;
    const float step = 2.0f * glm::pi<float>() / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const float u0 = static_cast<float>(i) / static_cast<float>(segments);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const glm::vec3 p00 = point(a0, -halfLength), p10 = point(a1, -halfLength);
        const glm::vec3 p01 = point(a0, halfLength), p11 = point(a1, halfLength);
        // Side: smooth normals pointing away from the axis.
        glm::vec3 n0 = p00 - capBottom, n1 = p10 - capBottom;
        n0 = glm::normalize(n0);
        n1 = glm::normalize(n1);
        // v grows with the length-to-radius ratio, so the texture keeps its proportion. The button
        // (radius 1.5, halfLength 0.5) gets v1 = 1/1.5/4 ≈ 0.167. The max guards against a zero
        // radius.
        const float v0 = 0.0f, v1 = 2.0f * halfLength / std::max(radius, 0.001f) / 4.0f;
        // The side is written straight into the arrays as the two triangles p00,p10,p11 and
        // p00,p11,p01. addTriangle would replace the smooth normals with a flat one.
        positions.insert(positions.end(), {p00, p10, p11, p00, p11, p01});
        normals.insert(normals.end(), {n0, n1, n1, n0, n1, n0});
        uvs.insert(uvs.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}, {u1, v1}, {u0, v1}});
        // Caps.
        const glm::vec2 c(0.5f, 0.5f);
        // Maps each rim point onto a circle of radius 0.5 centred in the texture, so the cap shows
        // a round cut of the image.
        const glm::vec2 q0(0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0));
        const glm::vec2 q1(0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
        // The bottom cap lists its rim points in the opposite order to the top cap, so the two
        // flat normals point out of opposite ends.
        addTriangle(capTop, p01, p11, c, q0, q1);
        addTriangle(capBottom, p10, p00, c, q1, q0);
    }
}

// The centre is the average of the eight corners. It decides which way each face must wind, so the
// corners may be given in either winding.
void Mesh::addHexahedron(const glm::vec3 (&c)[8], float uvUnit) {
    glm::vec3 centre(0.0f);
    for (const glm::vec3& corner : c) centre += corner / 8.0f;
    // Face 0 is the bottom (0-3), face 1 the top (4-7), and the other four join bottom edge i to
    // the top edge above it.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const float unit = uvUnit > 0.0f ? uvUnit : 1.0f;
    for (const auto& face : faces) {
        glm::vec3 p[4] = {c[face[0]], c[face[1]], c[face[2]], c[face[3]]};
        const glm::vec3 faceCentre = (p[0] + p[1] + p[2] + p[3]) / 4.0f;
        // Summing the cross products of both triangles gives a usable normal even when the four
        // corners are not coplanar.
        const glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]) + glm::cross(p[2] - p[0], p[3] - p[0]);
        // If that normal points towards the centre, swapping p1 and p3 reverses the winding so the
        // face points outward. This test relies on the block being convex.
        if (glm::dot(n, faceCentre - centre) < 0.0f) std::swap(p[1], p[3]);
        // Planar uvs across the face's two widest axes.
        const glm::vec3 a = glm::abs(n);
        // Drops the dominant normal axis and projects world coordinates onto the other two. A face
        // whose normal is mostly y gets drop 1, u from x and v from z. Because uvs come from world
        // positions, faces lying in one plane continue each other's texture.
        const int drop = (a.x >= a.y && a.x >= a.z) ? 0 : (a.y >= a.z ? 1 : 2);
        const int u = drop == 0 ? 2 : 0, v = drop == 1 ? 2 : 1;
        auto uv = [&](glm::vec3 q) { return glm::vec2(q[u] / unit, q[v] / unit); };
        addTriangle(p[0], p[1], p[2], uv(p[0]), uv(p[1]), uv(p[2]));
        addTriangle(p[0], p[2], p[3], uv(p[0]), uv(p[2]), uv(p[3]));
    }
}

// Rings run from the +y pole (theta 0) to the -y pole (theta pi); segments run around the axis.
// Counts are raised to at least 2 rings and 3 segments.
void Mesh::addSphere(glm::vec3 centre, float radius, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    auto corner = [&](int ring, int segment, glm::vec3& p, glm::vec3& n, glm::vec2& uv) {
        const float theta = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2.0f * glm::pi<float>() * static_cast<float>(segment) / static_cast<float>(segments);
        // The unit direction serves as the normal, and the position is centre plus radius times
        // it, so every normal has length exactly 1.
        n = glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi));
        p = centre + radius * n;
        // u runs 0 to 1 around the sphere, and v runs from 1 at the top pole to 0 at the bottom.
        // Segment s = segments sits at the same place as segment 0 but with u = 1, so the texture
        // closes without wrapping back through the whole image.
        uv = glm::vec2(static_cast<float>(segment) / static_cast<float>(segments),
                       1.0f - static_cast<float>(ring) / static_cast<float>(rings));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            glm::vec3 p[4], n[4];
            glm::vec2 t[4];
            corner(r, s, p[0], n[0], t[0]);
            corner(r + 1, s, p[1], n[1], t[1]);
            corner(r + 1, s + 1, p[2], n[2], t[2]);
            corner(r, s + 1, p[3], n[3], t[3]);
            // Counter-clockwise from outside: 0 (top left), 1 (below), 2, 3.
            if (r != 0) {
                positions.insert(positions.end(), {p[0], p[1], p[3]});
                normals.insert(normals.end(), {n[0], n[1], n[3]});
                uvs.insert(uvs.end(), {t[0], t[1], t[3]});
            }
            if (r != rings - 1) {
                positions.insert(positions.end(), {p[1], p[2], p[3]});
                normals.insert(normals.end(), {n[1], n[2], n[3]});
                uvs.insert(uvs.end(), {t[1], t[2], t[3]});
            }
        }
    }
}

// Transforms positions as points (w = 1). Normals use the inverse transpose of the upper 3×3, so a
// non-uniform scale keeps them perpendicular to the surface, and they are then renormalised. A
// zero normal stays zero. The loop runs over other.positions, and any missing normals or uvs
// become zeros.
void Mesh::append(const Mesh& other, const glm::mat4& transform) {
    const glm::mat3 rotation = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.0f)));
        glm::vec3 n = i < other.normals.size() ? rotation * other.normals[i] : glm::vec3(0.0f);
        const float length = glm::length(n);
        normals.push_back(length > 0.0f ? n / length : n);
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0.0f));
    }
}

// ---------------------------------------------------------------- FBX

namespace {

// Assimp's ASCII writer stamps the wall-clock time into the header; replace
// it with a fixed date so a rebuild writes identical bytes. Works line by
// line: inside the CreationTimeStamp block every "Name: number" gets a fixed
// number.
std::string normaliseTimeStamp(const std::string& text) {
    struct Field {
        const char* name;
        const char* value;
    };
    static const Field fields[] = {{"Year: ", "2010"}, {"Month: ", "1"},  {"Day: ", "1"},        {"Hour: ", "0"},
                                   {"Minute: ", "0"},  {"Second: ", "0"}, {"Millisecond: ", "0"}};
    std::string out;
    out.reserve(text.size());
    // The line naming CreationTimeStamp opens the block. The first later line containing a closing
    // brace ends it, so fields outside the block are never touched.
    bool inStamp = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find("CreationTimeStamp:") != std::string::npos) {
            inStamp = true;
        } else if (inStamp && line.find('}') != std::string::npos) {
            inStamp = false;
        } else if (inStamp) {
            for (const Field& field : fields) {
                const std::size_t at = line.find(field.name);
                // Keeps the indentation and the field name and replaces the rest of the line, so
                // "Minute: 42" becomes "Minute: 0".
                if (at != std::string::npos) line = line.substr(0, at) + field.name + field.value;
            }
        }
        out += line;
        // A newline is added only between lines, so a text without a trailing newline stays
        // without one.
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

// The text of a line without its leading tabs and spaces.
std::string_view unindented(std::string_view line) {
    // A line of only tabs and spaces becomes empty. The callers then see it as a line matching
    // none of their prefixes.
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

// Assimp's ASCII writer lists a "LayerElementColor" in every mesh's Layer
// block, also when it writes no colour element; every reader that resolves
// the layer then complains about the missing element. Drops each
// "LayerElement: { Type: "X" ... }" entry of a Layer block whose element X
// the file does not define ("X: 0 {" at the start of a line).
std::string dropUndefinedLayerElements(const std::string& text) {
    std::vector<std::string_view> lines;
    // Using <= splits a text that ends in a newline into a final empty line. The rebuild below
    // joins the lines with '\n' again, which restores that trailing newline.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    // Collects names such as "LayerElementNormal" from lines like "LayerElementNormal: 0 {". The
    // colon > 12 test skips the bare "LayerElement:" entries of the Layer blocks, whose name has
    // exactly 12 letters.
    std::vector<std::string_view> defined;
    for (std::string_view line : lines) {
        const std::string_view body = unindented(line);
        const std::size_t colon = body.find(':');
        if (body.rfind("LayerElement", 0) == 0 && colon != std::string_view::npos && colon > 12 && body.back() == '{')
            defined.push_back(body.substr(0, colon));
    }
    const auto isDefined = [&defined](std::string_view name) {
        return std::find(defined.begin(), defined.end(), name) != defined.end();
    };

    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An entry starts with a "LayerElement:" line followed by its Type line. Only that pair is
        // examined.
        if (unindented(lines[i]).rfind("LayerElement:", 0) == 0 && i + 1 < lines.size()) {
            const std::string_view type = unindented(lines[i + 1]);
            const std::string_view prefix = "Type: \"";
            // Takes X out of the quoted Type: "X". The entry is dropped only when no definition
            // line with that name was collected.
            if (type.rfind(prefix, 0) == 0 && type.size() > prefix.size() && type.back() == '"' &&
                !isDefined(type.substr(prefix.size(), type.size() - prefix.size() - 1))) {
                // Skip the entry up to and with its closing brace.
                while (i < lines.size() && unindented(lines[i]) != "}") ++i;
                continue;
            }
        }
        out += lines[i];
        if (i + 1 < lines.size()) out += '\n';
    }
    return out;
}

aiVector3D toAi(glm::vec3 v) { return aiVector3D(v.x, v.y, v.z); }

}  // namespace

void writeFbx(const std::string& gamePath, const Mesh& mesh, const std::string& textureFile) {
    // Drops a trailing partial triangle. Eight positions give 6 corners and 2 faces.
    const std::size_t corners = mesh.positions.size() - mesh.positions.size() % 3;

    // The scene owns everything below it and frees it in its destructor.
    auto scene = std::make_unique<aiScene>();
    // The scene's destructor frees the root, its child, the material, the mesh and their arrays.
    // That is why everything below is allocated with plain new and never freed here.
    scene->mRootNode = new aiNode("RootNode");

    // Strips the folder and the extension, so "Common\\Gforce.fbx" becomes "Gforce". That base
    // names the node, the mesh and the material.
    std::string base = gamePath;
    const std::size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base = base.substr(0, dot);

    aiNode* node = new aiNode(base);
    node->mParent = scene->mRootNode;
    scene->mRootNode->mNumChildren = 1;
    scene->mRootNode->mChildren = new aiNode* [1] { node };

    // Every model gets one white diffuse material. A texture name is attached only when one is
    // given, so gkern.fbx has none.
    aiMaterial* material = new aiMaterial();
    const aiString materialName(base + "_material");
    material->AddProperty(&materialName, AI_MATKEY_NAME);
    const aiColor3D white(1.0f, 1.0f, 1.0f);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);
    if (!textureFile.empty()) {
        const aiString texture(textureFile);
        material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
    }
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { material };

    // With no whole triangle, the scene is exported with its node and material but no mesh.
    if (corners > 0) {
        aiMesh* out = new aiMesh();
        out->mName = aiString(base);
        out->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        out->mMaterialIndex = 0;
        out->mNumVertices = static_cast<unsigned>(corners);
        // Each corner gets its own vertex. Missing normals or uvs are written as zeros rather than
        // read past the end of the mesh's arrays.
        out->mVertices = new aiVector3D[corners];
        out->mNormals = new aiVector3D[corners];
        out->mTextureCoords[0] = new aiVector3D[corners];
        out->mNumUVComponents[0] = 2;
        for (std::size_t i = 0; i < corners; ++i) {
            out->mVertices[i] = toAi(mesh.positions[i]);
            out->mNormals[i] = i < mesh.normals.size() ? toAi(mesh.normals[i]) : aiVector3D(0.0f, 0.0f, 0.0f);
            const glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
            out->mTextureCoords[0][i] = aiVector3D(uv.x, uv.y, 0.0f);
        }
        out->mNumFaces = static_cast<unsigned>(corners / 3);
        out->mFaces = new aiFace[out->mNumFaces];
        for (unsigned f = 0; f < out->mNumFaces; ++f) {
            out->mFaces[f].mNumIndices = 3;
            // Face f uses corners 3f, 3f+1 and 3f+2, so no vertex is shared between triangles.
            // This matches the unindexed lists Mesh keeps.
            out->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
        }
        scene->mNumMeshes = 1;
        scene->mMeshes = new aiMesh* [1] { out };
        node->mNumMeshes = 1;
        node->mMeshes = new unsigned[1]{0};
    }

    Assimp::Exporter exporter;
    // "fbxa" selects Assimp's ASCII FBX writer. The blob belongs to the exporter and stays valid
    // while the exporter lives.
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "fbxa");
    if (!blob) fail("cannot export " + gamePath + ": " + exporter.GetErrorString());
    // The time stamp is fixed first and the unused layer entries are removed second. Both work on
    // the whole text before a single byte is written.
    const std::string text = dropUndefinedLayerElements(
        normaliseTimeStamp(std::string(static_cast<const char*>(blob->data), static_cast<std::size_t>(blob->size))));
    writeBytes(gamePath, text.data(), text.size());
}

// ---------------------------------------------------------------- textures

void writeRaw(const std::string& gamePath, int size, const std::function<Rgb(int x, int y)>& texel) {
    // The game states each texture's size in code; a file of another size
    // would be read short or cut.
    if (const ManifestEntry* entry = findManifestEntry(gamePath)) {
        // Only paths listed in the manifest are checked. There, the entry must be a texture and
        // its stated side must match; paths not in the manifest are written unchecked.
        if (entry->kind != FileKind::Texture || entry->textureSide != size)
            fail(gamePath + " is read at " + std::to_string(entry->textureSide) + " texels, not " +
                 std::to_string(size));
    }
    // Writes three bytes per texel in RGB order, row by row from y = 0, with no header. A 128
    // texture is 128·128·3 = 49152 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) * size * 3);
    std::size_t i = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgb c = texel(x, y);
            bytes[i++] = c.r;
            bytes[i++] = c.g;
            bytes[i++] = c.b;
        }
    }
    writeBytes(gamePath, bytes.data(), bytes.size());
}

void writeFlatNormalMap(const std::string& gamePath, int size) {
    // Every texel is (128,128,255), the usual tangent-space encoding of a normal pointing straight
    // out of the surface, so lighting sees a flat surface.
    writeRaw(gamePath, size, [](int, int) { return Rgb(128, 128, 255); });
}

Rgb checker(int x, int y, int cell, Rgb a, Rgb b) {
    // A cell below 1 is raised to 1, which keeps the division defined. With cell 16, texel (20,5)
    // gives 1 + 0 = 1, which is odd, so it gets b.
    cell = std::max(cell, 1);
    return ((x / cell + y / cell) % 2 == 0) ? a : b;
}

Rgb stripes(int x, int y, int width, Rgb a, Rgb b) {
    // Bands run diagonally because x + y is constant along each one. With width 8, texel (3,4)
    // gives 7/8 = 0 and gets a, while (5,4) gives 9/8 = 1 and gets b.
    width = std::max(width, 1);
    return ((x + y) / width) % 2 == 0 ? a : b;
}

Rgb noisy(int x, int y, Rgb base, int amplitude) {
    // A small integer hash: the same texel gives the same value on every run.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The offset lies in [−amplitude, amplitude] and is added equally to all three channels, so it
    // shifts brightness, not hue. An amplitude of 0 or less leaves the base colour unchanged.
    const int offset =
        amplitude > 0 ? static_cast<int>(h % static_cast<std::uint32_t>(2 * amplitude + 1)) - amplitude : 0;
    // Clamping keeps each channel in 0..255. Without it, a channel near an end would wrap around
    // in the cast to a byte.
    auto channel = [offset](int v) { return static_cast<std::uint8_t>(std::clamp(v + offset, 0, 255)); };
    return Rgb(channel(base.r), channel(base.g), channel(base.b));
}

// ---------------------------------------------------------------- pictures

namespace {

// 5 x 7 block font: seven rows per glyph, top row first, bit 4 = leftmost.
struct Glyph {
    char letter;
    std::uint8_t rows[7];
};
// Covers the upper-case letters, the digits and a few punctuation marks. Any other character is
// drawn with the '?' glyph.
const Glyph font[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
};
// The advance is the glyph width plus one blank column between letters.
constexpr int glyphWidth = 5, glyphHeight = 7, glyphAdvance = 6;

const Glyph* findGlyph(char letter) {
    // Lower-case input folds to upper case. The fallback search for '?' always ends, because '?'
    // is in the table.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const Glyph& glyph : font)
        if (glyph.letter == upper) return &glyph;
    return findGlyph('?');
}

}  // namespace

// A negative width or height is raised to 0, giving an empty picture. Pixels are stored row-major
// with row 0 at the bottom.
Image::Image(int w, int h, Rgba fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(static_cast<std::size_t>(width) * height, fill) {}

void Image::fillRect(int x, int y, int w, int h, Rgba colour) {
    // Clips the rectangle to the picture, so a rectangle lying wholly outside draws nothing.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) at(px, py) = colour;
}

// (x, y) is the bottom-left corner of the first glyph. Each lit dot becomes a scale × scale
// square, so scale 2 gives letters 10 by 14 pixels.
void Image::text(int x, int y, int scale, const std::string& line, Rgba colour) {
    scale = std::max(scale, 1);
    int penX = x;
    for (char letter : line) {
        const Glyph* glyph = findGlyph(letter);
        for (int row = 0; row < glyphHeight; ++row) {
            // Row 0 of the glyph is its top; the image's row 0 is its bottom.
            const int cellY = y + (glyphHeight - 1 - row) * scale;
            for (int column = 0; column < glyphWidth; ++column)
                if (glyph->rows[row] & (0x10 >> column)) fillRect(penX + column * scale, cellY, scale, scale, colour);
        }
        penX += glyphAdvance * scale;
    }
}

int textWidth(int scale, const std::string& line) {
    // Counts six columns per character but not the gap after the last one. "PRESS 1" at scale 2 is
    // (7·6 − 1)·2 = 82 pixels wide.
    return (static_cast<int>(line.size()) * glyphAdvance - 1) * std::max(scale, 1);
}

void Image::textCentred(int y, int scale, const std::string& line, Rgba colour) {
    scale = std::max(scale, 1);
    // Uses integer division, so the left margin rounds down. On a 1024-wide picture, the 82-pixel
    // line starts at x = 471.
    text((width - textWidth(scale, line)) / 2, y, scale, line, colour);
}

void writeTga(const std::string& gamePath, const Image& image) {
    // The 18-byte header stays zero except for the fields set below, so the file has no id field
    // and no colour map.
    std::vector<std::uint8_t> bytes(18 + image.pixels.size() * 4, 0);
    bytes[2] = 2;  // uncompressed true colour
    // Width and height are stored as 16-bit little-endian values.
    bytes[12] = static_cast<std::uint8_t>(image.width & 0xFF);
    bytes[13] = static_cast<std::uint8_t>((image.width >> 8) & 0xFF);
    bytes[14] = static_cast<std::uint8_t>(image.height & 0xFF);
    bytes[15] = static_cast<std::uint8_t>((image.height >> 8) & 0xFF);
    bytes[16] = 32;
    // The descriptor has its top-left bit clear, so readers start at the bottom row. This matches
    // the pixel order of Image.
    bytes[17] = 8;  // 8 alpha bits, lower-left origin
    std::size_t i = 18;
    for (const Rgba& p : image.pixels) {  // rows bottom to top, BGRA
        bytes[i++] = p.b;
        bytes[i++] = p.g;
        bytes[i++] = p.r;
        bytes[i++] = p.a;
    }
    writeBytes(gamePath, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- sounds

void writeWav(const std::string& gamePath, int sampleRate, int channels, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes;
    auto put32 = [&bytes](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&bytes](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto putTag = [&bytes](const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); };
    const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * 2);
    putTag("RIFF");
    // The RIFF size counts everything after its own field: 4 bytes for WAVE, 24 for the fmt chunk,
    // 8 for the data header, and the samples. 1000 mono samples give 2036, in a 2044-byte file.
    put32(36 + dataSize);
    putTag("WAVE");
    putTag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(sampleRate));
    // The byte rate is the sample rate times the block size; 22050 Hz stereo gives 88200.
    put32(static_cast<std::uint32_t>(sampleRate) * blockAlign);
    put16(blockAlign);
    put16(16);
    putTag("data");
    put32(dataSize);
    // The cast keeps each sample's two's-complement bits, and put16 writes the low byte first, as
    // WAV requires.
    for (std::int16_t s : samples) put16(static_cast<std::uint16_t>(s));
    writeBytes(gamePath, bytes.data(), bytes.size());
}

}  // namespace datagen
