// The physics world: start-up order and console lines, the level mesh cooked
// through "cooked.bin" (and what happens when that file cannot be used), the
// cooking stream, the balls and pushes, stepping, the contact handler.
#include "physics/physics_world.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/globals/level_flow.h"
#include "engine_stubs.h"
#include "fresh_globals.h"
#include "platform/physics/nx_testing.h"

namespace {

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::vector<unsigned char> readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The point and triangle counts "cooked.bin" holds after its magic and
// version; (0, 0) when the file is shorter than that.
std::pair<std::uint32_t, std::uint32_t> cookedCounts() {
    const std::vector<unsigned char> cooked = readFile("cooked.bin");
    std::uint32_t counts[2] = {0, 0};
    if (cooked.size() >= 16) std::memcpy(counts, cooked.data() + 8, 8);
    return {counts[0], counts[1]};
}

void writeFile(const char* name, const std::vector<unsigned char>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Fills levelGeometry as the loader would: one square floor of quads at
// height y split into 2 * cells * cells triangles, every corner its own vertex.
void setFloorGeometry(int cells, float halfSize, float y) {
    levelGeometry = LevelGeometry();
    const float size = 2 * halfSize / cells;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const double x0 = -halfSize + i * size, z0 = -halfSize + j * size, x1 = x0 + size, z1 = z0 + size;
            const double corners[6][3] = {{x0, y, z0}, {x0, y, z1}, {x1, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}};
            for (const auto& c : corners) levelGeometry.coords.insert(levelGeometry.coords.end(), c, c + 3);
        }
    buildLevelGeometryArrays();
}

void cookFloorInto(const char* file, int cells);

// A level that only records what physics start-up asks of it.
class RecordingMap : public StubMap {
public:
    const char* getLevelGeometryFile() override { return "none.fbx"; }
    void init(NxScene* s, NxActor* b) override {
        ++initCalls;
        scene = s;
        ball = b;
        actorsBeforeInit = s ? s->getNbActors() : 0;
    }

    int initCalls = 0;
    NxScene* scene = nullptr;
    NxActor* ball = nullptr;
    unsigned actorsBeforeInit = 0;
};

// Runs every test in a scratch folder of its own (cooked.bin is written to
// the working directory) and leaves no world behind.
class WorldTest : public FreshGlobalsTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qv_physics_world_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous_ = here;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        setFloorGeometry(8, 20, 0);
    }
    void TearDown() override {
        shutdownPhysics();
        nx_testing::setSceneCreationRefused(false);
        ASSERT_EQ(chdir(previous_.c_str()), 0);
        std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string initCaptured() {
        testing::internal::CaptureStdout();
        initPhysics();
        return testing::internal::GetCapturedStdout();
    }
    // One play frame with an exact length (the frame clock is bypassed).
    void frame(float seconds = 1.0f / 60.0f) {
        waitForResults();
        physicsScene->simulate(seconds);
    }

    std::string folder_;
    std::string previous_;
};

// ---------------------------------------------------------------------------
// Start-up and shutdown.

TEST_F(WorldTest, StartUpBuildsTheWorldInOrder) {
    RecordingMap map;
    currentMap = &map;
    const std::string out = initCaptured();
    ASSERT_NE(physicsSdk, nullptr);
    ASSERT_NE(physicsScene, nullptr);

    EXPECT_EQ(countOf(out, "Creating Sphere \n"), 3u);
    EXPECT_EQ(countOf(out, "Starting PhysX \n"), 1u);
    EXPECT_LT(out.rfind("Creating Sphere \n"), out.find("Starting PhysX \n"));
    EXPECT_EQ(currentBall, gforceBall);

    // Mesh actor and balls exist before the level's init, which gets the sticky ball.
    EXPECT_EQ(map.initCalls, 1);
    EXPECT_EQ(map.scene, physicsScene);
    EXPECT_EQ(map.ball, stickyBall);
    EXPECT_EQ(map.actorsBeforeInit, 4u);
    NxActor** actors = physicsScene->getActors();
    EXPECT_EQ(actors[0], levelMeshActor);
    EXPECT_EQ(actors[1], gforceBall);
    EXPECT_EQ(actors[2], glowBall);
    EXPECT_EQ(actors[3], stickyBall);
    ASSERT_NE(levelMeshActor, nullptr);
    EXPECT_EQ(levelMeshActor->getShapes()[0]->getType(), NxShapeMesh);
    EXPECT_EQ(levelMeshActor->getName(), nullptr);
    EXPECT_FALSE(nx_testing::isDynamic(*levelMeshActor));

    for (NxActor* ball : {stickyBall, glowBall, gforceBall})
        EXPECT_EQ(nx_testing::actorPairFlags(*physicsScene, *levelMeshActor, *ball), 14u);

    NxMaterial* material = physicsScene->getMaterialFromIndex(0);
    EXPECT_FLOAT_EQ(nx_testing::restitution(*material), 0.1f);
    EXPECT_FLOAT_EQ(nx_testing::staticFriction(*material), 0.5f);
    EXPECT_FLOAT_EQ(nx_testing::dynamicFriction(*material), 1.0f);
    EXPECT_EQ(nx_testing::remoteDebuggerPort(*physicsSdk), 5425);

    // Cooked into the working directory: header, 8*8*2 triangles, 3 corners each.
    const std::vector<unsigned char> cooked = readFile("cooked.bin");
    EXPECT_EQ(cooked.size(), 16u + 384u * 12u + 128u * 12u + 4u);
}

