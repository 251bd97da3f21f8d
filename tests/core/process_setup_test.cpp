// What the entry makes sure of before start-up: the standard descriptors
// open, writes that fail instead of ending the game, a console that drops
// what it cannot write; and the run-time tree found and entered. Every case
// that changes the process's descriptors, signals or folder runs in a child.
#include "core/process_setup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "core/runtime_tree.h"

namespace {

bool sameFile(int descriptor, const char* path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(descriptor, &open) == 0 && ::stat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino && open.st_rdev == named.st_rdev;
}

int accessMode(int descriptor) { return ::fcntl(descriptor, F_GETFL) & O_ACCMODE; }

// ---------------------------------------------------------------- descriptors

// In a child: every standard descriptor a pipe of its own (to tell kept from
// replaced), those in `closed` closed, then openStandardDescriptors. 0 when
// each closed one is /dev/null opened the right way, the others are kept, and
// the next file opened takes a number above them.
int descriptorsChild(const std::vector<int>& closed) {
    int kept[3][2];
    for (int number = 0; number < 3; ++number)
        if (::pipe(kept[number]) != 0 || ::dup2(kept[number][number == 0 ? 0 : 1], number) != number) return 10;
    for (int number : closed) ::close(number);
    if (!openStandardDescriptors()) return 11;
    for (int number = 0; number < 3; ++number) {
        bool wasClosed = false;
        for (int c : closed) wasClosed = wasClosed || c == number;
        if (wasClosed) {
            if (!sameFile(number, "/dev/null")) return 20 + number;
            if (accessMode(number) != (number == 0 ? O_RDONLY : O_WRONLY)) return 30 + number;
        } else {
            struct stat open {};
            struct stat pipeEnd {};
            if (::fstat(number, &open) != 0 || ::fstat(kept[number][number == 0 ? 0 : 1], &pipeEnd) != 0 ||
                open.st_ino != pipeEnd.st_ino)
                return 40 + number;
        }
    }
    return ::open("/dev/zero", O_RDONLY) > 2 ? 0 : 50;
}

// With any of 0, 1 and 2 closed, each closed one becomes /dev/null (read on
// 0, write on 1 and 2), the open ones stay as they were, and the next file
// opened takes a number above them: it never receives the console's lines.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
    const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        std::string name = "closed:";
        for (int number : closed) name += " " + std::to_string(number);
        EXPECT_EXIT(std::_Exit(descriptorsChild(closed)), ::testing::ExitedWithCode(0), "") << name;
    }
}

// ---------------------------------------------------------------- signals

// In a child: a pipe whose reader has gone, then a file past the file-size
// limit. 0 when both writes fail (EPIPE, EFBIG) and the child lives on.
int outputSignalsChild() {
    ignoreOutputSignals();
    int ends[2];
    if (::pipe(ends) != 0) return 10;
    ::close(ends[0]);
    if (::write(ends[1], "x", 1) != -1 || errno != EPIPE) return 1;

    char path[] = "/tmp/qv_fsize_XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0) return 11;
    ::unlink(path);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 16;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
    char block[64] = {};
    if (::write(file, block, sizeof block) != 16) return 2;  // up to the limit
    if (::write(file, block, sizeof block) != -1 || errno != EFBIG) return 3;
    return 0;
}

TEST(OutputSignals, AGoneReaderOrASizeLimitFailsTheWriteInstead) {
    EXPECT_EXIT(std::_Exit(outputSignalsChild()), ::testing::ExitedWithCode(0), "");
}

// What a launcher left of the signals: SIGCHLD ignored (the system then
// reaps children itself, and the game cannot learn how its reader ended),
// signals blocked (Ctrl-C and kill would not end the game), a signal
// ignored on purpose (nohup). Each case in a child: the launcher's doing,
// then prepareProcess.
struct LauncherCase {
    const char* what;
    void (*launcher)();
    int (*check)();  // 0 when the game can work with what it has
};

// A child of the game that exits with 7: the game learns that it did.
int childEndIsKnown() {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(7);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return 1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 7 ? 0 : 2;
}

// `number` raised ends the game by that very signal.
int endedBy(int number) {
    std::fflush(nullptr);
    const pid_t game = ::fork();
    if (game == 0) {
        ::raise(number);
        std::_Exit(0);
    }
    int status = 0;
    if (game < 0 || ::waitpid(game, &status, 0) != game) return 10;
    return WIFSIGNALED(status) && WTERMSIG(status) == number ? 0 : 11;
}

