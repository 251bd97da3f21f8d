// A game that runs out of memory: one line on the console and exit status 1,
// on whatever thread the memory ran out, with what the model reader started
// stopped; memory that code can do without is still refused by that code
// alone. And the cap on the C library's per-thread heaps. Every case runs in
// a child of its own.
#include "core/out_of_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/globals.h"
#include "fbx_text.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator ends the process itself when memory runs out
// instead of throwing, and reserves terabytes of address space.
#define QV_REAL_ALLOCATOR 0
#else
#define QV_REAL_ALLOCATOR 1
#endif

namespace {

namespace fs = std::filesystem;

struct ChildEnd {
    int status = 0;
    std::string output;  // its standard output
    std::string errors;  // its standard error
};

fs::path scratch(const std::string& name) {
    return fs::temp_directory_path() / ("qv_out_of_memory_test_" + std::to_string(::getpid()) + "_" + name);
}

// Runs `body` in a child whose standard output is a pipe and standard error
// a file; a child whose body returns exits with 0.
ChildEnd runChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    const std::string errorFile = scratch("stderr").string();
    int ends[2];
    if (::pipe(ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const int errors = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors < 0 || ::dup2(errors, STDERR_FILENO) != STDERR_FILENO) ::_exit(94);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        body();
        std::fflush(stdout);
        ::_exit(0);
    }
    ::close(ends[1]);
    ChildEnd end;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        end.output.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    ::waitpid(child, &end.status, 0);
    std::ifstream errors(errorFile);
    end.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    fs::remove(errorFile);
    return end;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + sigabbrev_np(WTERMSIG(status));
    return "status " + std::to_string(status);
}

void setLimit(int resource, std::uint64_t mebibytes) {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = mebibytes << 20;
    if (::setrlimit(resource, &limit) != 0) ::_exit(91);
}

// A file of `bytes` bytes that takes no room on disk.
std::string sparseFile(const std::string& name, std::uint64_t bytes) {
    const std::string path = scratch(name).string();
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || ::ftruncate(file, static_cast<off_t>(bytes)) != 0) return "";
    ::close(file);
    return path;
}

// ---------------------------------------------------------------- the line

// The line names what the game was doing and the limit it ran into.
TEST(OutOfMemoryLine, NamesTheStepAndTheLimits) {
    struct Case {
        const char* step;  // noted by the entry; null: from the game state
        int state;
        int level;
        int addressMiB;  // 0: no limit
        int dataMiB;
        const char* line;
    };
    const Case cases[] = {
        {"starting up", StateIntro, 1, 0, 0, "Out of memory while starting up: the game ends.\n"},
        {"starting up", StatePlay, 2, 700, 0,
         "Out of memory while starting up (address space limited to 700 MiB): the game ends.\n"},
        {nullptr, StateIntro, 1, 1800, 0,
         "Out of memory while in the intro (address space limited to 1800 MiB): the game ends.\n"},
        {nullptr, StateMenu, 1, 0, 0, "Out of memory while in the menu: the game ends.\n"},
        {nullptr, StateEnterMenu, 1, 0, 0, "Out of memory while in the menu: the game ends.\n"},
        {nullptr, StateLoadLevel, 2, 0, 300,
         "Out of memory while starting level 2 (data limited to 300 MiB): the game ends.\n"},
        {nullptr, StatePlay, 3, 1000, 300,
         "Out of memory while playing level 3 (address space limited to 1000 MiB, data to 300 MiB): the game ends.\n"},
    };
    for (const Case& c : cases) {
        const ChildEnd end = runChild([&c] {
            noteMemoryStep(c.step);
            gameState = c.state;
            currentLevel = c.level;
            if (c.addressMiB > 0) setLimit(RLIMIT_AS, static_cast<std::uint64_t>(c.addressMiB));
            if (c.dataMiB > 0) setLimit(RLIMIT_DATA, static_cast<std::uint64_t>(c.dataMiB));
            char line[256];
            const unsigned long length = outOfMemoryLine(line, sizeof line);
            if (::write(STDOUT_FILENO, line, length) != static_cast<ssize_t>(length)) ::_exit(92);
        });
        EXPECT_EQ(describe(end.status), "exit status 0");
        EXPECT_EQ(end.output, c.line);
    }
}