TEST_F(WorldTest, EngineParametersAreSetAtEveryStart) {
    // Skin width 0.01, visualisation scale 1, the collision-shape (39) and
    // actor-axis (37) switches on; nothing else.
    const struct {
        int parameter;
        float value;
    } cases[] = {{1, 0.01f}, {9, 1.0f}, {39, 1.0f}, {37, 1.0f}, {0, 0.0f}, {2, 0.0f}, {38, 0.0f}};
    for (int start = 0; start < 2; ++start) {
        initCaptured();
        ASSERT_NE(physicsSdk, nullptr);
        for (const auto& c : cases) EXPECT_EQ(nx_testing::parameter(*physicsSdk, c.parameter), c.value) << c.parameter;
        shutdownPhysics();
    }
}

TEST_F(WorldTest, BallsFallFreelyUnderGravityOfNinePointEight) {
    levelGeometry = LevelGeometry();  // nothing below the balls
    buildLevelGeometryArrays();
    initCaptured();
    ASSERT_NE(physicsScene, nullptr);
    waitForResults();  // the first step: a few microseconds, no whole sub-step
    ASSERT_EQ(nx_testing::lastSubStepCount(*physicsScene), 0u);
    // Thirty sub-steps of 1/60 s from rest: each adds 9.8 / 60 to the speed,
    // then moves by the new speed / 60, so the drop is 9.8 / 3600 * (1 + ... + 30).
    unsigned subSteps = 0;
    for (int i = 0; i < 30; ++i) {
        physicsScene->simulate(1.0f / 60.0f);
        waitForResults();
        subSteps += nx_testing::lastSubStepCount(*physicsScene);
    }
    ASSERT_EQ(subSteps, 30u);
    const float drop = 9.8f / 3600.0f * 465.0f;  // 1.26583
    for (NxActor* ball : {gforceBall, glowBall, stickyBall}) {
        EXPECT_NEAR(4.5f - ball->getGlobalPosition().y, drop, 1e-3f);
        EXPECT_NEAR(nx_testing::linearVelocity(*ball).y, -9.8f * 30.0f / 60.0f, 1e-3f);
    }
}

TEST_F(WorldTest, BallsHaveTheirSizesDensitiesAndStartPositions) {
    initCaptured();
    struct Case {
        NxActor* ball;
        float radius, density, x, y, z;
    };
    const Case cases[] = {{gforceBall, 1.5f, 32.0f, 4.0f, 4.5f, 0.0f},
                          {glowBall, 1.0f, 8.0f, 0.0f, 4.5f, 0.0f},
                          {stickyBall, 0.5f, 8.0f, 0.0f, 4.5f, 1.0f}};
    for (const Case& c : cases) {
        ASSERT_NE(c.ball, nullptr);
        const NxVec3 p = c.ball->getGlobalPosition();
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.z, c.z);
        EXPECT_TRUE(nx_testing::isDynamic(*c.ball));
        const float volume = 4.0f / 3.0f * 3.14159265f * c.radius * c.radius * c.radius;
        EXPECT_NEAR(c.ball->getMass(), c.density * volume, c.density * volume * 1e-4f);
        ASSERT_EQ(c.ball->getNbShapes(), 1u);
        EXPECT_EQ(c.ball->getShapes()[0]->getType(), NxShapeSphere);
    }
}

TEST_F(WorldTest, RestartRebuildsEverythingAndShutdownIsSafeTwice) {
    initCaptured();
    NxActor* firstBall = gforceBall;
    gforceBall->setGlobalPosition(NxVec3(9, 9, 9));
    shutdownPhysics();
    EXPECT_EQ(physicsScene, nullptr);
    EXPECT_EQ(physicsSdk, nullptr);
    EXPECT_EQ(gforceBall, firstBall) << "pointers keep their last values";
    shutdownPhysics();  // the exit path's second call does nothing

    setFloorGeometry(2, 5, 0);  // a different level mesh: the file is rewritten
    const std::string out = initCaptured();
    EXPECT_EQ(countOf(out, "Starting PhysX \n"), 1u);
    EXPECT_EQ(gforceBall->getGlobalPosition().x, 4.0f);
    EXPECT_EQ(readFile("cooked.bin").size(), 16u + 24u * 12u + 8u * 12u + 4u);
}

TEST_F(WorldTest, NoSceneLeavesTheWorldEmptyWithAConsoleLine) {
    RecordingMap map;
    currentMap = &map;
    nx_testing::setSceneCreationRefused(true);
    const std::string out = initCaptured();
    EXPECT_EQ(physicsScene, nullptr);
    EXPECT_NE(physicsSdk, nullptr);
    EXPECT_EQ(map.initCalls, 0);
    EXPECT_EQ(countOf(out, "Starting PhysX"), 0u);
    EXPECT_EQ(countOf(out, "\n"), 1u) << out;
    waitForResults();  // harmless without a scene
    stepPhysics();
    shutdownPhysics();
    EXPECT_EQ(physicsSdk, nullptr);
}

TEST_F(WorldTest, EmptyLevelMeshGivesNoMeshActorAndPlayGoesOn) {
    levelGeometry = LevelGeometry();
    buildLevelGeometryArrays();
    const std::string out = initCaptured();
    ASSERT_NE(physicsScene, nullptr);
    EXPECT_EQ(levelMeshActor, nullptr);
    EXPECT_NE(out.find("collision mesh is empty"), std::string::npos) << out;
    EXPECT_EQ(physicsScene->getNbActors(), 3u);
    EXPECT_NE(stickyBall, nullptr);
    frame();
    frame();
    EXPECT_LT(stickyBall->getGlobalPosition().y, 4.5f);  // falls: nothing below
}

