// The game's signal exit. Each case runs a "game" in a child process (the
// handler is installed once per process, and the signal ends the child),
// with a file it is writing and a process group of its own standing for the
// reader's: after the signal, the file is gone, the group is killed, and the
// game has still ended by that very signal.
#include "platform/process/signal_exit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void touch(const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); }

// A process in a group of its own that waits to be killed: the reader's
// group as far as the game is concerned.
pid_t startGroup() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        for (;;) ::pause();
    }
    ::setpgid(pid, pid);  // in both, so that it is a group before either goes on
    return pid;
}

// How the group's process ended: the signal that killed it, 0 when it is
// still running after a second (then it is killed here).
int groupEnd(pid_t group) {
    int status = 0;
    for (int tries = 0; tries < 100; ++tries) {
        if (::waitpid(group, &status, WNOHANG) == group) return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
        ::usleep(10000);
    }
    ::kill(group, SIGKILL);
    ::waitpid(group, &status, 0);
    return 0;
}

// Runs `game` in a child with the handled signals at their default actions
// (as from a terminal, whatever the test runner left), no core files, and its
// own exit status 0 when `game` returns. Returns the child's wait status.
int runGame(const std::function<void()>& game) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        sigset_t handled;
        signal_exit::handledSignals(handled);
        for (int number = 1; number < NSIG; ++number)
            if (sigismember(&handled, number) == 1) ::signal(number, SIG_DFL);
        ::sigprocmask(SIG_UNBLOCK, &handled, nullptr);
        struct rlimit none {};
        ::setrlimit(RLIMIT_CORE, &none);
        game();
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::string endText(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by ") + sigabbrev_np(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

class SignalExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qv_signal_exit_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
    std::string file(const char* name) const { return folder_ + "/" + name; }
    std::string folder_;
};

// Every signal the handler takes: the game still ends by it, and the file it
// was writing and the reader's group go with it. A note forgotten (the file
// has its final name by then) leaves its file alone.
TEST_F(SignalExitTest, EachHandledSignalEndsTheGameAndUndoesWhatItLeaves) {
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM, SIGXCPU};
    for (int number : signals) {
        SCOPED_TRACE(sigabbrev_np(number));
        const std::string part = file("cooked.bin.1-0.part"), done = file("cooked.bin.1-1.part");
        touch(part);
        touch(done);
        const pid_t group = startGroup();
        const int status = runGame([&] {
            signal_exit::setGroupToStop(group);
            signal_exit::noteFileToRemove(part.c_str());
            signal_exit::forgetFileToRemove(signal_exit::noteFileToRemove(done.c_str()));
            ::raise(number);
            std::_Exit(3);  // lived on
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << endText(status);
        EXPECT_FALSE(exists(part));
        EXPECT_TRUE(exists(done));
        EXPECT_EQ(groupEnd(group), SIGKILL);
    }
}

// A signal the launcher left ignored (nohup) stays ignored, and one another
// part of the process took over stays with it: the game lives on (or ends as
// that part decides) and its file stays.
TEST_F(SignalExitTest, ASignalIgnoredOrTakenOverBeforeStaysSo) {
    struct Case {
        const char* what;
        int number;
        void (*action)(int);
        int exitCode;
    };
    const Case cases[] = {
        {"SIGHUP ignored", SIGHUP, SIG_IGN, 0},
        {"SIGTERM ignored", SIGTERM, SIG_IGN, 0},
        {"SIGUSR1 taken over", SIGUSR1, [](int) { std::_Exit(42); }, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string part = file("cooked.bin.2-0.part");
        touch(part);
        const int status = runGame([&] {
            ::signal(c.number, c.action);
            signal_exit::noteFileToRemove(part.c_str());
            ::raise(c.number);
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << endText(status);
        EXPECT_TRUE(exists(part));
    }
}

// Steps that must not be cut between (a reader started, its group noted):
// a signal that comes meanwhile, on the game's thread or on another one that
// leaves the signals open (as the sound library's mixer does), ends the game
// only once the group is noted, so it is killed too.
TEST_F(SignalExitTest, ASignalWhileHeldComesOnceTheStepsAreDone) {
    struct Case {
        const char* what;
        bool otherThread;
    };
    const Case cases[] = {{"on the game's thread", false}, {"taken by another thread", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t group = startGroup();
        const int status = runGame([&] {
            if (c.otherThread)
                std::thread([] {
                    for (;;) ::pause();
                }).detach();
            {
                const signal_exit::HeldSignals held;
                // Thread-directed stays with this thread; sent to the
                // process it goes to a thread that takes it.
                if (c.otherThread)
                    ::kill(::getpid(), SIGTERM);
                else
                    ::raise(SIGTERM);
                ::usleep(100000);
                signal_exit::setGroupToStop(group);
            }
            std::_Exit(3);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << endText(status);
        EXPECT_EQ(groupEnd(group), SIGKILL);
    }
}

// The game's own exit undoes the same.
TEST_F(SignalExitTest, TheGamesExitUndoesWhatItLeaves) {
    const std::string part = file("cooked.bin.3-0.part");
    touch(part);
    const pid_t group = startGroup();
    const int status = runGame([&] {
        signal_exit::setGroupToStop(group);
        signal_exit::noteFileToRemove(part.c_str());
        std::exit(0);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << endText(status);
    EXPECT_FALSE(exists(part));
    EXPECT_EQ(groupEnd(group), SIGKILL);
}

}  // namespace
