// The generated run-time tree (the test's working directory) against the
// manifest, and the manifest against the file names in the game's sources.
#include "manifest.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "models/models.h"
#include "platform/paths/paths.h"

namespace {

namespace fs = std::filesystem;

const char* kindName(datagen::FileKind kind) {
    switch (kind) {
        case datagen::FileKind::Model:
            return "model";
        case datagen::FileKind::Texture:
            return "texture";
        case datagen::FileKind::Picture:
            return "picture";
        case datagen::FileKind::Sound:
            return "sound";
    }
    return "?";
}

TEST(Manifest, PathsAreUniqueAndTextureSidesAreTheGamesSizes) {
    std::set<std::string> seen;
    for (const datagen::ManifestEntry& entry : datagen::manifest()) {
        EXPECT_TRUE(seen.insert(entry.path).second) << "twice: " << entry.path;
        if (entry.kind == datagen::FileKind::Texture) {
            const int side = entry.textureSide;
            EXPECT_TRUE(side == 128 || side == 256 || side == 512 || side == 1024) << entry.path;
        }
    }
}

TEST(Manifest, EveryEntryIsInTheTreeWithItsExactSize) {
    for (const datagen::ManifestEntry& entry : datagen::manifest()) {
        std::error_code error;
        const auto size = fs::file_size(hostPath(entry.path), error);
        if (error) {
            ADD_FAILURE() << "missing " << kindName(entry.kind) << ": " << entry.path;
            continue;
        }
        if (entry.kind == datagen::FileKind::Texture)
            EXPECT_EQ(size, datagen::expectedBytes(entry)) << entry.path;
        else
            EXPECT_GT(size, 0u) << entry.path;
    }
}

// Reads the string literals of a C++ source (comments skipped) that name
// run-time files, with escapes undone (the source literal "Common\\a.fbx"
// gives Common\a.fbx).
std::vector<std::string> fileLiterals(const fs::path& source) {
    std::ifstream in(source);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::vector<std::string> found;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i != std::string::npos) i += 2;
        } else if (text[i] == '\'') {  // a character literal such as '"'
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (text[i] == '"') {
            std::string literal;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                literal += text[i];
            }
            ++i;
            const bool named = literal.rfind("Common\\", 0) == 0 || literal.rfind("Media\\", 0) == 0 ||
                               (literal.size() > 4 && literal.compare(literal.size() - 4, 4, ".wav") == 0);
            if (named) found.push_back(literal);
        } else {
            ++i;
        }
        if (i == std::string::npos) break;
    }
    return found;
}

TEST(Manifest, EveryFileNameInTheGameSourcesIsInTheManifest) {
    int literals = 0;
    for (const auto& item : fs::recursive_directory_iterator(QV_SOURCE_TREE)) {
        const std::string extension = item.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        for (std::string literal : fileLiterals(item.path())) {
            ++literals;
            if (literal.back() == '\\') {  // a folder prefix: some entry must live there
                bool used = false;
                for (const datagen::ManifestEntry& entry : datagen::manifest())
                    used = used || std::string(entry.path).rfind(literal, 0) == 0;
                EXPECT_TRUE(used || literal == "Media\\") << literal << " in " << item.path();
                continue;
            }
            if (literal.rfind("Common\\", 0) != 0 && literal.rfind("Media\\", 0) != 0) literal = "Media\\" + literal;
            EXPECT_NE(datagen::findManifestEntry(literal), nullptr) << literal << " in " << item.path();
        }
    }
    // The scan must have found the game's names at all.
    EXPECT_GT(literals, 0);
}

