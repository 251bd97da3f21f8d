// Hostile model files: the reader process that keeps Assimp's faults out of
// the game, its limits, the node-depth limit of our own walks, the checks on
// the scene bytes that come back, and the one reason line.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fbx_text.h"
#include "models/models.h"
#include "platform/fbx/fbx_reading.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;  // the reader then dies through the sanitizer, with exit code 1
#else
constexpr bool sanitized = false;
#endif

class ReaderGuardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("qv_reader_guard_test_" + std::to_string(::getpid()));
        fs::create_directories(root);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void TearDown() override {
        fbx::setReaderLimits(fbx::ReaderLimits());
        fbx::setReaderProgram("");
        fbx::setIsolatedReading(true);
        loadDestModel = nullptr;
    }

    static std::string writeText(const std::string& name, const std::string& text) {
        const fs::path path = root / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    struct Load {
        std::string log;
        std::vector<std::string> reasons;  // the "Cannot read model file" lines, without their prefix
        std::size_t positions = 0;
        std::chrono::milliseconds took{0};
    };
    static Load load(const std::string& path) {
        Sphere record;
        ::testing::internal::CaptureStdout();
        const auto start = std::chrono::steady_clock::now();
        loadDestModel = &record;
        loadModelFile(path);
        loadDestModel = nullptr;
        const auto end = std::chrono::steady_clock::now();
        std::fflush(stdout);
        Load result;
        result.took = std::chrono::duration_cast<std::chrono::milliseconds>(end - start);
        result.log = ::testing::internal::GetCapturedStdout();
        result.positions = record.positions.size();
        const std::string prefix = "Cannot read model file " + path + ": ";
        std::size_t at = 0;
        while ((at = result.log.find(prefix, at)) != std::string::npos) {
            const std::size_t end = result.log.find('\n', at);
            result.reasons.push_back(result.log.substr(at + prefix.size(), end - at - prefix.size()));
            at = end;
        }
        return result;
    }

    static fs::path root;
};
fs::path ReaderGuardTest::root;

// One triangle in a mesh node below `depth - 1` null nodes.
std::string chain(int depth) {
    std::string objects = fbxtext::geometry(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3});
    std::vector<std::pair<long, long>> links;
    for (int level = 1; level <= depth; ++level) {
        const long id = 100 + level;
        const bool last = level == depth;
        objects += fbxtext::model(id, "n" + std::to_string(level), last ? "Mesh" : "Null");
        links.emplace_back(id, level == 1 ? 0 : id - 1);
    }
    links.emplace_back(10, 100 + depth);
    return fbxtext::file(objects, links);
}

const std::string goodModel =
    fbxtext::file(fbxtext::geometry(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}) + fbxtext::model(20, "m", "Mesh"),
                  {{20, 0}, {10, 20}});

// ---------------------------------------------------------------- hostile files

// The minimised files that ended the game before the reader process, and
// variants of each kind. Each costs one printable reason line; the reason
// tells the kind of fault.
struct HostileCase {
    const char* file;
    const char* reason;  // start of the expected reason; "" for Assimp's own text
};

const HostileCase hostileCases[] = {
    {"fbx_model_chain_4600.fbx", "node tree deeper than 1000 levels"},
    {"fbx_model_chain_1001.fbx", "node tree deeper than 1000 levels"},
    {"fbx_error_with_newline.fbx", ""},
    {"fbx_error_with_escape.fbx", ""},
    {"fbx_self_parent_min.fbx", "the FBX reader "},
    {"fbx_self_parent_mesh.fbx", "the FBX reader "},
    {"fbx_two_cycle_min.fbx", "the FBX reader "},
    {"fbx_three_cycle.fbx", "the FBX reader "},
    {"fbx_layer_without_index.fbx", "the FBX reader "},
    {"fbx_layer_names_missing_binormal.fbx", "the FBX reader "},
    {"fbx_cluster_index_out_of_range.fbx", "the FBX reader "},
    {"fbx_cluster_index_int_max.fbx", "the FBX reader "},
    {"fbx_ascii_nest_30000.fbx", "the FBX reader "},
    {"fbx_ascii_nest_40000_tight.fbx", "the FBX reader "},
    {"fbx_zlib_count_1ffffffe_6GB.fbx", sanitized ? "" : "reading it needs more than 256 MiB"},
    {"fbx_zlib_count_0ffffff9_2GB.fbx", sanitized ? "" : "reading it needs more than 256 MiB"},
};