void blockSignals(std::initializer_list<int> numbers) {
    sigset_t set;
    sigemptyset(&set);
    for (int number : numbers) sigaddset(&set, number);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

TEST(LauncherSignals, TheGameTakesWhatItReliesOnAndLeavesWhatWasIgnoredOnPurpose) {
    const LauncherCase cases[] = {
        {"SIGCHLD ignored: how a child ended is known", [] { ::signal(SIGCHLD, SIG_IGN); }, childEndIsKnown},
        {"SIGCHLD ignored with SA_NOCLDWAIT",
         [] {
             struct sigaction ignore {};
             ignore.sa_handler = SIG_IGN;
             ignore.sa_flags = SA_NOCLDWAIT;
             ::sigaction(SIGCHLD, &ignore, nullptr);
         },
         childEndIsKnown},
        {"SIGTERM and SIGINT blocked: SIGTERM ends the game",
         [] {
             ::signal(SIGTERM, SIG_DFL);
             blockSignals({SIGTERM, SIGINT});
         },
         [] { return endedBy(SIGTERM); }},
        {"SIGTERM and SIGINT blocked: SIGINT ends the game",
         [] {
             ::signal(SIGINT, SIG_DFL);
             blockSignals({SIGTERM, SIGINT});
         },
         [] { return endedBy(SIGINT); }},
        {"SIGHUP ignored (nohup) stays ignored",
         [] {
             ::signal(SIGHUP, SIG_IGN);
             blockSignals({SIGHUP});
         },
         [] {
             ::raise(SIGHUP);
             return 0;
         }},
    };
    for (const LauncherCase& c : cases) {
        EXPECT_EXIT(
            {
                c.launcher();
                prepareProcess();
                std::_Exit(c.check());
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

// ---------------------------------------------------------------- console

// Reads what is waiting in a non-blocking pipe.
std::string drain(int descriptor) {
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(descriptor, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    return text;
}

// A console line that cannot be written (the pipe is full and does not wait)
// is dropped; the next one, once the pipe takes it, is written whole, from
// std::cout and printf alike, and neither stream is left failed.
TEST(Console, ALineThatCannotBeWrittenIsDroppedAndTheNextGoesOut) {
    EXPECT_EXIT(
        {
            dropUnwritableConsoleLines();
            int ends[2];
            if (::pipe(ends) != 0) std::_Exit(10);
            ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
            ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
            std::fflush(stdout);
            if (::dup2(ends[1], STDOUT_FILENO) != STDOUT_FILENO) std::_Exit(11);
            const std::string full(200000, 'x');  // more than the pipe holds
            std::cout << full << std::endl;
            const bool kept = std::cout.good() && !std::ferror(stdout);
            const bool dropped = drain(ends[0]).size() < full.size();
            std::cout << "next line" << std::endl;
            std::printf("printed line\n");
            std::fflush(stdout);
            const bool next = drain(ends[0]) == "next line\nprinted line\n";
            std::_Exit(kept ? (dropped ? (next ? 0 : 3) : 2) : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Output into a pipe nobody reads any more (a log piped into `head -1`):
// every later line is dropped and the game goes on.
TEST(Console, OutputIntoAClosedPipeIsDroppedAndTheProcessGoesOn) {
    EXPECT_EXIT(
        {
            prepareProcess();
            int ends[2];
            if (::pipe(ends) != 0) std::_Exit(10);
            ::close(ends[0]);
            std::fflush(stdout);
            if (::dup2(ends[1], STDOUT_FILENO) != STDOUT_FILENO) std::_Exit(11);
            for (int line = 0; line < 1000; ++line) {
                std::cout << "line " << line << std::endl;
                std::printf("line %d\n", line);
                std::fflush(stdout);
            }
            std::_Exit(std::cout.good() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A line written after every destructor of the program has run (by an exit
// handler registered before the console was prepared, or the C++ library's
// last flush of std::cout) still goes out, through a buffer that is still
// there.
TEST(Console, ALineWrittenAtTheVeryEndOfTheProgramGoesOut) {
    char path[] = "/tmp/qv_console_end_XXXXXX";
    const int output = ::mkstemp(path);
    ASSERT_GE(output, 0);
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            if (::dup2(output, STDOUT_FILENO) != STDOUT_FILENO) std::_Exit(10);
            std::atexit([] { std::cout << "last line" << std::endl; });
            dropUnwritableConsoleLines();
            std::cout << "first line\n";
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string written(4096, '\0');
    written.resize(std::size_t(std::max<ssize_t>(::pread(output, &written[0], written.size(), 0), 0)));
    ::close(output);
    ::unlink(path);
    EXPECT_EQ(written, "first line\nlast line\n");
}

// ---------------------------------------------------------------- run-time tree

// A scratch folder, removed with what is in it.
class TreeTest : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/qv_tree_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        char here[PATH_MAX];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        started_ = here;
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(started_.c_str()), 0);
        std::filesystem::remove_all(root_);
    }
    std::string make(const std::string& folder) {
        std::filesystem::create_directories(root_ + "/" + folder);
        return root_ + "/" + folder;
    }
    void touch(const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); }
    // A folder with "Common" and one shader source.
    std::string makeTree(const std::string& folder) {
        const std::string tree = make(folder);
        make(folder + "/Common");
        touch(tree + "/simple_shader.vert");
        return tree;
    }
    std::string root_;
    std::string started_;
};

TEST_F(TreeTest, ATreeIsCommonBesideAShaderSource) {
    struct Case {
        const char* what;
        void (*build)(TreeTest&, const std::string&);
        bool tree;
    };
    const Case cases[] = {
        {"empty folder", [](TreeTest&, const std::string&) {}, false},
        {"Common alone", [](TreeTest& t, const std::string& f) { t.make(f + "/Common"); }, false},
        {"shaders alone (the repository's data folder)",
         [](TreeTest& t, const std::string& f) {
             t.touch(f + "/simple_shader.vert");
             t.touch(f + "/simple_shader.frag");
         },
         false},
        {"Common and a shader", [](TreeTest& t, const std::string& f) { t.makeTree(f.substr(t.root_.size() + 1)); },
         true},
        {"Common a file",
         [](TreeTest& t, const std::string& f) {
             t.touch(f + "/Common");
             t.touch(f + "/ray.frag");
         },
         false},
        {"Common a link to a folder, a damaged shader (a link to nothing)",
         [](TreeTest& t, const std::string& f) {
             t.make("elsewhere");
             (void)::symlink((t.root_ + "/elsewhere").c_str(), (f + "/Common").c_str());
             (void)::symlink("missing", (f + "/menu_shader.frag").c_str());
         },
         true},
        {"Common and a shader that is a folder",
         [](TreeTest& t, const std::string& f) {
             t.make(f.substr(t.root_.size() + 1) + "/Common");
             t.make(f.substr(t.root_.size() + 1) + "/shadowmap.vert");
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = make("case" + std::to_string(n++));
        c.build(*this, folder);
        EXPECT_EQ(isRuntimeTree(folder), c.tree) << c.what;
    }
}

// The build lays the game out at <build>/src/core/quorvane and its tree at
// <build>/data; the tests run in that tree.
TEST_F(TreeTest, TheTreeBesideTheProgramIsTheOneTheBuildMade) {
    EXPECT_EQ(treeBesideProgram(""), "");
    EXPECT_EQ(treeBesideProgram("quorvane"), "");
#ifdef QV_GAME_PROGRAM
    const std::string tree = treeBesideProgram(QV_GAME_PROGRAM);
    char here[PATH_MAX];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::filesystem::canonical(tree), std::filesystem::canonical(here)) << tree;
    EXPECT_TRUE(isRuntimeTree(tree));
#endif
    // Moved with its tree, the game finds the moved tree.
    EXPECT_EQ(std::filesystem::path(treeBesideProgram("/opt/q/build/src/core/quorvane")).lexically_normal(),
              std::filesystem::path("/opt/q/build/data"));
}

// Run in a child: entering a tree changes the working directory.
struct Entered {
    bool ok;
    std::string folder;  // the working directory afterwards
    std::string console;
};
Entered enterCaptured(const std::vector<std::string>& candidates) {
    char before[PATH_MAX];
    if (::getcwd(before, sizeof before) == nullptr) return {};
    ::testing::internal::CaptureStdout();
    const bool ok = enterRuntimeTree(candidates);
    Entered entered{ok, "", ::testing::internal::GetCapturedStdout()};
    char after[PATH_MAX];
    if (::getcwd(after, sizeof after) != nullptr) entered.folder = after;
    if (::chdir(before) != 0) entered.ok = !ok;
    return entered;
}

TEST_F(TreeTest, TheWorkingDirectoryFirstThenTheBuildsTreeElseOneLineAndNo) {
    const std::string tree = makeTree("build/data");
    const std::string other = makeTree("other");
    const std::string empty = make("empty");

    // Started in a tree: it stays there, silently, whatever else exists.
    ASSERT_EQ(::chdir(other.c_str()), 0);
    Entered e = enterCaptured({".", tree});
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.folder, other);
    EXPECT_EQ(e.console, "");

    // Started elsewhere: the build's tree, with one line naming it.
    ASSERT_EQ(::chdir(empty.c_str()), 0);
    make("build/src/core");
    e = enterCaptured({".", root_ + "/build/src/core/../../data"});
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.folder, tree);
    EXPECT_EQ(e.console, "Run-time tree: " + tree + " (the working directory holds none)\n");

    // Nowhere: one line with every place looked at and how to start the game.
    e = enterCaptured({".", root_ + "/bin/../../data"});
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.folder, empty);
    EXPECT_EQ(e.console, "No run-time tree (shader sources and the folder Common) in " + empty + " nor in " +
                             std::filesystem::path(root_).parent_path().string() +
                             "/data: start the game with ./scripts/play.sh, or from the folder build/data of "
                             "its build\n");
}

}  // namespace
