// The FBX loader: what a file contributes to a Sphere record or the level
// geometry, the console log of a load, and bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "datagen.h"
#include "fbx_text.h"
#include "models/models.h"
#include "platform/fbx/fbx.h"
#include "unopenable_files.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder for the files of one test binary run.
class LoaderTest : public ::testing::Test {
protected:
    // Runs once per test binary. The process id in the folder name keeps two concurrent runs from
    // sharing files. setOutputRoot makes datagen::writeFbx place its backslash game paths under
    // this folder: "trip\\x.fbx" lands at root/trip/x.fbx, which is what hostOf builds.
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("qv_loader_test_" + std::to_string(::getpid()));
        fs::create_directories(root);
        datagen::setOutputRoot(root.string());
    }
    static void TearDownTestSuite() {
        // The error_code overload of remove_all reports a failure instead of throwing, so teardown
        // cannot abort the suite.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void TearDown() override {
        // Both destinations are globals read by loadModelFile. A test that stops in the middle of
        // a load, for example through a failed ASSERT, could leave one pointing at a destroyed
        // local record, and the next test would write into it.
        loadDestModel = nullptr;
        loadDestLevelGeometry = nullptr;
    }

    // Writes text into the scratch folder and returns its path.
    static std::string writeText(const std::string& name, const std::string& text) {
        const fs::path path = root / name;
        // Binary mode writes the text byte for byte, with no newline translation, so tabs and "\n"
        // reach the reader exactly as built.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // The host path of a file that datagen wrote under a game path: the same relative name with
    // forward slashes, below root.
    static std::string hostOf(const std::string& name) { return (root / name).string(); }

    // Loads a file into a fresh record and returns the console text.
    static std::string loadInto(Sphere& record, const std::string& path) {
        ::testing::internal::CaptureStdout();
        // loadModelFile fills whatever loadDestModel points at. It is cleared straight after so
        // the global never outlives record.
        loadDestModel = &record;
        loadModelFile(path);
        loadDestModel = nullptr;
        // Output still held in the C stdio buffer would otherwise be missing from the captured
        // text.
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

    // Shared by every test of every fixture derived from LoaderTest; the single definition follows
    // the class.
    static fs::path root;
};
fs::path LoaderTest::root;

// The log of a load whose file contributes nothing, with the reason line.
std::string emptyLoadLog(const std::string& path, const std::string& reasonLine) {
    // The path is followed directly by "in Loader" with no space, exactly as the loader prints it.
    // reasonLine takes the slot that holds the camera-settings line in a successful load (compare
    // the one-mesh log). "0 is the ChildCount" shows that nothing below the root was walked.
    return "Loading " + path + "in Loader\n" + "Initialize the importer by providing a filename\n" + reasonLine +
           "DrawScene in loader\n" + "0 is the ChildCount\n" + "End of Drawing recursively in DrawScene\n" +
           "DRAW SCENE Test in GlFunction von myModel\n" + "Beim returnen\n" + "Ich schaffs noch in den loader\n";
}

// The log lines of one mesh node visited by the walk.
const std::string meshNodeLog =
    "Drawing Nodes Recursicely in DrawScene\n"
    "GLOBAL POSITION\n"
    "Drawing Node at DrawScene\n"
    "Starting Drawing Mesh at Drawscene\n"
    "Drawing Mesh in DrawScene final\n"
    "Drawing Mesh at GlFunction\n"
    "Seting Array in GlFunction\n";
// A node without a mesh prints only the first three lines of meshNodeLog.
const std::string plainNodeLog =
    "Drawing Nodes Recursicely in DrawScene\n"
    "GLOBAL POSITION\n"
    "Drawing Node at DrawScene\n";

// Lays the vectors out as x,y,z,x,y,z…, the layout of the record's positions and normals, so whole
// vectors compare with EXPECT_EQ.
std::vector<double> flatten(const std::vector<glm::vec3>& values) {
    std::vector<double> out;
    for (const glm::vec3& v : values) out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}
std::vector<double> flatten(const std::vector<glm::vec2>& values) {
    std::vector<double> out;
    for (const glm::vec2& v : values) out.insert(out.end(), {v.x, v.y});
    return out;
}

// ---------------------------------------------------------------- round trips

struct RoundTripCase {
    const char* name;
    datagen::Mesh mesh;
};

// Three corners, each with a distinct position, normal and uv, so a swapped or shifted corner
// shows up in any of the three arrays.
datagen::Mesh oneTriangle() {
    datagen::Mesh mesh;
    // Binary fractions survive the writer's six decimals exactly.
    mesh.positions = {{0.5f, -1.25f, 2.0f}, {3.75f, 0.125f, -0.5f}, {-2.5f, 4.0f, 1.5f}};
    mesh.normals = {{0.0f, 1.0f, 0.0f}, {0.6f, 0.8f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    mesh.uvs = {{0.25f, 0.75f}, {1.5f, -0.5f}, {0.0f, 2.0f}};
    return mesh;
}

// A box plus a quad gives many corners over more than one shape in one mesh, all expected back in
// generator order.
datagen::Mesh shapes() {
    datagen::Mesh mesh;
    mesh.addBox(glm::vec3(-1.0f, -2.0f, -3.0f), glm::vec3(1.0f, 2.0f, 3.0f), 2.0f);
    mesh.addQuad({0, 5, 0}, {4, 5, 0}, {4, 5, -4}, {0, 5, -4}, glm::vec2(2.0f, 0.5f));
    return mesh;
}

class RoundTrip : public LoaderTest, public ::testing::WithParamInterface<int> {};

// Parameters are indices rather than cases so the name generator at instantiation can name each
// test after its case. The static vector is built once, on first use.
const RoundTripCase& roundTripCase(int index) {
    static const std::vector<RoundTripCase> cases = {{"triangle", oneTriangle()}, {"shapes", shapes()}};
    return cases[static_cast<std::size_t>(index)];
}

TEST_P(RoundTrip, GeneratorFilesReadBackCornerForCorner) {
    const RoundTripCase& c = roundTripCase(GetParam());
    const std::string gamePath = std::string("trip\\") + c.name + ".fbx";
    // The mesh is written through a game path with a backslash and read back through the host path
    // built from the same name.
    datagen::writeFbx(gamePath, c.mesh, "some.raw");
    Sphere record;
    loadInto(record, hostOf(std::string("trip/") + c.name + ".fbx"));
    // Exact double equality is expected: the generator's values are chosen to survive its text
    // form without rounding.
    EXPECT_EQ(record.positions, flatten(c.mesh.positions));
    EXPECT_EQ(record.normals, flatten(c.mesh.normals));
    EXPECT_EQ(record.uvs, flatten(c.mesh.uvs));
}

INSTANTIATE_TEST_SUITE_P(Meshes, RoundTrip, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(roundTripCase(info.param).name); });

TEST_F(LoaderTest, GeneratorOutputIsTheSameEveryRun) {
    // The second write overwrites the first file, so a and b are the same path's bytes from two
    // runs of the generator.
    datagen::writeFbx("same\\a.fbx", shapes());
    std::ifstream first(hostOf("same/a.fbx"), std::ios::binary);
    const std::string a((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    datagen::writeFbx("same\\a.fbx", shapes());
    std::ifstream second(hostOf("same/a.fbx"), std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(second)), std::istreambuf_iterator<char>());
    EXPECT_EQ(a, b);
    // The header must also carry the fixed stamp string that is searched for here.
    EXPECT_NE(a.find("Year: 2010"), std::string::npos);
}

// ---------------------------------------------------------------- the console log

TEST_F(LoaderTest, OneMeshFilePrintsTheWholeLogInOrder) {
    // The complete log for one mesh directly under the root: child count 1, meshNodeLog once, and
    // the camera-settings line after the importer line.
    datagen::writeFbx("log\\one.fbx", oneTriangle());
    Sphere record;
    const std::string path = hostOf("log/one.fbx");
    const std::string log = loadInto(record, path);
    EXPECT_EQ(log, "Loading " + path + "in Loader\n" + "Initialize the importer by providing a filename\n" +
                       "Select a Camera gloabal Settings\n" + "DrawScene in loader\n" + "1 is the ChildCount\n" +
                       meshNodeLog + "End of Drawing recursively in DrawScene\n" +
                       "DRAW SCENE Test in GlFunction von myModel\n" + "Beim returnen\n" +
                       "Ich schaffs noch in den loader\n");
}

TEST_F(LoaderTest, MissingFilePrintsOneReasonAndLeavesTheRecordAlone) {
    Sphere record;
    // Values placed in the record beforehand must survive a load whose file cannot be opened.
    record.positions = {1.0, 2.0, 3.0};
    const std::string path = "Common\\no_such_model.fbx";
    const std::string log = loadInto(record, path);
    // A file that does not exist gets the reason line without ": cause".
    EXPECT_EQ(log, emptyLoadLog(path, "Cannot open model file " + path + "\n"));
    EXPECT_EQ(record.positions, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(record.uvs.empty());
    EXPECT_TRUE(record.normals.empty());
}

// A model file that is there but cannot be opened names the cause; only one
// that is not there is left without one.
TEST_F(LoaderTest, AFileThatCannotBeOpenedIsNamedWithItsCause) {
    // Readable bytes of a valid model, written into each unopenable case so only the way the file
    // is blocked differs between cases.
    datagen::writeFbx("unopenable\\good.fbx", oneTriangle());
    const std::string good = hostOf("unopenable/good.fbx");
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = hostOf("unopenable/sub/model.fbx");
    for (const UnopenableCase& c : unopenableCases()) {
        SCOPED_TRACE(c.name);
        // Earlier cases may have changed or removed the folder of path; restoring it first keeps
        // each case independent of the one before.
        restoreFolderOf(path);
        makeUnopenable(c, path, bytes);
        Sphere record;
        ::testing::internal::CaptureStdout();
        loadDestModel = &record;
        {
            // The scope is held only around the load, so whatever it sets up for the case is
            // undone before the log is checked.
            UnopenableScope scope(c);
            loadModelFile(path);
        }
        loadDestModel = nullptr;
        std::fflush(stdout);
        const std::string log = ::testing::internal::GetCapturedStdout();
        // Only the Missing kind prints no cause; every other kind appends ": " and its cause.
        const std::string reason = c.kind == Unopenable::Missing
                                       ? "Cannot open model file " + path + "\n"
                                       : "Cannot open model file " + path + ": " + c.cause + "\n";
        EXPECT_EQ(log, emptyLoadLog(path, reason));
        EXPECT_TRUE(record.positions.empty());
    }
}

// Files the reader rejects: each prints the usual log with child count 0 and
// exactly one line naming the file; the record stays empty.
struct BadFileCase {
    const char* name;
    std::string content;
};

class BadFile : public LoaderTest, public ::testing::WithParamInterface<int> {};

// Five cases: half of a valid file, an empty file, plain text, a short binary blob, and a valid
// body declared as FBX version 6100.
const BadFileCase& badFileCase(int index) {
    static const std::vector<BadFileCase> cases = [] {
        // One triangle: polygon indices {0, 1, -3} close the polygon at corner 2, since -3 = -(2 +
        // 1). Connections place model 20 under the root and geometry 10 under model 20.
        const std::string good = fbxtext::file(
            fbxtext::geometry(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}) + fbxtext::model(20, "m", "Mesh"),
            {{20, 0}, {10, 20}});
        return std::vector<BadFileCase>{
            {"truncated", good.substr(0, good.size() / 2)},
            {"empty", ""},
            {"not_fbx", "this is not a model file\n"},
            {"binary_garbage", std::string("\x01\x02\x03\xff\xfe Kaydara", 14)},
            {"old_version", fbxtext::file(fbxtext::geometry(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}) +
                                              fbxtext::model(20, "m", "Mesh"),
                                          {{20, 0}, {10, 20}}, 6100)},
        };
    }();
    return cases[static_cast<std::size_t>(index)];
}

TEST_P(BadFile, PrintsOneLineAndContributesNothing) {
    const BadFileCase& c = badFileCase(GetParam());
    const std::string path = writeText(std::string("bad_") + c.name + ".fbx", c.content);
    Sphere record;
    const std::string log = loadInto(record, path);
    // The cause after the colon differs from case to case, so the test does not spell it out and
    // instead cuts the whole line out of the log.
    const std::string prefix = "Cannot read model file " + path + ": ";
    const std::size_t at = log.find(prefix);
    ASSERT_NE(at, std::string::npos) << log;
    const std::size_t end = log.find('\n', at);
    const std::string reasonLine = log.substr(at, end + 1 - at);
    // Comparing the whole log with the empty-load log that holds this one line proves it is the
    // only extra line and that nothing was walked.
    EXPECT_EQ(log, emptyLoadLog(path, reasonLine));
    EXPECT_TRUE(record.positions.empty());
    EXPECT_TRUE(record.normals.empty());
    EXPECT_TRUE(record.uvs.empty());
}

// Range(0, 5) must match the number of bad-file cases.
INSTANTIATE_TEST_SUITE_P(Files, BadFile, ::testing::Range(0, 5),
                         [](const auto& info) { return std::string(badFileCase(info.param).name); });

// ---------------------------------------------------------------- the walk

TEST_F(LoaderTest, NodeTransformsAndPivotsDoNotMovePositions) {
    // Parent: translated, with a rotation pivot (a pivot chain in Assimp).
    // Child: translated, rotated and with a geometric offset.
    const std::string text = fbxtext::file(
        fbxtext::geometry(10, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, -3},
                          fbxtext::layerElement("Normal", "ByPolygonVertex", {0, 0, 1, 0, 0, 1, 0, 0, 1})) +
            fbxtext::model(
                20, "Parent", "Null",
                {fbxtext::translation(10, 20, 30), "P: \"RotationPivot\", \"Vector3D\", \"Vector\", \"\",1,2,3"}) +
            fbxtext::model(21, "Child", "Mesh",
                           {fbxtext::translation(5, 0, 0), "P: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",90,0,0",
                            "P: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",2,2,2",
                            "P: \"GeometricTranslation\", \"Vector3D\", \"Vector\", \"\",7,0,0"}),
        {{20, 0}, {21, 20}, {10, 21}});
    // Parent is translated and pivoted; Child is translated, rotated 90, scaled 2 and
    // geometrically offset. None of this may change the extracted positions or normals.
    const std::string path = writeText("moved.fbx", text);
    Sphere record;
    const std::string log = loadInto(record, path);
    EXPECT_EQ(record.positions, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(record.normals, (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    // Pivot helper nodes are not nodes of the file: the parent and the child only.
    EXPECT_NE(log.find("1 is the ChildCount\n" + plainNodeLog + meshNodeLog + "End of Drawing"), std::string::npos)
        << log;
}

// A node with a geometric offset keeps its children: the offset shapes the
// node's own geometry only, never its children's placement or positions.
struct GeometricCase {
    // Each case pairs a file with the node tree importScene must build and the first x of each
    // extracted triangle.
    const char* name;
    std::string text;
    // Pre-order below the root: name, depth, global translation, geometric offset.
    struct Row {
        std::string name;
        int depth;
        // Expected world translation, which includes ancestors' Lcl Translation but never their
        // geometric offsets.
        glm::dvec3 globalTranslation;
        // Expected geometric transform of the node itself; identity where the node has none.
        glm::dmat4 geometricOffset;
    };
    std::vector<Row> nodes;
    // With triangleAt geometry, each triangle's first x names the triangle that was extracted.
    std::vector<double> firstXOfEachTriangle;  // in extraction order
};

class GeometricOffset : public LoaderTest, public ::testing::WithParamInterface<int> {};

// std::to_string prints six decimals, which is exact for the whole numbers used here.
std::string geometricProperty(const char* name, double x, double y, double z) {
    return std::string("P: \"") + name + "\", \"Vector3D\", \"Vector\", \"\"," + std::to_string(x) + "," +
           std::to_string(y) + "," + std::to_string(z);
}

// Corners (x,0,0), (x+1,0,0), (x,1,0), so the first position value of the triangle is x.
std::string triangleAt(long id, double x) { return fbxtext::geometry(id, {x, 0, 0, x + 1, 0, 0, x, 1, 0}, {0, 1, -3}); }

const GeometricCase& geometricCase(int index) {
    static const std::vector<GeometricCase> cases = [] {
        const glm::dmat4 none(1.0);
        // The geometric properties 7,0,0 / 0,0,90 / 2 give T·R·S: scale first, then a 90-degree
        // turn about z, then a shift of 7 in x.
        const glm::dmat4 rotatedAndScaled = glm::translate(none, glm::dvec3(7, 0, 0)) *
                                            glm::rotate(none, glm::radians(90.0), glm::dvec3(0, 0, 1)) *
                                            glm::scale(none, glm::dvec3(2.0));
        return std::vector<GeometricCase>{
            {"mesh_child",
             fbxtext::file(triangleAt(10, 100) + triangleAt(11, 200) +
                               fbxtext::model(20, "Parent", "Mesh",
                                              {fbxtext::translation(1, 0, 0),
                                               geometricProperty("GeometricTranslation", 7, 0, 0)}) +
                               fbxtext::model(21, "Kid", "Mesh"),
                           {{20, 0}, {21, 20}, {10, 20}, {11, 21}}),
             {{"Parent", 0, {1, 0, 0}, glm::translate(none, glm::dvec3(7, 0, 0))}, {"Kid", 1, {1, 0, 0}, none}},
             {100, 200}},
            {"child_with_its_own_offset_and_a_sibling",
             fbxtext::file(triangleAt(10, 100) + triangleAt(11, 200) + triangleAt(12, 300) +
                               fbxtext::model(20, "Parent", "Mesh",
                                              {fbxtext::translation(1, 0, 0),
                                               geometricProperty("GeometricTranslation", 7, 0, 0)}) +
                               fbxtext::model(21, "Kid", "Mesh", {geometricProperty("GeometricTranslation", 0, 3, 0)}) +
                               fbxtext::model(22, "Grandchild", "Mesh", {fbxtext::translation(0, 0, 5)}) +
                               fbxtext::model(23, "Sibling", "Null"),
                           {{20, 0}, {21, 20}, {22, 21}, {23, 20}, {10, 20}, {11, 21}, {12, 22}}),
             {{"Parent", 0, {1, 0, 0}, glm::translate(none, glm::dvec3(7, 0, 0))},
              {"Kid", 1, {1, 0, 0}, glm::translate(none, glm::dvec3(0, 3, 0))},
              {"Grandchild", 2, {1, 0, 5}, none},
              {"Sibling", 1, {1, 0, 0}, none}},
             {100, 200, 300}},
            {"translation_rotation_scaling_and_a_pivot",
             fbxtext::file(triangleAt(10, 100) + triangleAt(11, 200) +
                               fbxtext::model(20, "Parent", "Mesh",
                                              {fbxtext::translation(1, 0, 0),
                                               "P: \"RotationPivot\", \"Vector3D\", \"Vector\", \"\",1,2,3",
                                               geometricProperty("GeometricTranslation", 7, 0, 0),
                                               geometricProperty("GeometricRotation", 0, 0, 90),
                                               geometricProperty("GeometricScaling", 2, 2, 2)}) +
                               fbxtext::model(21, "Kid", "Mesh", {fbxtext::translation(0, 4, 0)}),
                           {{20, 0}, {21, 20}, {10, 20}, {11, 21}}),
             {{"Parent", 0, {1, 0, 0}, rotatedAndScaled}, {"Kid", 1, {1, 4, 0}, none}},
             {100, 200}},
        };
    }();
    return cases[static_cast<std::size_t>(index)];
}

void collectRows(const fbx::Node& node, int depth, std::vector<GeometricCase::Row>& rows) {
    // In glm's column-major matrix, column 3 holds the translation.
    rows.push_back({node.name, depth, glm::dvec3(node.globalTransform[3]), node.geometricOffset});
    for (const auto& child : node.children) collectRows(*child, depth + 1, rows);
}

TEST_P(GeometricOffset, KeepsTheChildrenAndOffsetsOnlyTheNodesOwnGeometry) {
    const GeometricCase& c = geometricCase(GetParam());
    const std::string path = writeText(std::string("geometric_") + c.name + ".fbx", c.text);

    fbx::Scene scene;
    std::string error;
    ASSERT_TRUE(fbx::importScene(path, scene, error)) << error;
    std::vector<GeometricCase::Row> rows;
    // Starting from the root's children at depth 0 keeps the root itself out of the rows.
    for (const auto& top : scene.root.children) collectRows(*top, 0, rows);
    ASSERT_EQ(rows.size(), c.nodes.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(c.nodes[i].name);
        EXPECT_EQ(rows[i].name, c.nodes[i].name);
        EXPECT_EQ(rows[i].depth, c.nodes[i].depth);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rows[i].globalTranslation[k], c.nodes[i].globalTranslation[k], 1e-9);
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(rows[i].geometricOffset[column][row], c.nodes[i].geometricOffset[column][row], 1e-6)
                    << "column " << column << " row " << row;
    }

    // Every mesh is extracted, unmoved, in pre-order.
    Sphere record;
    loadInto(record, path);
    // Nine doubles per triangle; the count proves every mesh was extracted, including meshes below
    // a node with a geometric offset.
    ASSERT_EQ(record.positions.size(), 9 * c.firstXOfEachTriangle.size());
    for (std::size_t t = 0; t < c.firstXOfEachTriangle.size(); ++t)
        EXPECT_EQ(record.positions[9 * t], c.firstXOfEachTriangle[t]) << "triangle " << t;
}

INSTANTIATE_TEST_SUITE_P(Nodes, GeometricOffset, ::testing::Range(0, 3),
                         [](const auto& info) { return std::string(geometricCase(info.param).name); });

TEST_F(LoaderTest, SeveralMeshesAppendInPreOrder) {
    // First (mesh) has a child Second (mesh); Third (mesh) is First's sibling.
    const std::string text = fbxtext::file(
        triangleAt(10, 100) + triangleAt(11, 200) + triangleAt(12, 300) + fbxtext::model(20, "First", "Mesh") +
            fbxtext::model(21, "Second", "Mesh") + fbxtext::model(22, "Third", "Mesh"),
        {{20, 0}, {21, 20}, {22, 0}, {10, 20}, {11, 21}, {12, 22}});
    const std::string path = writeText("three.fbx", text);
    Sphere record;
    const std::string log = loadInto(record, path);
    ASSERT_EQ(record.positions.size(), 27u);
    EXPECT_EQ(record.positions[0], 100.0);
    EXPECT_EQ(record.positions[9], 200.0);
    EXPECT_EQ(record.positions[18], 300.0);
    // ChildCount counts only the root's direct children (2), while meshNodeLog appears once for
    // each of the three mesh nodes.
    EXPECT_NE(log.find("2 is the ChildCount\n" + meshNodeLog + meshNodeLog + meshNodeLog + "End of"), std::string::npos)
        << log;
}

TEST_F(LoaderTest, QuadWithoutUvsOrNormalsGivesFourCornersZeroNormalsNoUvs) {
    // Polygon indices {0, 1, 2, -4} close at corner 3 (-4 = -(3 + 1)). The quad stays four
    // corners, not two triangles.
    const std::string text = fbxtext::file(
        fbxtext::geometry(10, {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1}, {0, 1, 2, -4}) + fbxtext::model(20, "quad", "Mesh"),
        {{20, 0}, {10, 20}});
    const std::string path = writeText("quad.fbx", text);
    Sphere record;
    loadInto(record, path);
    EXPECT_EQ(record.positions, (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1}));
    // Without a normal layer every corner gets a zero normal: 4 corners × 3 values = 12 zeros.
    // Missing uvs, by contrast, leave the uv array empty.
    EXPECT_EQ(record.normals, std::vector<double>(12, 0.0));
    EXPECT_TRUE(record.uvs.empty());
    // Drawing reads vertexCount entries of every array: the uvs are padded.
    buildMeshArrays(&record);
    EXPECT_EQ(record.vertexCount, 4);
    // buildMeshArrays pads the uvs with zeros up to vertexCount: 4 corners × 2 = 8 values.
    EXPECT_EQ(record.texCoordArray, std::vector<float>(8, 0.0f));
    EXPECT_EQ(record.normalArray.size(), 12u);
}

// The reader resolves every uv and normal mapping to one value per corner.
struct LayerCase {
    const char* name;
    std::string layers;
    std::vector<double> uvs;
    std::vector<double> normals;
};

class Layers : public LoaderTest, public ::testing::WithParamInterface<int> {};

// Expected values per corner for the triangle {0, 1, -3}. With index {1, 0, 1} the corners take
// values 1, 0, 1: uvs (1,0), (0.5,0.25), (1,0), normals (0,0,1), (0,-1,0), (0,0,1). ByVertice maps
// control points 0, 1, 2 to corners 0, 1, 2 unchanged. A case without a normal layer expects nine
// zeros; one without uvs expects an empty list.
const LayerCase& layerCase(int index) {
    static const std::vector<LayerCase> cases = {
        {"uv_by_polygon_vertex_indexed",
         fbxtext::layerElement("UV", "ByPolygonVertex", {0.5, 0.25, 1, 0}, {1, 0, 1}),
         {1, 0, 0.5, 0.25, 1, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"uv_by_vertex_direct",
         fbxtext::layerElement("UV", "ByVertice", {0, 0.5, 0.25, 1, 0.75, 0.125}),
         {0, 0.5, 0.25, 1, 0.75, 0.125},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"normal_by_vertex",
         fbxtext::layerElement("Normal", "ByVertice", {1, 0, 0, 0, 1, 0, 0, 0, 1}),
         {},
         {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"normal_by_polygon_vertex_indexed",
         fbxtext::layerElement("Normal", "ByPolygonVertex", {0, -1, 0, 0, 0, 1}, {1, 0, 1}),
         {},
         {0, 0, 1, 0, -1, 0, 0, 0, 1}},
    };
    return cases[static_cast<std::size_t>(index)];
}

TEST_P(Layers, GiveOneValuePerCorner) {
    const LayerCase& c = layerCase(GetParam());
    const std::string text = fbxtext::file(
        fbxtext::geometry(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}, c.layers) + fbxtext::model(20, "m", "Mesh"),
        {{20, 0}, {10, 20}});
    const std::string path = writeText(std::string("layers_") + c.name + ".fbx", text);
    Sphere record;
    loadInto(record, path);
    EXPECT_EQ(record.uvs, c.uvs);
    EXPECT_EQ(record.normals, c.normals);
}

// Range(0, 4) must match the number of layer cases.
INSTANTIATE_TEST_SUITE_P(Mappings, Layers, ::testing::Range(0, 4),
                         [](const auto& info) { return std::string(layerCase(info.param).name); });

// ---------------------------------------------------------------- destinations

TEST_F(LoaderTest, LoadingTwiceAppends) {
    datagen::writeFbx("twice.fbx", oneTriangle());
    Sphere record;
    // loadModel takes the record and the path directly; this first load's output is not captured
    // and goes to stdout.
    loadModel(&record, hostOf("twice.fbx").c_str());
    EXPECT_EQ(record.vertexCount, 3);
    const unsigned revision = record.revision;
    ::testing::internal::CaptureStdout();
    loadModel(&record, hostOf("twice.fbx").c_str());
    ::testing::internal::GetCapturedStdout();
    // The second load appends rather than replacing: 6 vertices, 18 position values. vertexArray
    // holds 4 floats per vertex, 6 × 4 = 24.
    EXPECT_EQ(record.vertexCount, 6);
    EXPECT_EQ(record.positions.size(), 18u);
    EXPECT_EQ(record.vertexArray.size(), 24u);
    // The revision changes on each load.
    EXPECT_NE(record.revision, revision);
    // loadModel must leave the global destination cleared after use.
    EXPECT_EQ(loadDestModel, nullptr);
}

TEST_F(LoaderTest, LevelGeometryGetsPositionsOnly) {
    datagen::writeFbx("level.fbx", oneTriangle());
    LevelGeometry geometry;
    ::testing::internal::CaptureStdout();
    // With a level-geometry destination, only the positions are kept, in the same x,y,z order as a
    // record's positions.
    loadDestLevelGeometry = &geometry;
    loadModelFile(hostOf("level.fbx"));
    loadDestLevelGeometry = nullptr;
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(geometry.coords, flatten(oneTriangle().positions));
}

TEST_F(LoaderTest, NoDestinationStillPrintsTheWholeLog) {
    datagen::writeFbx("nowhere.fbx", oneTriangle());
    ::testing::internal::CaptureStdout();
    // With both destinations null the walk still runs and prints the full log; only the output is
    // dropped.
    loadModelFile(hostOf("nowhere.fbx"));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(meshNodeLog), std::string::npos);
    EXPECT_NE(log.find("Ich schaffs noch in den loader\n"), std::string::npos);
}

TEST_F(LoaderTest, ReaderIgnoresTheFileNameExtension) {
    // The extension is not .fbx; the reader goes by the file's content.
    datagen::writeFbx("named.model", oneTriangle());
    Sphere record;
    loadInto(record, hostOf("named.model"));
    EXPECT_EQ(record.positions.size(), 9u);
}

TEST_F(LoaderTest, BackslashPathsAreMappedWhenOpening) {
    datagen::writeFbx("Common\\Sub\\tri.fbx", oneTriangle());
    // datagen placed the file at root/Common/Sub/tri.fbx. The path handed to the loader joins the
    // host root with backslash separators, which the loader must map when opening.
    const std::string gamePath = (root / "Common").string() + "\\Sub\\tri.fbx";
    Sphere record;
    const std::string log = loadInto(record, gamePath);
    EXPECT_EQ(record.positions.size(), 9u);
    // Printed as given, backslashes and all.
    EXPECT_EQ(log.rfind("Loading " + gamePath + "in Loader\n", 0), 0u);
}

}  // namespace