class HostileFile : public ReaderGuardTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFile, CostsOnePrintableLineAndTheNextModelStillLoads) {
    const std::string path = std::string(QV_CRASH_INPUTS) + "/" + GetParam().file;
    ASSERT_TRUE(fs::exists(path)) << path;
    const Load bad = load(path);
    ASSERT_EQ(bad.reasons.size(), 1u) << bad.log;
    EXPECT_EQ(bad.reasons[0].rfind(GetParam().reason, 0), 0u) << bad.reasons[0];
    for (char c : bad.reasons[0]) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << bad.reasons[0];
    EXPECT_EQ(bad.positions, 0u);
    // The reason is the only line beyond those of a file that holds nothing.
    EXPECT_EQ(bad.log,
              "Loading " + path + "in Loader\nInitialize the importer by providing a filename\n" +
                  "Cannot read model file " + path + ": " + bad.reasons[0] + "\n" +
                  "DrawScene in loader\n0 is the ChildCount\nEnd of Drawing recursively in DrawScene\n" +
                  "DRAW SCENE Test in GlFunction von myModel\nBeim returnen\nIch schaffs noch in den loader\n");

    const Load good = load(writeText("good.fbx", goodModel));
    EXPECT_TRUE(good.reasons.empty()) << good.log;
    EXPECT_EQ(good.positions, 9u);
}