TEST_F(WorldTest, OneNonFiniteVertexCostsTheMeshActorWithOneLine) {
    // What the play frame then finds: a scene and balls, but no level mesh
    // (it says so and goes back to the menu). The mesh is refused once,
    // before cooking: one line, and "cooked.bin" from the last start is
    // neither rewritten nor read back.
    const std::vector<unsigned char> previous = {'l', 'a', 's', 't'};
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        setFloorGeometry(8, 20, 0);
        levelGeometry.vertices[40] = bad;  // y of vertex 13
        writeFile("cooked.bin", previous);
        const std::string out = initCaptured();
        ASSERT_NE(physicsScene, nullptr);
        EXPECT_NE(gforceBall, nullptr);
        EXPECT_EQ(levelMeshActor, nullptr) << bad;
        EXPECT_EQ(out,
                  "The level's collision mesh is damaged (vertex 13 is not finite): no level collision actor\n"
                  "Creating Sphere \nCreating Sphere \nCreating Sphere \nStarting PhysX \n")
            << bad;
        EXPECT_EQ(readFile("cooked.bin"), previous) << bad;
        shutdownPhysics();
    }
    // The last of the two stray points that take part in no triangle counts too.
    setFloorGeometry(1, 5, 0);
    levelGeometry.vertices.insert(levelGeometry.vertices.end(), {1, 2, 3, 4, 5, std::nanf("")});
    levelGeometry.indices.insert(levelGeometry.indices.end(), {6, 7});
    levelGeometry.vertexCount = 8;
    EXPECT_NE(initCaptured().find("(vertex 7 is not finite)"), std::string::npos);
    EXPECT_EQ(levelMeshActor, nullptr);
}

TEST_F(WorldTest, TwoStrayPointsTakePartInNoTriangle) {
    setFloorGeometry(1, 5, 0);  // 6 corners, 2 triangles
    levelGeometry.coords.assign(levelGeometry.vertices.begin(), levelGeometry.vertices.end());
    levelGeometry.coords.insert(levelGeometry.coords.end(), {1, 2, 3, 4, 5, 6});
    buildLevelGeometryArrays();
    ASSERT_EQ(levelGeometry.vertexCount, 8);
    initCaptured();
    ASSERT_NE(levelMeshActor, nullptr);
    // 8 points, 2 triangles in the cooked file.
    EXPECT_EQ(cookedCounts(), (std::pair<std::uint32_t, std::uint32_t>(8, 2)));
}