// Every generated model follows the conventions the game relies on:
// triangles only, a uv and a unit normal at every corner.
TEST(GeneratedModels, AreTriangleListsWithUvsAndUnitNormals) {
    for (const datagen::ManifestEntry& entry : datagen::manifest()) {
        if (entry.kind != datagen::FileKind::Model) continue;
        if (!fs::exists(hostPath(entry.path))) continue;  // reported by the size test
        Sphere record;
        ::testing::internal::CaptureStdout();
        loadModel(&record, entry.path);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("Cannot"), std::string::npos) << entry.path << ": " << log.substr(0, 300);
        EXPECT_GT(record.vertexCount, 0) << entry.path;
        EXPECT_EQ(record.vertexCount % 3, 0) << entry.path;
        EXPECT_EQ(record.uvs.size(), 2 * static_cast<std::size_t>(record.vertexCount)) << entry.path;
        ASSERT_EQ(record.normals.size(), 3 * static_cast<std::size_t>(record.vertexCount)) << entry.path;
        int badNormals = 0;
        for (std::size_t i = 0; i + 2 < record.normals.size(); i += 3) {
            const double length =
                std::sqrt(record.normals[i] * record.normals[i] + record.normals[i + 1] * record.normals[i + 1] +
                          record.normals[i + 2] * record.normals[i + 2]);
            if (std::fabs(length - 1.0) > 1e-3) ++badNormals;
        }
        EXPECT_EQ(badNormals, 0) << entry.path;
    }
}

// Collects what Assimp reports as errors while it is attached.
class ErrorLog : public Assimp::LogStream {
public:
    std::string text;
    void write(const char* message) override { text += message; }
};

// Assimp reads every generated model without an error of its own: no file
// names a layer element it does not define (its FBX writer lists a colour
// layer in every mesh, which the generator takes out again).
TEST(GeneratedModels, ReadWithoutReaderErrors) {
    Assimp::DefaultLogger::create("", Assimp::Logger::NORMAL, 0);
    ErrorLog errors;
    Assimp::DefaultLogger::get()->attachStream(&errors, Assimp::Logger::Err);
    int read = 0;
    for (const datagen::ManifestEntry& entry : datagen::manifest()) {
        if (entry.kind != datagen::FileKind::Model) continue;
        if (!fs::exists(hostPath(entry.path))) continue;  // reported by the size test
        errors.text.clear();
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(hostPath(entry.path), 0);
        EXPECT_NE(scene, nullptr) << entry.path << ": " << importer.GetErrorString();
        EXPECT_EQ(errors.text, "") << entry.path;
        ++read;
    }
    Assimp::DefaultLogger::get()->detachStream(&errors, Assimp::Logger::Err);
    Assimp::DefaultLogger::kill();
    EXPECT_GT(read, 0);
}

// The screen quad's exact layout: every picture and overlay depends on it.
TEST(GeneratedModels, ScreenQuadMapsTheWholePictureOntoThePlane) {
    Sphere quad;
    ::testing::internal::CaptureStdout();
    loadModel(&quad, "Common\\planebb.fbx");
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(quad.vertexCount, 6);
    for (int v = 0; v < 6; ++v) {
        const double x = quad.positions[3 * v], y = quad.positions[3 * v + 1], z = quad.positions[3 * v + 2];
        EXPECT_NEAR(std::fabs(x), 0.512, 1e-6);
        EXPECT_EQ(y, 0.0);
        EXPECT_NEAR(std::fabs(z), 0.384, 1e-6);
        EXPECT_NEAR(quad.uvs[2 * v], (x + 0.512) / 1.024, 1e-6);
        EXPECT_NEAR(quad.uvs[2 * v + 1], (0.384 - z) / 0.768, 1e-6);
        EXPECT_NEAR(quad.normals[3 * v + 1], 1.0, 1e-6);
    }
    // Counter-clockwise seen from +y.
    for (int t = 0; t < 2; ++t) {
        const double* p = &quad.positions[9 * t];
        const double ax = p[3] - p[0], az = p[5] - p[2], bx = p[6] - p[0], bz = p[8] - p[2];
        EXPECT_GT(az * bx - ax * bz, 0.0) << "triangle " << t;
    }
}

}  // namespace