INSTANTIATE_TEST_SUITE_P(SavedInputs, HostileFile, ::testing::ValuesIn(hostileCases), [](const auto& info) {
    std::string name = fs::path(info.param.file).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// ---------------------------------------------------------------- the depth limit

TEST_F(ReaderGuardTest, ATreeAtTheDepthLimitLoadsAndOneLevelMoreIsRefused) {
    const Load deepest = load(writeText("chain_1000.fbx", chain(fbx::maxNodeDepth)));
    EXPECT_TRUE(deepest.reasons.empty()) << deepest.log.substr(0, 400);
    EXPECT_EQ(deepest.positions, 9u);

    const Load tooDeep = load(writeText("chain_1001.fbx", chain(fbx::maxNodeDepth + 1)));
    ASSERT_EQ(tooDeep.reasons.size(), 1u);
    EXPECT_EQ(tooDeep.reasons[0], "node tree deeper than 1000 levels");
    EXPECT_EQ(tooDeep.positions, 0u);
}

TEST_F(ReaderGuardTest, ReadingInProcessKeepsTheSameDepthLimit) {
    fbx::Scene scene;
    std::string error;
    EXPECT_TRUE(fbx::readSceneInProcess(writeText("in_1000.fbx", chain(fbx::maxNodeDepth)), scene, error)) << error;
    EXPECT_FALSE(fbx::readSceneInProcess(writeText("in_1001.fbx", chain(fbx::maxNodeDepth + 1)), scene, error));
    EXPECT_EQ(error, "node tree deeper than 1000 levels");
    EXPECT_TRUE(scene.root.children.empty());
}

// ---------------------------------------------------------------- the reader's limits

TEST_F(ReaderGuardTest, AReaderPastItsWallTimeIsStoppedAndTheNextFileGetsANewOne) {
    // The test reader takes 1 s over the file, so that it is late however
    // soon the game looks: an answer already waiting would be taken.
    fbx::setReaderProgram(QV_TEST_READER);
    fbx::ReaderLimits limits;
    limits.wallMilliseconds = 0;
    fbx::setReaderLimits(limits);
    const Load late = load(writeText("late_slow.fbx", goodModel));
    ASSERT_EQ(late.reasons.size(), 1u) << late.log;
    EXPECT_EQ(late.reasons[0], "the FBX reader took longer than 0 s on it");
    EXPECT_EQ(late.positions, 0u);

    fbx::setReaderLimits(fbx::ReaderLimits());
    EXPECT_EQ(load(writeText("in_time.fbx", goodModel)).positions, 9u);
}

TEST_F(ReaderGuardTest, AReaderPastItsMemoryIsStoppedWithOneLine) {
    fbx::ReaderLimits limits;
    limits.memoryBytes = 0;  // nothing beyond what the reader starts with
    fbx::setReaderLimits(limits);
    // 20,000 triangles: more than the heap the reader starts with has free.
    std::vector<double> vertices;
    std::vector<int> corners;
    for (int t = 0; t < 20000; ++t) {
        vertices.insert(vertices.end(), {0.0, 0.0, 1.0 * t, 1.0, 0.0, 1.0 * t, 0.0, 1.0, 1.0 * t});
        corners.insert(corners.end(), {3 * t, 3 * t + 1, -(3 * t + 2) - 1});
    }
    const std::string big = writeText(
        "big.fbx",
        fbxtext::file(fbxtext::geometry(10, vertices, corners) + fbxtext::model(20, "m", "Mesh"), {{20, 0}, {10, 20}}));
    const Load starved = load(big);
    ASSERT_EQ(starved.reasons.size(), 1u) << starved.log.substr(0, 400);
    if (!sanitized) {
        EXPECT_EQ(starved.reasons[0], "reading it needs more than 0 MiB");
    }
    EXPECT_EQ(starved.positions, 0u);

    fbx::setReaderLimits(fbx::ReaderLimits());
    EXPECT_EQ(load(big).positions, vertices.size());
}

// The reader is this process's child that reads model files.
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    const fs::path tasks = "/proc/self/task";
    for (const auto& task : fs::directory_iterator(tasks)) {
        std::ifstream list(task.path() / "children");
        pid_t pid = 0;
        while (list >> pid) found.push_back(pid);
    }
    return found;
}

TEST_F(ReaderGuardTest, AWornReaderThatDiesIsReplacedAndTheFileTriedAgain) {
    const std::string path = writeText("again.fbx", goodModel);
    ASSERT_EQ(load(path).positions, 9u);  // the reader lives on after a good file
    const std::vector<pid_t> readers = children();
    ASSERT_EQ(readers.size(), 1u);
    ::kill(readers[0], SIGKILL);

    const Load after = load(path);
    EXPECT_TRUE(after.reasons.empty()) << after.log;
    EXPECT_EQ(after.positions, 9u);
}

TEST_F(ReaderGuardTest, AReaderThatRefusedAFileExits) {
    ASSERT_EQ(load(writeText("first.fbx", goodModel)).positions, 9u);
    ASSERT_EQ(load(writeText("refused.fbx", "not a model\n")).reasons.size(), 1u);
    EXPECT_TRUE(children().empty());
}

// The reader is a program of its own, not a copy of the process that loads:
// it inherits none of that process's threads or the locks they held.
TEST_F(ReaderGuardTest, TheReaderIsItsOwnProgram) {
    ASSERT_EQ(load(writeText("own.fbx", goodModel)).positions, 9u);
    const std::vector<pid_t> readers = children();
    ASSERT_EQ(readers.size(), 1u);
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(readers[0]) + "/exe");
    EXPECT_EQ(exe.filename(), "quorvane_fbx_reader");
    EXPECT_EQ(exe, fs::canonical(fbx::readerProgram()));
    EXPECT_NE(exe, fs::read_symlink("/proc/self/exe"));
}

TEST_F(ReaderGuardTest, WithoutAReaderProgramModelsAreReadInTheGameProcessAfterOneLine) {
    const std::string missing = (root / "no_such_reader").string();
    fbx::setReaderProgram(missing);
    const Load first = load(writeText("unguarded.fbx", goodModel));
    EXPECT_EQ(first.positions, 9u);
    EXPECT_NE(first.log.find("Model reader process unavailable (cannot start " + missing +
                             ": No such file or directory): reading models in the game process\n"),
              std::string::npos)
        << first.log;
    const Load second = load(writeText("unguarded_2.fbx", goodModel));
    EXPECT_EQ(second.positions, 9u);
    EXPECT_EQ(second.log.find("unavailable"), std::string::npos);
    EXPECT_TRUE(children().empty());
}

