// The game's signal exit: one handler for every signal that ends the game
// from outside, so that the reader's group and a half-written file are not
// two handlers' business, each taking the signal from the other.
#include "platform/process/signal_exit.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace signal_exit {

namespace {

const int signalsTaken[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// The handler may run on any thread (the GL driver's and the sound library's
// among them) while the game's own thread changes what it notes, so every
// note is a lock-free atomic, and a path is read only once it is whole.
std::atomic<pid_t> groupToStop{0};

enum : int { Free, Writing, Ready };
struct FileNote {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};
// One file at a time in the game; a few for tests that write several at once.
constexpr int noteCount = 4;
FileNote files[noteCount];

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler reads these");

// Only async-signal-safe calls: kill, unlink.
void undoWhatTheGameLeaves() {
    const pid_t group = groupToStop.load();
    if (group > 0) ::kill(-group, SIGKILL);
    for (FileNote& file : files)
        if (file.state.load() == Ready) ::unlink(file.path);
}

// While the game's thread holds the signals, one that comes on another
// thread (the sound library's mixer leaves them open) waits for it here.
std::atomic<int> holders{0};
std::atomic<int> deferred{0};

// The default action back, and the signal raised again: it ends the game
// when the handler returns (a signal waits while its handler runs), as it
// would have without the handler.
void onExitSignal(int number) {
    const int saved = errno;
    deferred.store(number);
    if (holders.load() > 0) {
        errno = saved;
        return;
    }
    undoWhatTheGameLeaves();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(number, &byDefault, nullptr);
    ::raise(number);
    errno = saved;
}

void onExit() { undoWhatTheGameLeaves(); }

}  // namespace

void handledSignals(sigset_t& set) {
    sigemptyset(&set);
    for (int number : signalsTaken) sigaddset(&set, number);
}

void install() {
    static const bool atExit = std::atexit(onExit) == 0;
    (void)atExit;
    for (int number : signalsTaken) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction taken {};
        taken.sa_handler = onExitSignal;
        // Every handled signal waits while the handler runs: one undoing at a time.
        handledSignals(taken.sa_mask);
        ::sigaction(number, &taken, nullptr);
    }
}

void undoNow() { undoWhatTheGameLeaves(); }

void setGroupToStop(pid_t group) {
    if (group > 0) install();
    groupToStop.store(group > 0 ? group : 0);
}

int noteFileToRemove(const char* path) {
    if (!path || std::strlen(path) >= PATH_MAX) return -1;
    install();
    // Round the notes, so that a handler still reading a note just forgotten
    // does not see it written over at once.
    static std::atomic<unsigned> next{0};
    for (int tried = 0; tried < noteCount; ++tried) {
        const int note = int(next++ % noteCount);
        int expected = Free;
        if (!files[note].state.compare_exchange_strong(expected, Writing)) continue;
        std::strcpy(files[note].path, path);
        files[note].state.store(Ready);
        return note;
    }
    return -1;
}

void forgetFileToRemove(int note) {
    if (note < 0 || note >= noteCount) return;
    files[note].state.store(Free);
}

HeldSignals::HeldSignals() {
    install();  // a signal taken meanwhile on another thread must find the handler
    sigset_t held;
    handledSignals(held);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    holders.fetch_add(1);
}

// A signal held in this thread comes as the mask goes back; one that another
// thread took meanwhile is raised here again, now that the handler can
// undo all.
HeldSignals::~HeldSignals() {
    const bool last = holders.fetch_sub(1) == 1;
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    if (!last) return;
    if (const int number = deferred.exchange(0)) ::raise(number);
}

}  // namespace signal_exit
