// Draw arrays, tangent space and texture files, all without a GL context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "models/models.h"
#include "unopenable_files.h"

namespace {

// ---------------------------------------------------------------- draw arrays

TEST(MeshArrays, TwelveVerticesGiveFullArraysAndCountingIndices) {
    // Twelve vertices with distinct values per vertex, so every slot of the built arrays can be
    // checked against its source.
    Sphere record;
    for (int i = 0; i < 12; ++i) {
        record.positions.insert(record.positions.end(), {double(i), double(i) + 0.5, -double(i)});
        record.normals.insert(record.normals.end(), {0.0, 1.0, 0.0});
        record.uvs.insert(record.uvs.end(), {0.25 * i, 1.0 - 0.25 * i});
    }
    // The built arrays hold 4 floats per vertex with w = 1, so 12 × 4 = 48, plus 2 uv floats, 3
    // normal floats and one counting index per vertex.
    buildMeshArrays(&record);
    EXPECT_EQ(record.vertexCount, 12);
    ASSERT_EQ(record.vertexArray.size(), 48u);
    ASSERT_EQ(record.indexArray.size(), 12u);
    for (std::uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(record.indexArray[i], i);
        EXPECT_EQ(record.vertexArray[4 * i], float(i));
        EXPECT_EQ(record.vertexArray[4 * i + 1], float(i) + 0.5f);
        EXPECT_EQ(record.vertexArray[4 * i + 2], -float(i));
        EXPECT_EQ(record.vertexArray[4 * i + 3], 1.0f);
    }
    EXPECT_EQ(record.texCoordArray.size(), 24u);
    // Slot 2 is vertex 1's s: 0.25 × 1 = 0.25.
    EXPECT_EQ(record.texCoordArray[2], 0.25f);
    EXPECT_EQ(record.normalArray.size(), 36u);
    EXPECT_EQ(record.normalArray[1], 1.0f);
    // The load result stays; no tangent arrays before a colour texture.
    EXPECT_EQ(record.positions.size(), 36u);
    EXPECT_TRUE(record.tangentArray.empty());
}

TEST(MeshArrays, TrailingPartialGroupsAreLeftOut) {
    // The vertex count comes from the whole position triples: 7 doubles give 2 vertices and the
    // 7th is dropped. The uvs and normals are cut to those 2 vertices as well: 4 of 5 and 6 of 7.
    Sphere record;
    record.positions = {1, 2, 3, 4, 5, 6, 7};
    record.uvs = {1, 2, 3, 4, 5};
    record.normals = {1, 0, 0, 0, 1, 0, 9};
    buildMeshArrays(&record);
    EXPECT_EQ(record.vertexCount, 2);
    EXPECT_EQ(record.vertexArray, (std::vector<float>{1, 2, 3, 1, 4, 5, 6, 1}));
    EXPECT_EQ(record.texCoordArray, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(record.normalArray, (std::vector<float>{1, 0, 0, 0, 1, 0}));
}

TEST(MeshArrays, DoublesRoundToTheNearestFloat) {
    Sphere record;
    // Each double becomes the nearest float: 0.1 turns into 0.100000001490116…, and 1e-50 is below
    // the float range and comes out as 0.
    record.positions = {0.1, 1.0 / 3.0, 1e-50};
    buildMeshArrays(&record);
    EXPECT_EQ(record.vertexArray[0], 0.1f);
    EXPECT_EQ(double(record.vertexArray[0]), 0.100000001490116119384765625);
    EXPECT_EQ(record.vertexArray[1], float(1.0 / 3.0));
    EXPECT_EQ(record.vertexArray[2], 0.0f);
}

TEST(MeshArrays, ShortSourcesArePaddedToTheVertexCount) {
    Sphere record;
    // Nine vertices but only one uv pair: the uv array still has 9 × 2 = 18 floats, zero after the
    // first pair. With no normals at all, 27 zeros are used.
    record.positions = std::vector<double>(9 * 3, 1.0);  // 9 vertices
    record.uvs = {0.5, 0.5};                             // one uv
    buildMeshArrays(&record);
    ASSERT_EQ(record.texCoordArray.size(), 18u);
    EXPECT_EQ(record.texCoordArray[0], 0.5f);
    EXPECT_EQ(record.texCoordArray[17], 0.0f);
    EXPECT_EQ(record.normalArray, std::vector<float>(27, 0.0f));
}

TEST(MeshArrays, RebuildingReplacesTheArraysAndBumpsTheRevision) {
    Sphere record;
    record.positions = std::vector<double>(6 * 3, 2.0);
    buildMeshArrays(&record);
    // The revision is compared before and after the rebuild. A rebuild from 3 vertices must give a
    // new revision and arrays sized for 3: 12, 3 and 6 floats.
    const unsigned first = record.revision;
    record.positions.resize(3 * 3);
    buildMeshArrays(&record);
    EXPECT_NE(record.revision, first);
    EXPECT_EQ(record.vertexCount, 3);
    EXPECT_EQ(record.vertexArray.size(), 12u);
    EXPECT_EQ(record.indexArray.size(), 3u);
    EXPECT_EQ(record.texCoordArray.size(), 6u);
}

// A record's serial number names it, not its arrays: records made, copied
// or assigned each hold one no other record has held, and the arrays and
// revision travel with a copy all the same.
TEST(ModelSerial, EveryRecordMadeCopiedOrAssignedHoldsANumberOfItsOwn) {
    Sphere first, second;
    first.vertexArray = {1, 2, 3, 1};
    first.revision = 7;
    std::vector<std::uint64_t> seen = {first.serial.value(), second.serial.value()};
    Sphere copy(first);
    seen.push_back(copy.serial.value());
    EXPECT_EQ(copy.vertexArray, first.vertexArray);
    EXPECT_EQ(copy.revision, 7u);
    second = first;  // now holds first's arrays: a new record to whoever kept the old one
    seen.push_back(second.serial.value());
    EXPECT_EQ(second.vertexArray, first.vertexArray);
    // A moved record also gets a fresh number rather than taking the source's.
    Sphere moved(std::move(copy));
    seen.push_back(moved.serial.value());
    // Assigning a new record into first still leaves first with a number no record held before.
    first = Sphere();
    seen.push_back(first.serial.value());
    // Six numbers were seen; the set having six too means no number repeats, and none of them is
    // 0.
    const unsigned long distinct = std::set<std::uint64_t>(seen.begin(), seen.end()).size();
    EXPECT_EQ(distinct, seen.size());
    for (std::uint64_t serial : seen) EXPECT_NE(serial, 0u);
}

TEST(MeshArrays, FreshRecordIsEmpty) {
    Sphere record;
    EXPECT_EQ(record.colorTexture, 0u);
    EXPECT_EQ(record.normalTexture, 0u);
    EXPECT_EQ(record.vertexCount, 0);
    EXPECT_TRUE(record.vertexArray.empty());
    // Building with no positions gives a count of 0 and leaves every array empty.
    buildMeshArrays(&record);
    EXPECT_EQ(record.vertexCount, 0);
    EXPECT_TRUE(record.vertexArray.empty());
    EXPECT_TRUE(record.indexArray.empty());
}

// ---------------------------------------------------------------- tangent space

struct BasisCase {
    // Texture coordinates of corners 0 and 1, the offsets from corner 2's (0, 0). Each case name
    // gives s0·t1 − s1·t0 of these offsets.
    const char* name;
    glm::vec2 st0, st1;  // st2 is (0, 0)
    glm::vec3 tangent, binormal, basisNormal;
};

const glm::vec3 xAxis(1, 0, 0), yAxis(0, 1, 0), zAxis(0, 0, 1);

class TriangleBasisTable : public ::testing::TestWithParam<BasisCase> {};

// With corner 2 at the origin, the edges are (1,0,0) and (0,0,1). The table shows that a
// determinant strictly between −1.5 and 0.5, or NaN, gives the identity basis. For example,
// det_4's (2,0) and (0,2) give 2·2 − 0·0 = 4 and the basis x, z, −y, while 0.4 and −1.2 fall back.
TEST_P(TriangleBasisTable, MatchesTheWorkedValues) {
    const BasisCase& c = GetParam();
    // Corners (1,0,0), (0,0,1), (0,0,0).
    const TriangleBasis basis =
        computeTriangleBasis(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, 0), c.st0, c.st1, glm::vec2(0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(basis.tangent[i], c.tangent[i], 1e-6) << "tangent " << i;
        EXPECT_NEAR(basis.binormal[i], c.binormal[i], 1e-6) << "binormal " << i;
        EXPECT_NEAR(basis.basisNormal[i], c.basisNormal[i], 1e-6) << "basis normal " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Determinants, TriangleBasisTable,
    ::testing::Values(BasisCase{"det_4", {2, 0}, {0, 2}, xAxis, zAxis, -yAxis},
                      BasisCase{"det_minus_4", {0, 2}, {2, 0}, -yAxis, -zAxis, xAxis},
                      BasisCase{"det_half_is_not_degenerate", {0.5f, 0}, {0, 1}, xAxis, zAxis, -yAxis},
                      BasisCase{"det_just_below_half_is_degenerate", {0.49999997f, 0}, {0, 1}, xAxis, yAxis, zAxis},
                      BasisCase{"det_0_4_is_degenerate", {0.4f, 0}, {0, 1}, xAxis, yAxis, zAxis},
                      BasisCase{
                          "det_just_above_minus_1_5_is_degenerate", {-1.4999999f, 0}, {0, 1}, xAxis, yAxis, zAxis},
                      BasisCase{"det_minus_1_5_is_not", {-1.5f, 0}, {0, 1}, -xAxis, -zAxis, -yAxis},
                      BasisCase{"det_minus_1_2_is_degenerate", {-1.2f, 0}, {0, 1}, xAxis, yAxis, zAxis},
                      BasisCase{"det_minus_1_6_is_not", {-1.6f, 0}, {0, 1}, -xAxis, -zAxis, -yAxis},
                      BasisCase{"det_zero", {0, 0}, {0, 0}, xAxis, yAxis, zAxis},
                      BasisCase{"det_nan", {NAN, 0}, {0, 1}, xAxis, yAxis, zAxis}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriangleBasis, CollinearCornersGetTheIdentityBasis) {
    // The three corners lie on one line, so the triangle has no area. Even with det_4's uvs it
    // gets the identity basis.
    const TriangleBasis basis = computeTriangleBasis(glm::vec3(0, 0, 0), glm::vec3(1, 1, 1), glm::vec3(2, 2, 2),
                                                     glm::vec2(2, 0), glm::vec2(0, 2), glm::vec2(0, 0));
    EXPECT_EQ(basis.tangent, xAxis);
    EXPECT_EQ(basis.binormal, yAxis);
    EXPECT_EQ(basis.basisNormal, zAxis);
}

// Captures what buildTangentSpace prints.
std::string buildAndCapture(Sphere& record) {
    ::testing::internal::CaptureStdout();
    buildTangentSpace(&record);
    // Flushes so everything printed has reached the captured stream before it is read back.
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

TEST(TangentSpace, ThirtySixVerticesPrintTheirCountsAndFillThreeArrays) {
    // Twelve triangles, all with det_4's corners and uvs: every i % 3 == 0 vertex is (1,0,0) at uv
    // (2,0), every i % 3 == 1 vertex is (0,0,1) at uv (0,2), and the third is the origin at (0,0).
    Sphere record;
    for (int i = 0; i < 36; ++i) {
        record.positions.insert(record.positions.end(), {double(i % 3 == 0), 0.0, double(i % 3 == 1)});
        record.normals.insert(record.normals.end(), {0.0, 1.0, 0.0});
        record.uvs.insert(record.uvs.end(), {i % 3 == 0 ? 2.0 : 0.0, i % 3 == 1 ? 2.0 : 0.0});
    }
    buildMeshArrays(&record);
    const std::string log = buildAndCapture(record);
    // TEX is 36 × 2 and NORM and VERT are 36 × 3: VERT counts position doubles, not the 4-wide
    // vertex array. TANG counts vertices of whole triangles.
    EXPECT_EQ(log, "INDICES COUNT: 36\nTEX: 72\nNORM: 108\nVERT: 108\nTANG: 36\n");
    ASSERT_EQ(record.tangentArray.size(), 108u);
    ASSERT_EQ(record.binormalArray.size(), 108u);
    ASSERT_EQ(record.basisNormalArray.size(), 108u);
    // Only the flat arrays are kept; the per-vertex vectors are empty once the build is done.
    EXPECT_TRUE(record.tangents.empty());
    EXPECT_TRUE(record.binormals.empty());
    EXPECT_TRUE(record.basisNormals.empty());
    // Every corner of these det-4 triangles: (1,0,0), (0,0,1), (0,-1,0).
    for (std::size_t v = 0; v < 36; ++v) {
        EXPECT_EQ(record.tangentArray[3 * v], 1.0f);
        EXPECT_EQ(record.binormalArray[3 * v + 2], 1.0f);
        EXPECT_EQ(record.basisNormalArray[3 * v + 1], -1.0f);
    }
}

TEST(TangentSpace, NoVerticesPrintZeroCounts) {
    Sphere record;
    const std::string log = buildAndCapture(record);
    EXPECT_EQ(log, "INDICES COUNT: 0\nTEX: 0\nNORM: 0\nVERT: 0\nTANG: 0\n");
    EXPECT_TRUE(record.tangentArray.empty());
}

TEST(TangentSpace, MissingUvsCountAsZeroAndGiveTheIdentityBasis) {
    Sphere record;
    record.positions = {1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    // Corner 0 has (2,0) and the rest of the uvs count as 0, so both triangles get a determinant
    // of 0 and the identity basis.
    record.uvs = {2, 0, 0};  // corner 1 lacks its t, corner 2 and the second triangle all
    buildMeshArrays(&record);
    buildAndCapture(record);
    ASSERT_EQ(record.tangentArray.size(), 18u);
    for (std::size_t v = 0; v < 6; ++v) {
        EXPECT_EQ(record.tangentArray[3 * v], 1.0f);
        EXPECT_EQ(record.binormalArray[3 * v + 1], 1.0f);
        EXPECT_EQ(record.basisNormalArray[3 * v + 2], 1.0f);
    }
}

TEST(TangentSpace, ArraysCoverAVertexCountThatIsNotAMultipleOfThree) {
    Sphere record;
    // Four vertices make one whole triangle, so TANG is 3. The arrays are still sized for all 4
    // vertices: 12 floats.
    record.positions = std::vector<double>(4 * 3, 0.0);
    buildMeshArrays(&record);
    const std::string log = buildAndCapture(record);
    EXPECT_NE(log.find("TANG: 3\n"), std::string::npos);
    EXPECT_EQ(record.tangentArray.size(), 12u);  // padded for the fourth vertex
}

// ---------------------------------------------------------------- texture files

class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Upload is turned off so the loaders read and check files without a GL context. The
        // folder is named after the process id, so runs at the same time keep apart.
        setTextureUploadEnabled(false);
        folder = std::filesystem::temp_directory_path() / ("qv_textures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // remove_all with an error code does not throw, so a failed clean-up cannot fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string writeBytes(const std::string& name, std::size_t size) {
        const std::filesystem::path path = folder / name;
        // Writes size copies of one fixed byte, enough to give a file an exact length.
        std::ofstream(path, std::ios::binary) << std::string(size, '\x40');
        return path.string();
    }
    // A record with one det-4 triangle, so a tangent build is visible.
    static Sphere triangleRecord() {
        // One triangle with det_4's uvs, so a tangent build shows up as three filled tangent
        // vectors.
        Sphere record;
        record.positions = {1, 0, 0, 0, 0, 1, 0, 0, 0};
        record.uvs = {2, 0, 0, 2, 0, 0};
        buildMeshArrays(&record);
        return record;
    }
    std::filesystem::path folder;
};

TEST_F(TextureFiles, MissingFilePrintsTheLogLineAndOneReasonAndChangesNothing) {
    Sphere record = triangleRecord();
    ::testing::internal::CaptureStdout();
    // Each loader prints its loading line and the reason. With no file there is no texture name
    // and no tangent build.
    loadColorTexture(&record, "Common\\no_such.raw", 128, 128);
    loadNormalMap(&record, "Common\\no_such.raw", 128, 128);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(log,
              "Loading Texture from: Common\\no_such.raw \n"
              "Texture file not found: Common\\no_such.raw\n"
              "Loading Texture from: Common\\no_such.raw \n"
              "Texture file not found: Common\\no_such.raw\n");
    EXPECT_EQ(record.colorTexture, 0u);
    EXPECT_EQ(record.normalTexture, 0u);
    EXPECT_TRUE(record.tangentArray.empty());
}

// "Not found" only for a file that is not there; one that is there but
// cannot be opened is named with the system's cause, by all three loaders.
TEST_F(TextureFiles, AFileThatCannotBeOpenedIsNamedWithItsCause) {
    const std::string path = (folder / "sub" / "t.raw").string();
    for (const UnopenableCase& c : unopenableCases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from restoreFolderOf(path) and makeUnopenable, with the UnopenableScope
        // held around the three loads.
        restoreFolderOf(path);
        makeUnopenable(c, path, std::string(128 * 128 * 3, '\x40'));
        Sphere record = triangleRecord();
        ::testing::internal::CaptureStdout();
        {
            UnopenableScope scope(c);
            loadColorTexture(&record, path, 128, 128);
            loadNormalMap(&record, path, 128, 128);
            loadRawTexture(path, 128, 128);
        }
        const std::string log = ::testing::internal::GetCapturedStdout();
        // A Missing case gets the not-found line; the other cases name the system's cause.
        // loadRawTexture prints no loading line, so the log is loading plus reason twice, then one
        // more reason.
        const std::string reason = c.kind == Unopenable::Missing
                                       ? "Texture file not found: " + path + "\n"
                                       : "Texture file " + path + " not read: " + c.cause + "\n";
        const std::string loading = "Loading Texture from: " + path + " \n";
        EXPECT_EQ(log, loading + reason + loading + reason + reason);
        EXPECT_TRUE(record.tangentArray.empty());
    }
}

TEST_F(TextureFiles, ExactSizeBuildsTheTangentSpaceQuietly) {
    // 128 × 128 × 3 = 49152 bytes, exactly one RGB image. NORM prints 0 because the triangle
    // record has no normals.
    const std::string path = writeBytes("exact.raw", 128 * 128 * 3);
    Sphere record = triangleRecord();
    ::testing::internal::CaptureStdout();
    loadColorTexture(&record, path, 128, 128);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "Loading Texture from: " + path + " \n" + "INDICES COUNT: 3\nTEX: 6\nNORM: 0\nVERT: 9\nTANG: 3\n");
    EXPECT_EQ(record.tangentArray.size(), 9u);
}

TEST_F(TextureFiles, ShortFileIsReportedOnceAndStillLoads) {
    // 1000 of 49152 bytes: reported once, and the load still goes ahead with the rest filled
    // black.
    const std::string path = writeBytes("short.raw", 1000);
    Sphere record = triangleRecord();
    ::testing::internal::CaptureStdout();
    loadNormalMap(&record, path, 128, 128);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "Loading Texture from: " + path + " \n" + "Texture file " + path +
                       " is short: 1000 of 49152 bytes, the rest is black\n");
}

TEST_F(TextureFiles, LongerFileIsReadOnlyAsFarAsTheSize) {
    // 77 bytes past the image are ignored, and nothing is printed.
    const std::string path = writeBytes("long.raw", 128 * 128 * 3 + 77);
    ::testing::internal::CaptureStdout();
    loadRawTexture(path, 128, 128);
    // The raw loader has no log line of its own, and nothing is wrong here.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(TextureFiles, UnusableSizesAreRefused) {
    const std::string path = writeBytes("any.raw", 12);
    ::testing::internal::CaptureStdout();
    // A zero or negative width or height is refused with a line naming both values.
    loadRawTexture(path, 0, 128);
    loadRawTexture(path, -4, -4);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("unusable size 0 x 128"), std::string::npos);
    EXPECT_NE(log.find("unusable size -4 x -4"), std::string::npos);
}

// ---------------------------------------------------------------- flat normal maps

TEST(FlatNormalMap, OnlyTexelsWithinOneStepOfStraightUpAreFlat) {
    // A texel counts as flat when each channel is within 1 of (128, 128, 255); the whole map is
    // flat only if every texel is. Zero texels or null data answer not flat.
    struct Case {
        const char* what;
        std::vector<unsigned char> rgb;
        bool flat;
    };
    const Case cases[] = {
        {"straight up", {128, 128, 255}, true},
        {"every texel straight up", {128, 128, 255, 128, 128, 255, 128, 128, 255}, true},
        {"red one step low", {127, 128, 255}, true},
        {"red one step high", {129, 128, 255}, true},
        {"green one step either way", {128, 127, 255, 128, 129, 255}, true},
        {"blue one step low", {128, 128, 254}, true},
        {"all three one step off", {129, 127, 254}, true},
        {"red two steps low", {126, 128, 255}, false},
        {"red two steps high", {130, 128, 255}, false},
        {"green two steps low", {128, 126, 255}, false},
        {"green two steps high", {128, 130, 255}, false},
        {"blue two steps low", {128, 128, 253}, false},
        {"one bent texel among flat ones", {128, 128, 255, 128, 128, 255, 128, 131, 255}, false},
        {"the first texel bent", {128, 128, 200, 128, 128, 255}, false},
        {"tipped sideways", {255, 128, 128}, false},
        {"black (a short file's missing texels)", {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three bytes per texel, so the texel count is the byte count over 3.
        EXPECT_EQ(normalMapTexelsAreFlat(c.rgb.data(), c.rgb.size() / 3), c.flat);
    }
    const unsigned char flat[] = {128, 128, 255};
    EXPECT_FALSE(normalMapTexelsAreFlat(flat, 0)) << "no texels";
    EXPECT_FALSE(normalMapTexelsAreFlat(nullptr, 0)) << "no data";
}

class FlatNormalMapFiles : public TextureFiles {
protected:
    // Writes count copies of one RGB texel, a file of count × 3 bytes.
    std::string writeTexels(const std::string& name, const std::vector<unsigned char>& texel, int count) {
        const std::filesystem::path path = folder / name;
        std::ofstream file(path, std::ios::binary);
        for (int i = 0; i < count; ++i) file.write(reinterpret_cast<const char*>(texel.data()), 3);
        return path.string();
    }
};

TEST_F(FlatNormalMapFiles, LoadingANormalMapRecordsWhetherItIsFlat) {
    const std::string flat = writeTexels("flat.raw", {128, 128, 255}, 4 * 4);
    const std::string bent = writeTexels("bent.raw", {200, 128, 200}, 4 * 4);
    // 15 of the 16 texels a 4 × 4 map needs, so the last texel is black and the map cannot be
    // flat.
    const std::string shortFlat = writeTexels("short_flat.raw", {128, 128, 255}, 4 * 4 - 1);
    Sphere record;
    ::testing::internal::CaptureStdout();
    loadNormalMap(&record, flat, 4, 4);
    const bool flatLoaded = record.normalMapFlat;
    loadNormalMap(&record, bent, 4, 4);
    const bool bentLoaded = record.normalMapFlat;
    // Loads the flat map again so the flag is true just before the missing file. Its false result
    // then shows a failed load clears the flag rather than keeping the previous map's.
    loadNormalMap(&record, flat, 4, 4);
    loadNormalMap(&record, "Common\\no_such.raw", 4, 4);
    const bool missingLoaded = record.normalMapFlat;
    loadNormalMap(&record, shortFlat, 4, 4);
    const bool shortLoaded = record.normalMapFlat;
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(flatLoaded);
    EXPECT_FALSE(bentLoaded);
    EXPECT_FALSE(missingLoaded) << "a failed load leaves no flat map behind";
    EXPECT_FALSE(shortLoaded) << "the missing texels are black";
}

}  // namespace