// With the test reader (test_reader.cpp): how often a file was handed to a reader.
int tries(const std::string& path) {
    std::ifstream list(path + ".tries");
    int count = 0;
    for (std::string line; std::getline(list, line);) ++count;
    return count;
}

std::string notices(const std::string& log) {
    std::string lines;
    std::size_t at = 0;
    while ((at = log.find("Model file ", at)) != std::string::npos) {
        const std::size_t end = log.find('\n', at);
        lines += log.substr(at, end + 1 - at);
        at = end;
    }
    return lines;
}

// 20,000 triangles: more than the heap the reader starts with has free,
// and more than 2 MiB.
std::string bigModel(std::size_t& positions) {
    std::vector<double> vertices;
    std::vector<int> corners;
    for (int t = 0; t < 20000; ++t) {
        vertices.insert(vertices.end(), {0.0, 0.0, 1.0 * t, 1.0, 0.0, 1.0 * t, 0.0, 1.0, 1.0 * t});
        corners.insert(corners.end(), {3 * t, 3 * t + 1, -(3 * t + 2) - 1});
    }
    positions = vertices.size();
    return fbxtext::file(fbxtext::geometry(10, vertices, corners) + fbxtext::model(20, "m", "Mesh"),
                         {{20, 0}, {10, 20}});
}

TEST_F(ReaderGuardTest, AReaderOutOfMemoryAfterOtherFilesIsWornAndTheFileIsTriedOnceInAFreshOne) {
    fbx::setReaderProgram(QV_TEST_READER);
    fbx::ReaderLimits limits;
    limits.memoryBytes = (sanitized ? 256u : 64u) << 20;  // the sanitizer's own books need room too
    fbx::setReaderLimits(limits);
    std::size_t positions = 0;
    const std::string big = writeText("worn_big.fbx", bigModel(positions));

    const std::string first = writeText("worn_first.fbx", goodModel);
    ASSERT_EQ(load(first).positions, 9u);
    const Load worn = load(big);  // the worn reader has 2 MiB left
    EXPECT_TRUE(worn.reasons.empty()) << worn.log.substr(0, 400);
    EXPECT_EQ(worn.positions, positions);
    EXPECT_EQ(tries(big), 2);

    // Out of memory in a fresh reader: the file is blamed at once.
    limits.memoryBytes = 0;
    fbx::setReaderLimits(limits);
    const std::string starved = writeText("starved_big.fbx", bigModel(positions));
    const Load refused = load(starved);
    ASSERT_EQ(refused.reasons.size(), 1u) << refused.log.substr(0, 400);
    if (!sanitized) {
        EXPECT_EQ(refused.reasons[0], "reading it needs more than 0 MiB");
    }
    EXPECT_EQ(tries(starved), 1);
}

// A worn reader that stalls, and one that crashes late: the file costs the
// wall limit once in all, and the console says once why the game waits.
struct LateCase {
    const char* file;
    int tries;
};

class LateFile : public ReaderGuardTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateFile, CostsTheWallLimitOnceInAll) {
    fbx::setReaderProgram(QV_TEST_READER);
    fbx::ReaderLimits limits;
    limits.wallMilliseconds = 1500;
    limits.noticeMilliseconds = 600;
    fbx::setReaderLimits(limits);
    ASSERT_EQ(load(writeText(fs::path(GetParam().file).stem().string() + "_before.fbx", goodModel)).positions, 9u);

    const std::string path = writeText(GetParam().file, goodModel);
    const Load late = load(path);
    ASSERT_EQ(late.reasons.size(), 1u) << late.log;
    EXPECT_EQ(late.reasons[0], "the FBX reader took longer than 1.5 s on it");
    EXPECT_EQ(late.positions, 0u);
    EXPECT_EQ(tries(path), GetParam().tries);
    EXPECT_LT(late.took.count(), 2 * limits.wallMilliseconds);
    EXPECT_EQ(notices(late.log), "Model file " + path + " is taking long to read; waiting for it up to 1.5 s\n");

