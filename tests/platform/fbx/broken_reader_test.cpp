// A reader program that does not work: the program in the reader's place
// exits at once, is killed, answers garbage or nothing, closes its socket,
// greets and then does not take a file, or leaves children behind. Each
// costs one line that names the program and what it did, and the models are
// then read in the game process: at most the greeting's deadline is lost,
// once. A reader is stopped with everything it started, also when the game
// ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fbx_text.h"
#include "models/models.h"
#include "platform/fbx/fbx_reader_protocol.h"
#include "platform/fbx/fbx_reading.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string goodModel =
    fbxtext::file(fbxtext::geometry(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}) + fbxtext::model(20, "m", "Mesh"),
                  {{20, 0}, {10, 20}});

// The greeting as a shell script writes it to the game's socket.
std::string greet() {
    return "printf '" + std::string(fbx::protocol::greeting, sizeof fbx::protocol::greeting) + "' >&3\n";
}

// This process's children (the reader, while one runs).
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        pid_t pid = 0;
        while (list >> pid) found.push_back(pid);
    }
    return found;
}

// Whether the process of that number is gone (or dead and not yet reaped by
// whoever inherited it) within two seconds; numbers are not handed out again
// that soon. One that is not is killed, so that a failed test leaves nothing
// behind.
bool goneSoon(pid_t pid) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
        if (Clock::now() >= until) {
            ::kill(pid, SIGKILL);
            return false;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
}

pid_t notedPid(const std::string& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

class ReaderProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("qv_broken_reader_test_" + std::to_string(::getpid()));
        fs::create_directories(root);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void TearDown() override {
        fbx::stopReaderProcess();
        fbx::setReaderLimits(fbx::ReaderLimits());
        fbx::setReaderProgram("");
        fbx::setIsolatedReading(true);
        loadDestModel = nullptr;
    }

    static std::string writeFile(const std::string& name, const std::string& text) {
        const fs::path path = root / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // A reader made of a shell script; the script may note a child's process
    // id in the file "$CHILD".
    static std::string script(const std::string& name, const std::string& body) {
        const std::string path =
            writeFile(name, "#!/bin/sh\nCHILD=" + (root / (name + ".child")).string() + "\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    struct Loads {
        std::string log;
        std::vector<std::size_t> positions;  // of each model
        milliseconds took{0};
    };
    // Loads `count` good models one after the other, as the intro does.
    static Loads loadModels(const std::string& name, int count) {
        Loads result;
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) paths.push_back(writeFile(name + "_" + std::to_string(i) + ".fbx", goodModel));
        ::testing::internal::CaptureStdout();
        const Clock::time_point start = Clock::now();
        for (const std::string& path : paths) {
            Sphere record;
            loadDestModel = &record;
            loadModelFile(path);
            loadDestModel = nullptr;
            result.positions.push_back(record.positions.size());
        }
        result.took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        std::fflush(stdout);
        result.log = ::testing::internal::GetCapturedStdout();
        return result;
    }

    static std::size_t count(const std::string& log, const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
        return found;
    }

    static fs::path root;
};
fs::path ReaderProgramTest::root;

// ---------------------------------------------------------------- programs that do not work

struct BrokenCase {
    const char* name;
    std::string body;  // the script after its first line
    const char* what;  // what the line says it did
    bool silent;       // it costs the whole deadline: nothing tells sooner that it will not answer
};

// A child that keeps the script's descriptors, so the game's socket among them.
const std::string sleeper = "sleep 60 &\necho $! >\"$CHILD\"\n";

const BrokenCase brokenCases[] = {
    {"exits_at_once", "exit 0\n", "exited with status 0 when started", false},
    {"exits_137", "exit 137\n", "exited with status 137 when started", false},
    {"kills_itself", "kill -KILL $$\n", "was killed by signal 9 (Killed) when started", false},
    {"answers_garbage", sleeper + "echo 'HTTP/1.0 200 OK' >&3\nwait\n", "answered garbage when started", false},
    {"greets_in_another_version", sleeper + "printf 'QVFBXRD0' >&3\nwait\n", "answered garbage when started", false},
    {"never_answers", sleeper + "wait\n", "did not answer within 1 s when started", true},
    {"closes_its_socket", "exec 3>&-\n" + sleeper + "wait\n", "closed its socket when started", true},
    // The child holds the socket open: the script's own end is all that tells.
    {"leaves_a_child_and_exits", sleeper + "exit 3\n", "exited with status 3 when started", true},
    {"greets_then_exits", greet() + "exit 0\n", "exited with status 0 when given a file", false},
    {"greets_then_stalls", greet() + sleeper + "wait\n", "did not answer within 1 s when given a file", true},
    {"greets_then_answers_garbage", greet() + sleeper + "printf 'X' >&3\nwait\n", "answered garbage when given a file",
     false},
};

void PrintTo(const BrokenCase& broken, std::ostream* out) { *out << broken.name; }

class BrokenProgram : public ReaderProgramTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenProgram, CostsOneLineAndTheModelsAreReadInTheGame) {
    const BrokenCase& broken = GetParam();
    const std::string program = script(broken.name, broken.body);
    fbx::setReaderProgram(program);
    fbx::ReaderLimits limits;
    limits.greetingMilliseconds = 1000;
    fbx::setReaderLimits(limits);