// ---------------------------------------------------------------- the end

// Runs the entry of out_of_memory_child.cpp with these arguments, its
// standard output a pipe.
ChildEnd runEntry(const std::vector<std::string>& arguments) {
    return runChild([&arguments] {
        std::vector<char*> argv = {const_cast<char*>(QV_OOM_CHILD)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(QV_OOM_CHILD, argv.data());
        ::_exit(95);
    });
}

const std::string buffered = "a console line still buffered\n";
const std::regex oneLineAndNoMore("Out of memory while testing( \\([a-z0-9, ]+ MiB\\))?: the game ends\\.\n");

// Memory that runs out where nothing catches it: the console's lines so far,
// one line more, status 1.
TEST(OutOfMemoryEnd, OneLineAndStatusOne) {
    // 1 GiB that takes no room on disk, read whole by the game's file
    // reader (its own cap set above it) with 64 MiB to spare.
    const std::string bigFile = sparseFile("big", std::uint64_t{1} << 30);
    ASSERT_FALSE(bigFile.empty());
    std::vector<std::vector<std::string>> cases = {{"main"}, {"thread"}, {"threads"}, {"noexcept"}};
    if (QV_REAL_ALLOCATOR) cases.push_back({"file", bigFile});
    for (const std::vector<std::string>& arguments : cases) {
        const ChildEnd end = runEntry(arguments);
        EXPECT_EQ(describe(end.status), "exit status 1") << arguments[0];
        ASSERT_EQ(end.output.substr(0, buffered.size()), buffered) << arguments[0] << ": " << end.output;
        const std::string rest = end.output.substr(buffered.size());
        EXPECT_TRUE(std::regex_match(rest, oneLineAndNoMore)) << arguments[0] << ": " << rest;
        EXPECT_EQ(end.errors, "") << arguments[0];
    }
    fs::remove(bigFile);
}

// Memory that code can do without is refused by that code, and the game
// goes on: a picture whose pixels do not fit in what is left. Any other
// failure that nothing catches still ends the game as before: the C++
// library's line and an abort, which drops what the console still held.
TEST(OutOfMemoryEnd, LeavesOtherFailuresAsTheyWere) {
    if (QV_REAL_ALLOCATOR) {
        // A grey 4096 x 4096 picture, run-length coded in 256 KiB: 48 MiB of
        // pixels once widened to RGB, with 16 MiB to spare.
        std::vector<unsigned char> tga = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x10, 8, 0};
        for (int packet = 0; packet < 4096 * 4096 / 128; ++packet) tga.insert(tga.end(), {0xFF, 200});
        const std::string path = scratch("grey.tga").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
        const ChildEnd end = runEntry({"picture", path});
        EXPECT_EQ(describe(end.status), "exit status 0");
        EXPECT_EQ(end.output, buffered + "Could not load picture " + path + ": not enough memory for it\nwent on\n");
        fs::remove(path);
    }
    const ChildEnd other = runEntry({"other"});
    EXPECT_EQ(describe(other.status), "killed by ABRT");
    EXPECT_EQ(other.output, "");
    EXPECT_NE(other.errors.find("terminate called after throwing an instance of 'std::runtime_error'"),
              std::string::npos)
        << other.errors;
}

// What the model reader started ends with a game that ran out of memory,
// although no exit handler runs.
TEST(OutOfMemoryEnd, StopsWhatTheModelReaderStarted) {
    const std::string model = scratch("spawn.fbx").string();
    std::ofstream(model) << fbxtext::file(
        fbxtext::geometry(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}) + fbxtext::model(20, "m", "Mesh"),
        {{20, 0}, {10, 20}});
    const ChildEnd end = runEntry({"reader", model});
    EXPECT_EQ(describe(end.status), "exit status 1") << end.output;
    pid_t helper = 0;
    std::ifstream(model + ".child") >> helper;
    ASSERT_GT(helper, 0);
    // The helper is gone (or dead, not yet reaped by whoever took it) soon.
    bool gone = false;
    for (int wait = 0; wait < 100 && !gone; ++wait) {
        std::ifstream stat("/proc/" + std::to_string(helper) + "/stat");
        std::string line;
        gone = !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!gone) ::kill(helper, SIGKILL);
    EXPECT_TRUE(gone) << "the reader's helper " << helper << " outlived the game";
    for (const char* extra : {"", ".child", ".tries"}) fs::remove(model + extra);
}