    EXPECT_EQ(load(writeText(fs::path(GetParam().file).stem().string() + "_after.fbx", goodModel)).positions, 9u);
}

const LateCase lateCases[] = {
    {"stall.fbx", 1},  // a stalled file is not tried again
    {"slow.fbx", 2},   // the retry gets what is left of the file's time, not a new wall limit
};

INSTANTIATE_TEST_SUITE_P(Cases, LateFile, ::testing::ValuesIn(lateCases),
                         [](const auto& info) { return fs::path(info.param.file).stem().string(); });

// A game stopped from outside (Ctrl-Z in its terminal, a debugger) while
// the reader works finds the answer waiting when it goes on, past the
// file's wall time: the file is read, the reader not blamed. The game here
// is a child of the test; it is stopped once the reader has its file (the
// test reader notes the try, then takes 1 s over "slow.fbx") and let go
// again when the wall time is well over.
TEST_F(ReaderGuardTest, AGameStoppedWhileTheReaderWorksTakesTheAnswerWhenItGoesOn) {
    fbx::setReaderProgram(QV_TEST_READER);
    fbx::ReaderLimits limits;
    limits.wallMilliseconds = 3000;
    fbx::setReaderLimits(limits);
    const std::string path = writeText("stopped_slow.fbx", goodModel);
    fbx::stopReaderProcess();  // the game's reader is its own, made fresh
    std::fflush(nullptr);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        Sphere record;
        loadDestModel = &record;
        loadModelFile(path);
        loadDestModel = nullptr;
        fbx::stopReaderProcess();
        std::fflush(nullptr);
        _exit(record.positions.size() == 9u ? 0 : 1);
    }
    const auto start = std::chrono::steady_clock::now();
    while (tries(path) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) usleep(2000);
    ASSERT_EQ(::kill(game, SIGSTOP), 0);
    const bool taken = tries(path) == 1;
    std::this_thread::sleep_until(start + std::chrono::milliseconds(limits.wallMilliseconds + 1500));
    ::kill(game, SIGCONT);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    ASSERT_TRUE(taken) << "the reader never took the file";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the model was not read";
}

// ---------------------------------------------------------------- the reason line

TEST(OneLine, ControlCharactersBecomeBlanksAndTheLineEndsInText) {
    EXPECT_EQ(fbx::oneLine("bad\ntoken\r\x1b[2J here\t\x7f\n\n"), "bad token  [2J here");
    EXPECT_EQ(fbx::oneLine(std::string(300, 'x')), std::string(200, 'x') + "...");
    EXPECT_EQ(fbx::oneLine("caf\xc3\xa9"), "caf\xc3\xa9");  // UTF-8 names stay
}

// ---------------------------------------------------------------- the scene bytes

fbx::Scene richScene() {
    fbx::Scene scene;
    scene.root.name = "root";
    auto bone = std::make_unique<fbx::Node>();
    bone->name = "bone";
    bone->kind = fbx::NodeKind::Skeleton;
    bone->globalTransform[3] = glm::dvec4(1, 2, 3, 1);
    auto body = std::make_unique<fbx::Node>();
    body->name = "body";
    body->kind = fbx::NodeKind::Mesh;
    body->geometricOffset[0][0] = 2.0;
    body->diffuseTextures = {"skin.tga", "eyes.TGA"};
    auto mesh = std::make_unique<fbx::Mesh>();
    mesh->controlPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->polygonStarts = {0, 3, 7};
    mesh->cornerPoints = {0, 1, 2, 1, 3, 2, 0};
    mesh->uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->sourceMeshes = {0, 2};
    mesh->blendShapes.push_back({"smile", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}, true, 0.5});
    mesh->skinLinkMode = fbx::SkinLinkMode::Additive;
    fbx::SkinCluster cluster;
    cluster.linkName = "bone";
    cluster.link = bone.get();
    cluster.bindOffset[3] = glm::dvec4(0, -1, 0, 1);
    cluster.weights = {{0, 1.0}, {3, 0.25}};
    mesh->skinClusters.push_back(cluster);
    fbx::SkinCluster unlinked;
    unlinked.linkName = "gone";
    mesh->skinClusters.push_back(unlinked);
    body->mesh = std::move(mesh);
    auto eye = std::make_unique<fbx::Node>();
    eye->name = "eye";
    eye->kind = fbx::NodeKind::Camera;
    eye->camera = std::make_unique<fbx::Camera>(fbx::Camera{45.0, 1.5, 0.1, 100.0, 0.0});
    body->children.push_back(std::move(eye));
    scene.root.children.push_back(std::move(bone));
    scene.root.children.push_back(std::move(body));
    return scene;
}