// The names in the working directory, "." and ".." left out.
std::vector<std::string> folderNames() {
    std::vector<std::string> names;
    DIR* folder = opendir(".");
    while (dirent* entry = folder ? readdir(folder) : nullptr)
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    if (folder) closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WorldTest, UnwritableCookedFileBuildsTheMeshFromMemory) {
    // A folder in the way makes the file unwritable whoever runs the test.
    ASSERT_EQ(mkdir("cooked.bin", 0755), 0);
    const std::string out = initCaptured();
    ASSERT_NE(physicsScene, nullptr);
    ASSERT_NE(levelMeshActor, nullptr);
    EXPECT_EQ(countOf(out, "\n"), 5u) << "one line besides the usual four: " << out;
    EXPECT_NE(out.find("Could not cook the level mesh through cooked.bin (Is a directory): building it from memory\n"),
              std::string::npos)
        << out;
    // The folder stays as it was, and nothing half written is left beside it.
    struct stat info {};
    ASSERT_EQ(lstat("cooked.bin", &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(folderNames(), std::vector<std::string>{"cooked.bin"});
    // And it carries the balls: the heavy ball lands on it.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_NEAR(gforceBall->getGlobalPosition().y, 1.5f, 0.05f);
}

// Under a file-size limit smaller than the cooked mesh, with the signal of
// that limit ignored as the game does: writing fails with EFBIG, and the
// start says so in one line naming the system's reason, removes its part
// file and builds the mesh from memory. A writer of its own says the reason
// in its stream line. Run in a child, which the limit and the signal leave.
int sizeLimitChild() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 1000;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    testing::internal::CaptureStdout();
    initPhysics();
    const std::string start = testing::internal::GetCapturedStdout();
    const bool startHeld =
        levelMeshActor != nullptr && countOf(start, "\n") == 5 &&
        countOf(start,
                "Could not cook the level mesh through cooked.bin (File too large): building it from memory\n") == 1 &&
        folderNames().empty();
    if (!startHeld) std::fprintf(stderr, "start: %s\n", start.c_str());

    testing::internal::CaptureStdout();
    {
        UserStream out("own.bin", "wb");
        const std::vector<unsigned char> block(5000, 7);
        out.writeBlock(block.data(), std::uint32_t(block.size()));
        out.writeU32(1);
        if (out.close() || std::strcmp(out.failedCheck(), "w") != 0 || out.failureCause() != "File too large") return 2;
    }
    const std::string own = testing::internal::GetCapturedStdout();
    const bool ownHeld = own == "Stream own.bin: transfer failed (w): File too large\n" && folderNames().empty();
    if (!ownHeld) std::fprintf(stderr, "own: %s\n", own.c_str());
    return startHeld && ownHeld ? 0 : 1;
}

TEST_F(WorldTest, AFileSizeLimitCostsOneLineWithItsCauseAndNoPartFile) {
    EXPECT_EXIT(std::_Exit(sizeLimitChild()), testing::ExitedWithCode(0), "");
}

// Whatever else bears the name (a pipe, which once made the start wait for
// ever, a link to a file or to nothing), the start neither waits nor writes
// through it: the name becomes a new regular file holding this start's mesh,
// and a linked file keeps its bytes. Run in a child that an alarm stops, so
// that a start that waits fails the test instead of hanging it.
TEST_F(WorldTest, CookedNameHeldByAPipeOrALinkIsReplacedWithoutWaiting) {
    struct Case {
        const char* what;
        int (*make)();
    };
    const Case cases[] = {
        {"pipe", [] { return mkfifo("cooked.bin", 0644); }},
        {"link to a file", [] { return symlink("kept.bin", "cooked.bin"); }},
        {"link to nothing", [] { return symlink("missing.bin", "cooked.bin"); }},
        {"hard link", [] { return link("kept.bin", "cooked.bin"); }},
    };
    for (const Case& c : cases) {
        writeFile("kept.bin", {'k', 'e', 'p', 't'});
        ASSERT_EQ(c.make(), 0) << c.what;
        EXPECT_EXIT(
            {
                alarm(20);
                initPhysics();
                struct stat info {};
                const bool regular = lstat("cooked.bin", &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
                std::_Exit(levelMeshActor && regular &&
                                   readFile("cooked.bin").size() == 16u + 384u * 12u + 128u * 12u + 4u
                               ? 0
                               : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
        EXPECT_EQ(readFile("kept.bin"), (std::vector<unsigned char>{'k', 'e', 'p', 't'})) << c.what;
        std::remove("cooked.bin");
    }
}

TEST_F(WorldTest, ReadingTheCookedNameNeverWaitsOnAPipe) {
    ASSERT_EQ(mkfifo("cooked.bin", 0644), 0);
    testing::internal::CaptureStdout();
    {
        UserStream in("cooked.bin", "rb");  // with no writer, an open that waits would never return
        EXPECT_FALSE(in.isOpen());
        in.readU32();
        EXPECT_STREQ(in.failedCheck(), "r");
    }
    EXPECT_EQ(countOf(testing::internal::GetCapturedStdout(), "\n"), 1u);
}

// A second game in the same run-time tree reads "cooked.bin" in a loop while
// this one rewrites it with two meshes in turn: every read finds one of the
// two whole.
TEST_F(WorldTest, AReaderNeverSeesAHalfWrittenCookedFile) {
    cookFloorInto("a.bin", 40);
    cookFloorInto("b.bin", 25);
    const std::vector<unsigned char> a = readFile("a.bin"), b = readFile("b.bin");
    ASSERT_GT(a.size(), 100000u);
    ASSERT_NE(a.size(), b.size());
    writeFile("cooked.bin", a);
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (writing) {
            std::vector<unsigned char> seen;
            {
                UserStream in("cooked.bin", "rb");
                if (in.isOpen()) {
                    std::fseek(in.file, 0, SEEK_END);
                    seen.resize(std::size_t(std::ftell(in.file)));
                    std::rewind(in.file);
                    if (!seen.empty()) in.readBlock(seen.data(), std::uint32_t(seen.size()));
                }
            }
            ++reads;
            if (seen != a && seen != b) ++torn;
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    int writes = 0;
    while (std::chrono::steady_clock::now() < until || reads < 50) {
        const std::vector<unsigned char>& next = writes % 2 ? a : b;
        UserStream out("cooked.bin", "wb");
        // In pieces, as the cooking writes.
        for (std::size_t at = 0; at < next.size(); at += 4096)
            out.writeBlock(next.data() + at, std::uint32_t(std::min<std::size_t>(4096, next.size() - at)));
        EXPECT_TRUE(out.close());
        ++writes;
    }
    writing = false;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads during " << writes << " writes";
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"a.bin", "b.bin", "cooked.bin"}));
}

TEST_F(WorldTest, AFailedRewriteLeavesTheOldFile) {
    writeFile("cooked.bin", {'o', 'l', 'd'});
    testing::internal::CaptureStdout();
    {
        UserStream out("cooked.bin", "wb");
        out.writeU32(7);
        out.writeBlock(nullptr, 4);  // a transfer that fails
        EXPECT_FALSE(out.close());
        EXPECT_EQ(out.closeFailure(), "");  // the transfer said why
    }
    EXPECT_EQ(countOf(testing::internal::GetCapturedStdout(), "\n"), 1u);
    EXPECT_EQ(readFile("cooked.bin"), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_EQ(folderNames(), std::vector<std::string>{"cooked.bin"});
}

// ---------------------------------------------------------------------------
// A game ended while it writes the new file.

// Ends with the game, in a child: "cooked.bin" opened for writing, a little
// written (the new file beside it now), then `number` raised. The signal is
// at its default action beforehand, as for a game started from a terminal.
int writingGameEndedBy(int number) {
    std::fflush(nullptr);
    const pid_t game = fork();
    if (game == 0) {
        std::signal(number, SIG_DFL);
        struct rlimit noCore {};
        setrlimit(RLIMIT_CORE, &noCore);
        UserStream out("cooked.bin", "wb");
        out.writeU32(7);
        if (folderNames().size() != 2) std::_Exit(2);
        raise(number);
        std::_Exit(3);
    }
    int status = 0;
    waitpid(game, &status, 0);
    return status;
}

// A signal from outside (Ctrl-C, a closed terminal, kill, a CPU-time limit)
// during a level start: the game still ends by it, its new file goes with
// it, and "cooked.bin" stays as the last start left it.
TEST_F(WorldTest, AGameEndedByASignalWhileWritingLeavesNoNewFile) {
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGXCPU}) {
        writeFile("cooked.bin", {'o', 'l', 'd'});
        const int status = writingGameEndedBy(number);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << sigabbrev_np(number) << ": " << status;
        EXPECT_EQ(folderNames(), std::vector<std::string>{"cooked.bin"}) << sigabbrev_np(number);
        EXPECT_EQ(readFile("cooked.bin"), (std::vector<unsigned char>{'o', 'l', 'd'})) << sigabbrev_np(number);
    }
}

// A number no process has: a child's, once it has been reaped (numbers are
// not handed out again that soon).
pid_t goneProcess() {
    const pid_t child = fork();
    if (child == 0) std::_Exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A game killed outright leaves its new file; the next writer of the name
// removes it, and every new file of a process that is gone, but nothing
// else: not another running game's, not its own, not another name's.
TEST_F(WorldTest, ANewFileLeftByAKilledGameGoesAtTheNextWrite) {
    writeFile("cooked.bin", {'o', 'l', 'd'});
    const int killed = writingGameEndedBy(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
    std::vector<std::string> left = folderNames();
    ASSERT_EQ(left.size(), 2u);  // the killed game's new file beside "cooked.bin"
    left.erase(std::find(left.begin(), left.end(), "cooked.bin"));
    const std::string gone = std::to_string(goneProcess()), running = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    struct Name {
        std::string name;
        bool removed;
    };
    const Name names[] = {
        {left[0], true},
        {"cooked.bin." + gone + "-0.part", true},
        {"cooked.bin." + gone + "-123456789012.part", true},
        {"cooked.bin." + running + "-0.part", false},  // another game's, at work
        {"cooked.bin.1-0.part", false},                // init's, running
        {"cooked.bin." + own + "-999.part", false},
        {"other.bin." + gone + "-0.part", false},
        {"cooked.bin." + gone + ".part", false},
        {"cooked.bin." + gone + "-0.part.kept", false},
        {"cooked.bin." + gone + "-.part", false},
        {"cooked.bin.-" + gone + "-0.part", false},
        {"cooked.bin.0-0.part", false},  // 0 names no process, but this process's group
        {"cooked.bin.99999999999-0.part", false},
        {"cooked.bin" + gone + "-0.part", false},
    };
    for (const Name& n : names) writeFile(n.name.c_str(), {1});
    {
        UserStream out("cooked.bin", "wb");
        out.writeU32(7);
        EXPECT_TRUE(out.close());
    }
    for (const Name& n : names) {
        struct stat info {};
        EXPECT_EQ(lstat(n.name.c_str(), &info) != 0, n.removed) << n.name;
    }
}

// The read-back takes only the file this start wrote: when another writer
// has put its own in place since, it is not taken for this start's mesh.
TEST_F(WorldTest, TheReadBackKnowsTheFileItsWriterPutInPlace) {
    UserStream out("cooked.bin", "wb");
    out.writeU32(1);
    ASSERT_TRUE(out.close());
    {
        UserStream in("cooked.bin", "rb");
        EXPECT_TRUE(in.readsFileWrittenBy(out));
    }
    writeFile("other.bin", {1, 0, 0, 0});
    ASSERT_EQ(std::rename("other.bin", "cooked.bin"), 0);
    UserStream in("cooked.bin", "rb");
    EXPECT_FALSE(in.readsFileWrittenBy(out));
}

// A level mesh that would take the engine too long to prepare (a fan of thin
// triangles round one centre: each overlaps all the others) is refused with
// one line naming the level's file, before the balls are made; the play
// frame then goes back to the menu as for any level without its mesh. Not
// even the from-memory route is tried: it would be refused again.
TEST_F(WorldTest, LevelMeshTooCostlyToPrepareIsRefusedWithOneLineNamingItsFile) {
    RecordingMap map;
    currentMap = &map;
    levelGeometry = LevelGeometry();
    const int segments = 3000;
    const double step = 6.283185307179586 / segments;
    for (int i = 0; i < segments; ++i) {
        const double corners[9] = {0,
                                   0,
                                   0,
                                   10 * std::cos(i * step),
                                   0,
                                   10 * std::sin(i * step),
                                   10 * std::cos((i + 1) * step),
                                   0,
                                   10 * std::sin((i + 1) * step)};
        levelGeometry.coords.insert(levelGeometry.coords.end(), corners, corners + 9);
    }
    buildLevelGeometryArrays();
    const std::string out = initCaptured();
    ASSERT_NE(physicsScene, nullptr);
    EXPECT_EQ(levelMeshActor, nullptr);
    EXPECT_NE(gforceBall, nullptr);
    EXPECT_EQ(out,
              "Level mesh none.fbx refused (too costly to prepare: its 3000 triangles overlap more than 4192000 "
              "times): no level collision actor\n"
              "Creating Sphere \nCreating Sphere \nCreating Sphere \nStarting PhysX \n");
    EXPECT_EQ(map.initCalls, 1);
}

// The same triangle given over and over is kept once: the level starts at
// once, on a floor of the 128 triangles and the one repeated.
TEST_F(WorldTest, RepeatedTrianglesOfTheLevelMeshAreCookedOnce) {
    setFloorGeometry(8, 20, 0);
    const double triangle[9] = {0, 1, 0, 0, 1, 5, 5, 1, 0};
    for (int i = 0; i < 30000; ++i) levelGeometry.coords.insert(levelGeometry.coords.end(), triangle, triangle + 9);
    levelGeometry.coords.insert(levelGeometry.coords.begin(), levelGeometry.vertices.begin(),
                                levelGeometry.vertices.end());
    buildLevelGeometryArrays();
    ASSERT_EQ(levelGeometry.vertexCount, 384 + 90000);
    initCaptured();
    ASSERT_NE(levelMeshActor, nullptr);
    // Every point is still written.
    EXPECT_EQ(cookedCounts(), (std::pair<std::uint32_t, std::uint32_t>(384 + 90000, 129)));
}

// ---------------------------------------------------------------------------
// Stepping and the frame clock.

TEST_F(WorldTest, ElapsedSecondsTwiceInARowIsNearZero) {
    elapsedSeconds();
    EXPECT_LT(elapsedSeconds(), 0.01f);
}

TEST_F(WorldTest, FirstStepIsShortAndALongGapIsCapped) {
    initCaptured();
    EXPECT_LT(frameTime, 0.05f);
    waitForResults();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a stall
    stepPhysics();
    // The most one step simulates: 8 sub-steps of 1/60 s.
    EXPECT_EQ(frameTime, 8.0f / 60.0f);
    waitForResults();
    EXPECT_EQ(nx_testing::lastSubStepCount(*physicsScene), 8u);
    stepPhysics();
    EXPECT_LT(frameTime, 0.05f);
}

TEST_F(WorldTest, AfterAPauseTheRestartedClockStepsOneFrameAndPushesStayFrameSized) {
    initCaptured();
    waitForResults();
    stepPhysics();
    waitForResults();
    const float mass = gforceBall->getMass();
    const float before = nx_testing::linearVelocity(*gforceBall).x;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a visit to the menu
    // Play resumes.
    restartFrameClock();
    stepPhysics();
    EXPECT_LT(frameTime, 0.05f);
    waitForResults();
    EXPECT_LE(nx_testing::lastSubStepCount(*physicsScene), 1u);
    // The next frame's held push (mass x direction x 500 x frameTime, for
    // one 1/60 s sub-step): about 500 / 3600 = 0.14 m/s in a frame of 1/60 s,
    // where a frame time of 8/60 s would give 1.1 m/s.
    glm::vec3 direction(mass, 0.0f, 0.0f);
    glm::vec3 force(0.0f);
    pushActor(direction, gforceBall, force, 500.0f);
    physicsScene->simulate(1.0f / 60.0f);
    waitForResults();
    EXPECT_LT(nx_testing::linearVelocity(*gforceBall).x - before, 0.5f);
}

// A game run on a test's clock steps on that clock alone: the first step of
// a start is as long as that clock says (none of the machine's time leaks in),
// and so is every step after it and after a restart.
TEST_F(WorldTest, OnATestsClockEveryStepIsTimedByIt) {
    double now = 7.0;
    setStepClockForTesting([&now] { return now; });
    initCaptured();
    EXPECT_EQ(frameTime, 0.0f);
    now += 0.05;
    waitForResults();
    stepPhysics();
    EXPECT_EQ(frameTime, static_cast<float>(0.05));
    // Time passes, then a restart: its first step measures only itself.
    now += 3.0;
    shutdownPhysics();
    initCaptured();
    EXPECT_EQ(frameTime, 0.0f);
    now += 1.0 / 30.0;
    waitForResults();
    stepPhysics();
    EXPECT_EQ(frameTime, static_cast<float>(1.0 / 30.0));
    setStepClockForTesting(nullptr);
    // Back on the machine's counter: a step right after its start is short.
    waitForResults();
    stepPhysics();
    EXPECT_LT(frameTime, 0.01f);
}

TEST_F(WorldTest, LongestStepFollowsTheScenesOwnStepping) {
    EXPECT_EQ(longestStep(nullptr), 0.0f);
    initCaptured();
    EXPECT_EQ(longestStep(physicsScene), 8.0f / 60.0f);
    NxSceneDesc finer;
    finer.gravity = NxVec3(0.0f, -9.8f, 0.0f);
    finer.maxTimestep = 1.0f / 120.0f;
    finer.maxIter = 4;
    NxScene* scene = physicsSdk->createScene(finer);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(longestStep(scene), 4.0f / 120.0f);
    // Stepping caps a stall at the stepped scene's own longest step.
    waitForResults();
    NxScene* const levelScene = physicsScene;
    physicsScene = scene;
    restartFrameClock();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stepPhysics();
    EXPECT_EQ(frameTime, 4.0f / 120.0f);
    waitForResults();
    EXPECT_EQ(nx_testing::lastSubStepCount(*scene), 4u);
    physicsScene = levelScene;
    physicsSdk->releaseScene(*scene);
}

TEST_F(WorldTest, BallsLandOnTheLevelMeshAndSetTheirFactors) {
    initCaptured();
    stickyFactor = glowFactor = gforceFactor = 0.25f;
    stickFlag = false;
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_NEAR(stickyBall->getGlobalPosition().y, 0.5f, 0.05f);
    EXPECT_EQ(stickyFactor, 1.0f);
    EXPECT_EQ(glowFactor, 1.0f);
    EXPECT_EQ(gforceFactor, 1.0f);
    EXPECT_TRUE(stickFlag);

    stickyBall->setGlobalPosition(NxVec3(0, 30, 0));
    frame();
    frame();
    EXPECT_EQ(stickyFactor, 0.5f);
    EXPECT_FALSE(stickFlag);
    EXPECT_EQ(glowFactor, 1.0f);
}

// ---------------------------------------------------------------------------
// Pushes.

TEST_F(WorldTest, PushIsScaledByTheFrameTime) {
    initCaptured();
    waitForResults();
    frameTime = 0.015625f;
    glm::vec3 direction(2.0f, 0.0f, -1.0f);
    glm::vec3 out(0.0f);
    glm::vec3& result = pushActor(direction, glowBall, out, 500.0f);
    EXPECT_EQ(&result, &out);
    EXPECT_EQ(out.x, 15.625f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, -7.8125f);
    physicsScene->simulate(1.0f / 60.0f);
    waitForResults();
    const NxVec3 v = nx_testing::linearVelocity(*glowBall);
    const float perForce = 1.0f / glowBall->getMass() / 60.0f;
    EXPECT_NEAR(v.x, 15.625f * perForce, 1e-6f);
    EXPECT_NEAR(v.z, -7.8125f * perForce, 1e-6f);
}

TEST(PushTest, AZeroPushStillWakesTheActor) {
    struct RecordingBall : StubActor {
        std::vector<NxVec3> forces;
        std::vector<bool> wakeups;
        void addForce(const NxVec3& force, NxForceMode mode, bool wakeup) override {
            EXPECT_EQ(mode, NxForcePlain);
            forces.push_back(force);
            wakeups.push_back(wakeup);
        }
    } ball;
    frameTime = 0.015625f;
    glm::vec3 zero(0.0f), out(1.0f);
    pushActor(zero, &ball, out, 0.0f);
    glm::vec3 direction(2.0f, 0.0f, -1.0f);
    pushActor(direction, &ball, out, 0.0f);  // a scale of 0 is a zero push too
    ASSERT_EQ(ball.forces.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ball.forces[i].x, 0.0f);
        EXPECT_EQ(ball.forces[i].y, 0.0f);
        EXPECT_EQ(ball.forces[i].z, 0.0f);
        EXPECT_TRUE(ball.wakeups[i]);
    }
    frameTime = 1.0f / 60.0f;
}

TEST_F(WorldTest, NonFinitePushIsNotApplied) {
    initCaptured();
    waitForResults();
    glm::vec3 direction(std::nanf(""), 0.0f, 1.0f);
    glm::vec3 out(0.0f);
    pushActor(direction, stickyBall, out, 500.0f);
    glm::vec3 zero(0.0f);
    pushActor(zero, stickyBall, out, 0.0f);  // a zero push is fine
    EXPECT_EQ(out, glm::vec3(0.0f));
    pushActor(zero, nullptr, out, 500.0f);  // no actor: nothing happens
    physicsScene->simulate(1.0f / 60.0f);
    waitForResults();
    const NxVec3 p = stickyBall->getGlobalPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(nx_testing::linearVelocity(*stickyBall).z, 0.0f);
}

// ---------------------------------------------------------------------------
// The contact handler.

TEST(ContactHandlerTest, EventTable) {
    // Stand-ins: the handler only compares pointers.
    static char tokens[4];
    NxActor* sticky = reinterpret_cast<NxActor*>(&tokens[0]);
    NxActor* glow = reinterpret_cast<NxActor*>(&tokens[1]);
    NxActor* gforce = reinterpret_cast<NxActor*>(&tokens[2]);
    NxActor* mesh = reinterpret_cast<NxActor*>(&tokens[3]);
    stickyBall = sticky;
    glowBall = glow;
    gforceBall = gforce;

    struct State {
        float sticky, glow, gforce;
        bool flag;
    };
    struct Case {
        const char* what;
        NxActor* first;
        NxActor* second;
        unsigned events;
        State before, after;
    };
    const State low{0.5f, 0.5f, 0.5f, false};
    const State high{1.0f, 1.0f, 1.0f, true};
    const Case cases[] = {
        {"start, sticky first", sticky, mesh, 2, low, {1.0f, 0.5f, 0.5f, true}},
        {"start, sticky second", mesh, sticky, 2, low, {1.0f, 0.5f, 0.5f, true}},
        {"start, glow first", glow, mesh, 2, low, {0.5f, 1.0f, 0.5f, false}},
        {"start, glow second", mesh, glow, 2, low, low},
        {"start, heavy first", gforce, mesh, 2, low, {0.5f, 0.5f, 1.0f, false}},
        {"touch, sticky second", mesh, sticky, 8, low, {1.0f, 0.5f, 0.5f, true}},
        {"touch, heavy only", gforce, mesh, 8, low, low},
        {"touch, glow only", glow, mesh, 8, low, low},
        {"end, sticky first", sticky, mesh, 4, high, {0.5f, 1.0f, 1.0f, false}},
        {"end, sticky second", mesh, sticky, 4, high, {1.0f, 1.0f, 1.0f, false}},
        {"end, glow first", glow, mesh, 4, high, {1.0f, 0.5f, 1.0f, false}},
        {"end, heavy first", gforce, mesh, 4, high, {1.0f, 1.0f, 0.5f, false}},
        {"end of two other actors", mesh, mesh, 4, high, {1.0f, 1.0f, 1.0f, false}},
        {"combined word 10", sticky, mesh, 10, low, low},
        {"combined word 14", gforce, mesh, 14, low, low},
        {"unknown word 1", sticky, mesh, 1, low, low},
    };
    for (const Case& c : cases) {
        stickyFactor = c.before.sticky;
        glowFactor = c.before.glow;
        gforceFactor = c.before.gforce;
        stickFlag = c.before.flag;
        NxContactPair pair;
        pair.actors[0] = c.first;
        pair.actors[1] = c.second;
        contactReport.handleContact(pair, c.events);
        EXPECT_EQ(stickyFactor, c.after.sticky) << c.what;
        EXPECT_EQ(glowFactor, c.after.glow) << c.what;
        EXPECT_EQ(gforceFactor, c.after.gforce) << c.what;
        EXPECT_EQ(stickFlag, c.after.flag) << c.what;
    }
    stickyBall = glowBall = gforceBall = nullptr;
}

// ---------------------------------------------------------------------------
// The cooking stream.

class StreamTest : public WorldTest {};

TEST_F(StreamTest, FailedTransfersReportTheirCheckTextAndReturnZero) {
    struct Case {
        const char* what;
        const char* mode;  // "rb" on a file that holds one byte, or a missing file
        bool missing;
        const char* (*run)(UserStream&);
        const char* check;
    };
    writeFile("one.bin", {0x7F});
    const Case cases[] = {
        {"readU8 missing", "rb", true, [](UserStream& s) { return s.readU8() == 0 ? "" : "value"; }, "r"},
        {"readU16 short", "rb", false, [](UserStream& s) { return s.readU16() == 0 ? "" : "value"; }, "r"},
        {"readU32 short", "rb", false, [](UserStream& s) { return s.readU32() == 0 ? "" : "value"; }, "r"},
        {"readF32 short", "rb", false, [](UserStream& s) { return s.readF32() == 0 ? "" : "value"; }, "r"},
        {"readF64 short", "rb", false, [](UserStream& s) { return s.readF64() == 0 ? "" : "value"; }, "r"},
        {"readBlock short", "rb", false,
         [](UserStream& s) {
             unsigned char block[4] = {1, 2, 3, 4};
             s.readBlock(block, 4);
             return block[0] == 0 && block[3] == 0 ? "" : "not zero-filled";
         },
         "w"},
        {"writeU8 on a read stream", "rb", false,
         [](UserStream& s) {
             s.writeU8(1);
             return "";
         },
         "w"},
        {"writeU16 on a read stream", "rb", false,
         [](UserStream& s) {
             s.writeU16(1);
             return "";
         },
         "ww"},
        {"writeU32 on a read stream", "rb", false,
         [](UserStream& s) {
             s.writeU32(1);
             return "";
         },
         "w"},
        {"writeF32 on a read stream", "rb", false,
         [](UserStream& s) {
             s.writeF32(1);
             return "";
         },
         "w"},
        {"writeF64 on a read stream", "rb", false,
         [](UserStream& s) {
             s.writeF64(1);
             return "";
         },
         "w"},
        {"writeBlock missing", "wb", true,
         [](UserStream& s) {
             const char data[2] = {1, 2};
             s.writeBlock(data, 2);
             return "";
         },
         "w"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        {
            UserStream stream(c.missing ? "no/such/folder/file.bin" : "one.bin", c.mode);
            EXPECT_EQ(stream.isOpen(), !c.missing) << c.what;
            EXPECT_STREQ(c.run(stream), "") << c.what;
            EXPECT_TRUE(stream.failed()) << c.what;
            EXPECT_STREQ(stream.failedCheck(), c.check) << c.what;
            stream.readU32();  // later failures add no line
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(countOf(out, "\n"), 1u) << c.what << ": " << out;
    }
}

TEST_F(StreamTest, ValuesRoundTripInHostByteOrder) {
    {
        UserStream out("values.bin", "wb");
        out.writeU8(0xAB).writeU16(0xBEEF).writeU32(0xDEADBEEF).writeF32(1.5f).writeF64(-2.25);
        const unsigned char block[3] = {7, 8, 9};
        out.writeBlock(block, 3);
        out.writeBlock(block, 0);  // an empty block is simply done
        EXPECT_FALSE(out.failed());
    }
    EXPECT_EQ(readFile("values.bin").size(), 1u + 2u + 4u + 4u + 8u + 3u);
    UserStream in("values.bin", "rb");
    EXPECT_EQ(in.readU8(), 0xAB);
    EXPECT_EQ(in.readU16(), 0xBEEF);
    EXPECT_EQ(in.readU32(), 0xDEADBEEFu);
    EXPECT_EQ(in.readF32(), 1.5f);
    EXPECT_EQ(in.readF64(), -2.25);
    unsigned char block[3] = {};
    in.readBlock(block, 3);
    EXPECT_EQ(block[2], 9);
    EXPECT_FALSE(in.failed());
}

TEST_F(StreamTest, GamePathsWithBackslashesOpen) {
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    writeFile("Sub/x.bin", {1, 2, 3, 4});
    UserStream in("Sub\\x.bin", "rb");
    EXPECT_TRUE(in.isOpen());
    EXPECT_EQ(in.readU8(), 1);
}

// Cooks a floor of `cells` x `cells` quads into the named file.
void cookFloorInto(const char* file, int cells) {
    setFloorGeometry(cells, 10, 0);
    NxTriangleMeshDesc desc;
    desc.numVertices = unsigned(levelGeometry.vertexCount);
    desc.numTriangles = unsigned(levelGeometry.vertexCount / 3);
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = levelGeometry.vertices.data();
    desc.triangles = levelGeometry.indices.data();
    UserStream out(file, "wb");
    NxGetCookingLib(NxSdkVersion)->cookTriangleMesh(desc, out);
}

TEST_F(StreamTest, CookedMeshRoundTripsThroughAFile) {
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    for (int cells : {1, 7, 30}) {
        cookFloorInto("mesh.bin", cells);
        UserStream in("mesh.bin", "rb");
        NxTriangleMesh* mesh = sdk->createTriangleMesh(in);
        ASSERT_NE(mesh, nullptr) << cells;
        EXPECT_EQ(nx_testing::triangleCount(*mesh), unsigned(2 * cells * cells));
    }
    sdk->release();
}

TEST_F(StreamTest, DamagedCookedFilesAreRefusedWithOneLine) {
    cookFloorInto("good.bin", 3);  // 54 corners, 18 triangles
    const std::vector<unsigned char> good = readFile("good.bin");
    ASSERT_EQ(good.size(), 16u + 54u * 12u + 18u * 12u + 4u);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    auto patched = [&good](std::size_t at, std::vector<unsigned char> with) {
        std::vector<unsigned char> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + std::ptrdiff_t(at));
        return bytes;
    };
    const float nan = std::nanf("");
    std::vector<unsigned char> nanBytes(4);
    std::memcpy(nanBytes.data(), &nan, 4);
    const Case cases[] = {
        {"empty file", {}},
        {"three bytes", {good.begin(), good.begin() + 3}},
        {"bad magic", patched(0, {'X'})},
        {"huge vertex count", patched(8, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"huge triangle count", patched(12, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"count larger than the file", patched(12, {0x00, 0x00, 0x10, 0x00})},
        {"index out of range", patched(16 + 54 * 12, {200, 0, 0, 0})},
        {"NaN vertex", patched(16, nanBytes)},
        {"truncated", {good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)}},
        {"no checksum", {good.begin(), good.end() - 4}},
        {"bad checksum", patched(good.size() - 1, {std::uint8_t(good.back() ^ 0x01)})},
    };
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    for (const Case& c : cases) {
        writeFile("damaged.bin", c.bytes);
        testing::internal::CaptureStdout();
        {
            UserStream in("damaged.bin", "rb");
            EXPECT_EQ(sdk->createTriangleMesh(in), nullptr) << c.what;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_GE(countOf(out, "\n"), 1u) << c.what;
        EXPECT_LE(countOf(out, "\n"), 2u) << c.what << " (at most the stream's line and the engine's)";
    }
    UserStream in("good.bin", "rb");
    EXPECT_NE(sdk->createTriangleMesh(in), nullptr);
    sdk->release();
}

TEST_F(StreamTest, MissingCookedFileIsAFailedTransferNotACrash) {
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    testing::internal::CaptureStdout();
    {
        UserStream in("missing.bin", "rb");
        EXPECT_FALSE(in.isOpen());
        EXPECT_EQ(sdk->createTriangleMesh(in), nullptr);
    }
    testing::internal::GetCapturedStdout();
    sdk->release();
}

}  // namespace