    const Loads loads = loadModels(broken.name, 3);
    EXPECT_EQ(count(loads.log, "Model reader process unavailable"), 1u) << loads.log;
    EXPECT_NE(loads.log.find("Model reader process unavailable (" + program + " " + broken.what +
                             "): reading models in the game process\n"),
              std::string::npos)
        << loads.log;
    EXPECT_EQ(count(loads.log, "Cannot read model file"), 0u) << loads.log;
    for (std::size_t positions : loads.positions) EXPECT_EQ(positions, 9u);
    // Once, and no more than the deadline: not a wall limit per model.
    EXPECT_LT(loads.took.count(), limits.greetingMilliseconds + 1000);
    if (broken.silent) {
        EXPECT_GE(loads.took.count(), limits.greetingMilliseconds - 50);
    }

    // Nothing of it runs on.
    EXPECT_TRUE(children().empty());
    if (const pid_t child = notedPid((root / (std::string(broken.name) + ".child")).string())) {
        EXPECT_TRUE(goneSoon(child));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenProgram, ::testing::ValuesIn(brokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- readers that work

TEST_F(ReaderProgramTest, AWorkingReaderIsStartedOnceAndServesOn) {
    const Loads loads = loadModels("greeted", 1);
    EXPECT_EQ(loads.positions[0], 9u);
    EXPECT_EQ(count(loads.log, "unavailable"), 0u) << loads.log;
    // The reader stays and serves the next file without a new greeting.
    ASSERT_EQ(children().size(), 1u);
    const pid_t reader = children()[0];
    EXPECT_EQ(loadModels("served", 2).positions, (std::vector<std::size_t>{9, 9}));
    EXPECT_EQ(children(), std::vector<pid_t>{reader});
}

// A reader that has served files and then does not take one (stopped from
// outside, say) is replaced, and the file goes to a fresh reader.
TEST_F(ReaderProgramTest, AServingReaderThatDoesNotTakeAFileIsReplacedByAFreshOne) {
    const fbx::ReaderLimits limits = fbx::readerLimits();
    ASSERT_EQ(loadModels("before_stop", 1).positions[0], 9u);
    ASSERT_EQ(children().size(), 1u);
    const pid_t stopped = children()[0];
    ::kill(stopped, SIGSTOP);

    const Loads after = loadModels("after_stop", 1);
    EXPECT_EQ(after.positions[0], 9u);
    EXPECT_EQ(after.log.find("Cannot read model file"), std::string::npos) << after.log;
    EXPECT_EQ(after.log.find("unavailable"), std::string::npos) << after.log;
    EXPECT_GE(after.took.count(), limits.greetingMilliseconds - 50);
    ASSERT_EQ(children().size(), 1u);
    EXPECT_NE(children()[0], stopped);
}

// A reader that stalls on a file is stopped with the children it started.
TEST_F(ReaderProgramTest, AStalledReaderIsStoppedWithWhatItStarted) {
    fbx::setReaderProgram(QV_TEST_READER);
    fbx::ReaderLimits limits;
    limits.wallMilliseconds = 1000;
    fbx::setReaderLimits(limits);
    const std::string path = writeFile("spawn_stall.fbx", goodModel);
    ::testing::internal::CaptureStdout();
    Sphere record;
    loadDestModel = &record;
    loadModelFile(path);
    loadDestModel = nullptr;
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Cannot read model file " + path + ": the FBX reader took longer than 1 s on it\n"),
              std::string::npos)
        << log;
    const pid_t child = notedPid(path + ".child");
    ASSERT_GT(child, 0);
    EXPECT_TRUE(goneSoon(child));
    EXPECT_TRUE(children().empty());
}

// The game ends, by its own exit or by a signal from outside; its reader
// ends with it, and so does all the reader started. 0: the game exits.
class GameEnd : public ReaderProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameEnd, WhatAReaderStartedEndsWithTheGame) {
    fbx::stopReaderProcess();  // the game below starts its own
    const int signal = GetParam();
    const std::string path = writeFile("spawn_at_end_" + std::to_string(signal) + ".fbx", goodModel);
    std::fflush(nullptr);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(2);
        // As started from a terminal, whatever the test runner left ignored.
        if (signal != 0) ::signal(signal, SIG_DFL);
        fbx::setReaderProgram(QV_TEST_READER);
        Sphere record;
        loadDestModel = &record;
        loadModelFile(path);
        if (record.positions.size() != 9) _exit(1);
        if (signal != 0) ::raise(signal);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    if (signal == 0) {
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {  // the game still ends by its signal
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
    }
    const pid_t child = notedPid(path + ".child");
    ASSERT_GT(child, 0);
    EXPECT_TRUE(goneSoon(child));
}

INSTANTIATE_TEST_SUITE_P(ByExitOrSignal, GameEnd, ::testing::Values(0, SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Exit") : std::string(sigabbrev_np(info.param));
                         });

// A signal that ends the game just as a reader has been started, before the
// game has noted the reader's group: the reader is stopped all the same,
// and so is what it starts (here a script that starts a child and waits).
std::string startedReaderFile;
void signalJustAfterTheStart(int reader) {
    std::ofstream(startedReaderFile) << reader << "\n";
    ::raise(SIGTERM);
}

TEST_F(ReaderProgramTest, ASignalJustAsAReaderStartsStopsItAndWhatItStarts) {
    fbx::stopReaderProcess();  // the game below starts its own
    const std::string program = script("starts_a_child", sleeper + "wait\n");
    const std::string path = writeFile("signal_at_start.fbx", goodModel);
    startedReaderFile = (root / "started_reader").string();
    std::fflush(nullptr);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(2);
        ::signal(SIGTERM, SIG_DFL);
        fbx::setReaderProgram(program);
        fbx::setReaderStartHook(signalJustAfterTheStart);
        Sphere record;
        loadDestModel = &record;
        loadModelFile(path);
        _exit(1);  // lived on
    }
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const pid_t reader = notedPid(startedReaderFile);
    ASSERT_GT(reader, 0);
    EXPECT_TRUE(goneSoon(reader));
    // None when the reader was stopped before it started one.
    const pid_t child = notedPid(program + ".child");
    if (child > 0) {
        EXPECT_TRUE(goneSoon(child));
    }
}

}  // namespace