bool decode(const std::string& bytes, fbx::Scene& scene, std::string& error) {
    return fbx::decodeScene(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), scene, error);
}

TEST(SceneBytes, ARichSceneComesBackWhole) {
    const std::string bytes = fbx::encodeScene(richScene());
    fbx::Scene back;
    std::string error;
    ASSERT_TRUE(decode(bytes, back, error)) << error;
    ASSERT_EQ(back.root.children.size(), 2u);
    const fbx::Node& bone = *back.root.children[0];
    const fbx::Node& body = *back.root.children[1];
    EXPECT_EQ(back.root.name, "root");
    EXPECT_EQ(bone.kind, fbx::NodeKind::Skeleton);
    EXPECT_EQ(bone.globalTransform[3], glm::dvec4(1, 2, 3, 1));
    EXPECT_EQ(body.geometricOffset[0][0], 2.0);
    EXPECT_EQ(body.diffuseTextures, (std::vector<std::string>{"skin.tga", "eyes.TGA"}));
    ASSERT_TRUE(body.mesh);
    const fbx::Mesh& mesh = *body.mesh;
    EXPECT_EQ(mesh.polygonCount(), 2);
    EXPECT_EQ(mesh.cornerPoint(1, 3), 0);
    EXPECT_EQ(mesh.uvs[3], glm::dvec2(1, 1));
    EXPECT_EQ(mesh.sourceMeshes, (std::vector<unsigned>{0, 2}));
    ASSERT_EQ(mesh.blendShapes.size(), 1u);
    EXPECT_EQ(mesh.blendShapes[0].name, "smile");
    EXPECT_TRUE(mesh.blendShapes[0].hasWeightCurve);
    EXPECT_EQ(mesh.blendShapes[0].weightAtTimeZero, 0.5);
    EXPECT_EQ(mesh.skinLinkMode, fbx::SkinLinkMode::Additive);
    ASSERT_EQ(mesh.skinClusters.size(), 2u);
    EXPECT_EQ(mesh.skinClusters[0].link, &bone);  // the link points into the new scene
    EXPECT_EQ(mesh.skinClusters[0].bindOffset[3], glm::dvec4(0, -1, 0, 1));
    EXPECT_EQ(mesh.skinClusters[0].weights[1].controlPoint, 3);
    EXPECT_EQ(mesh.skinClusters[1].link, nullptr);
    ASSERT_EQ(body.children.size(), 1u);
    ASSERT_TRUE(body.children[0]->camera);
    EXPECT_EQ(body.children[0]->camera->farPlane, 100.0);
    EXPECT_EQ(fbx::encodeScene(back), bytes);
}

TEST(SceneBytes, EveryCutShortCopyIsRefusedAndLeavesTheSceneEmpty) {
    const std::string bytes = fbx::encodeScene(richScene());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        fbx::Scene scene = richScene();
        std::string error;
        ASSERT_FALSE(decode(bytes.substr(0, size), scene, error)) << size;
        EXPECT_TRUE(scene.root.children.empty() && scene.root.name.empty()) << size;
        EXPECT_FALSE(error.empty());
    }
}

// Bytes a damaged reader could send: each is refused with its reason.
struct DamageCase {
    const char* name;
    void (*damage)(fbx::Scene&);
    const char* reason;
};