// A file half-way written when the memory ran out is not left behind.
TEST(OutOfMemoryEnd, RemovesAFileHalfWayWritten) {
    const std::string path = scratch("cooked.bin.1-0.part").string();
    const ChildEnd end = runEntry({"writing", path});
    EXPECT_EQ(describe(end.status), "exit status 1") << end.output;
    EXPECT_FALSE(fs::exists(path)) << "the half-written file outlived the game";
    fs::remove(path);
}

// ---------------------------------------------------------------- the heaps

#if QV_REAL_ALLOCATOR
// This process's address space in bytes.
std::uint64_t addressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
    return 0;
}

// Address space that 16 threads add when they allocate at the same time
// (the C library makes a thread a heap of its own when the heap it would
// use is busy) and each holds a block while the others run. Their stacks
// are 64 KiB each.
std::uint64_t addressSpaceOfSixteenThreads() {
    constexpr int threads = 16;
    pthread_barrier_t go, allocated, measured;
    pthread_barrier_init(&go, nullptr, threads + 1);
    pthread_barrier_init(&allocated, nullptr, threads + 1);
    pthread_barrier_init(&measured, nullptr, threads + 1);
    pthread_barrier_t* barriers[3] = {&go, &allocated, &measured};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 << 10);
    std::vector<pthread_t> ids(threads);
    const std::uint64_t before = addressSpace();
    for (pthread_t& id : ids)
        pthread_create(
            &id, &attributes,
            [](void* argument) -> void* {
                pthread_barrier_t** b = static_cast<pthread_barrier_t**>(argument);
                pthread_barrier_wait(b[0]);
                void* blocks[1000];
                for (int round = 0; round < 200; ++round) {
                    for (int i = 0; i < 1000; ++i) blocks[i] = std::malloc(200 + static_cast<std::size_t>(i));
                    for (void* block : blocks) std::free(block);
                }
                void* held = std::malloc(1024);
                pthread_barrier_wait(b[1]);
                pthread_barrier_wait(b[2]);
                std::free(held);
                return nullptr;
            },
            barriers);
    pthread_barrier_wait(&go);
    pthread_barrier_wait(&allocated);
    const std::uint64_t grown = addressSpace() - before;
    pthread_barrier_wait(&measured);
    for (pthread_t id : ids) pthread_join(id, nullptr);
    return grown;
}
#endif

// Capped, 16 threads add one heap at most (64 MiB of address space each);
// where the environment sets the number of heaps itself, that holds, and the
// threads get heaps of their own (up to 8 per processor by default).
TEST(ThreadHeaps, FewUnlessTheEnvironmentSaysOtherwise) {
#if !QV_REAL_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has no per-thread heaps";
#else
    struct Case {
        const char* variable;  // set before the cap is asked for
        const char* value;
        bool capped;
    };
    const Case cases[] = {
        {nullptr, nullptr, true},
        {"MALLOC_ARENA_MAX", "64", false},
        {"GLIBC_TUNABLES", "glibc.malloc.arena_max=64", false},
    };
    constexpr std::uint64_t mebibyte = 1 << 20;
    for (const Case& c : cases) {
        const ChildEnd end = runChild([&c] {
            if (c.variable != nullptr) ::setenv(c.variable, c.value, 1);
            capThreadHeaps();
            std::printf("%llu\n", static_cast<unsigned long long>(addressSpaceOfSixteenThreads() / mebibyte));
        });
        ASSERT_EQ(describe(end.status), "exit status 0");
        const std::uint64_t grownMiB = std::stoull(end.output);
        if (c.capped)
            EXPECT_LT(grownMiB, 2 * 64u) << "capped";
        else
            EXPECT_GE(grownMiB, 2 * 64u) << c.variable;
    }
#endif
}

}  // namespace