const DamageCase damageCases[] = {
    {"polygon_start_past_the_corners", [](fbx::Scene& s) { s.root.children[1]->mesh->polygonStarts[1] = 9; },
     "a polygon list is damaged"},
    {"polygon_starts_falling",
     [](fbx::Scene& s) {
         s.root.children[1]->mesh->polygonStarts = {0, 5, 3, 7};
     },
     "a polygon list is damaged"},
    {"polygon_list_not_from_zero", [](fbx::Scene& s) { s.root.children[1]->mesh->polygonStarts[0] = 1; },
     "a polygon list is damaged"},
    {"corners_without_polygons", [](fbx::Scene& s) { s.root.children[1]->mesh->polygonStarts.clear(); },
     "a polygon list is damaged"},
};

class DamagedScene : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedScene, IsRefused) {
    fbx::Scene scene = richScene();
    GetParam().damage(scene);
    fbx::Scene back;
    std::string error;
    EXPECT_FALSE(decode(fbx::encodeScene(scene), back, error));
    EXPECT_EQ(error, GetParam().reason);
    EXPECT_TRUE(back.root.children.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedScene, ::testing::ValuesIn(damageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Single bytes that no encoder writes.
TEST(SceneBytes, UnknownValuesAndTrailingBytesAreRefused) {
    const std::string bytes = fbx::encodeScene(richScene());
    fbx::Scene back;
    std::string error;
    EXPECT_FALSE(decode(bytes + "x", back, error));
    EXPECT_EQ(error, "the scene data runs on past its end");

    // The root: name length and name, then its kind.
    const std::size_t kindAt = 4 + 4;
    std::string badKind = bytes;
    badKind[kindAt] = 9;
    EXPECT_FALSE(decode(badKind, back, error));
    EXPECT_EQ(error, "unknown node kind");

    // A count that promises more than the bytes hold.
    std::string hugeName = bytes;
    hugeName[3] = '\x7f';
    EXPECT_FALSE(decode(hugeName, back, error));
    EXPECT_EQ(error, "the scene data ends early");
}

TEST(SceneBytes, AClusterLinkToANodeThatIsNotThereIsRefused) {
    fbx::Scene scene = richScene();
    fbx::Scene other = richScene();
    scene.root.children[1]->mesh->skinClusters[0].link = other.root.children[0].get();  // not in scene: -1
    std::string bytes = fbx::encodeScene(scene);
    fbx::Scene back;
    std::string error;
    ASSERT_TRUE(decode(bytes, back, error)) << error;
    EXPECT_EQ(back.root.children[1]->mesh->skinClusters[0].link, nullptr);

    // Numbers 0..4 are the scene's nodes; 7 is past them.
    const std::string linkName = "bone";
    const std::size_t at = bytes.rfind(std::string("\x04\x00\x00\x00", 4) + linkName) + 4 + linkName.size();
    bytes[at] = 7;
    EXPECT_FALSE(decode(bytes, back, error));
    EXPECT_EQ(error, "a skin cluster names a node that is not there");
}

TEST(SceneBytes, TreesDeeperThanTheLimitAndScenesOverTheSizeLimitsAreRefused) {
    fbx::Scene deep;
    fbx::Node* at = &deep.root;
    for (int level = 1; level <= fbx::maxNodeDepth + 1; ++level) {
        at->children.push_back(std::make_unique<fbx::Node>());
        at = at->children.back().get();
    }
    fbx::Scene back;
    std::string error;
    EXPECT_FALSE(decode(fbx::encodeScene(deep), back, error));
    EXPECT_EQ(error, "node tree deeper than the limit");

    fbx::Scene big;
    big.root.children.push_back(std::make_unique<fbx::Node>());
    big.root.children[0]->mesh = std::make_unique<fbx::Mesh>();
    big.root.children[0]->mesh->controlPoints.resize(fbx::maxScenePoints + 1);
    EXPECT_FALSE(decode(fbx::encodeScene(big), back, error));
    EXPECT_EQ(error, "more polygon corners or control points than the limit");
}

}  // namespace
