// The game's side of the guard around Assimp (the reader's side is
// fbx_reader.cpp). At the first read the game starts the reader program,
// quorvane_fbx_reader, from the folder that holds the game's own executable.
// It is a new program image (posix_spawn, which execs at once), not a copy of
// the game: by then the game has the rasteriser's and the sound library's
// threads, and a copy would inherit whatever locks they held. The reader
// takes one file name at a time over a socket and answers with the scene as
// bytes; the game waits for the answer with a wall-time deadline and a size
// cap. A reader that refused a file exits (a hostile file may have damaged
// it without crashing it); one that dies or stalls is killed and reaped, and
// the next file gets a new reader. Each reader runs in a session and process
// group of its own, and the whole group is killed when the reader is stopped
// and when the game exits, so nothing a reader started outlives it.
//
// Whether the program works at all is known before any file can be blamed:
// a new reader greets within a short deadline, and takes its first file
// (answers with a receipt) as soon as it has the request. A program that
// exits, is killed, answers garbage or nothing at either point does not
// work, whatever the file: one console line says what it did, and models
// are read in the game process from then on, as when no reader can be
// started at all. A reader that had read other files
// before it died or ran out of memory may have been worn down by them (heap
// growth, damage from an earlier file), so its file is tried once more in a
// fresh reader before it is blamed. A reader that stalls is not given the
// file again, and one file costs at most the wall limit in all, retry
// included.
//
// The game's own code runs on one thread and reads its models inside a
// frame (window events reach it only at a buffer swap), so the window does
// not answer while a file is read; a file that takes long gets one console
// line saying why the game waits.
//
// Starting a reader per file would be simpler, but a process start and exit
// cost milliseconds of CPU time each, several times the reading itself; a
// reader that lives on costs two wake-ups per file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fbx/fbx_reader_protocol.h"
#include "platform/fbx/fbx_reading.h"
#include "platform/process/signal_exit.h"

extern char** environ;

namespace fbx {

namespace {

using namespace protocol;
using Clock = std::chrono::steady_clock;

ReaderLimits limits;
std::string programOverride;
ReaderStartHook startHook = nullptr;

// ---------------------------------------------------------------- finding the reader

const char* const readerName = "quorvane_fbx_reader";

bool isProgram(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// The reader next to the running executable; else (a test or tool built in
// another folder of the build tree) the reader where the build put it.
std::string defaultProgram() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        const std::string exe(self, static_cast<std::size_t>(length));
        const std::size_t slash = exe.rfind('/');
        if (slash != std::string::npos) {
            const std::string beside = exe.substr(0, slash + 1) + readerName;
            if (isProgram(beside)) return beside;
        }
    }
#ifdef QV_FBX_READER_BUILD_PATH
    if (isProgram(QV_FBX_READER_BUILD_PATH)) return QV_FBX_READER_BUILD_PATH;
#endif
    return "";  // none; never one found through PATH or the working directory (the data tree)
}

std::string program() {
    if (!programOverride.empty()) return programOverride;
    static const std::string found = defaultProgram();
    return found;
}

// ---------------------------------------------------------------- one reader

struct Reader {
    pid_t pid = -1;  // also the number of its process group
    int socket = -1;
    std::uint64_t memoryBytes = 0;  // the budget it was started with
    std::string program;            // the program it runs
    int filesRead = 0;              // files it has answered with a scene
};
Reader reader;

// Ends the reader with its whole process group, so that nothing it started
// (a script in the reader's place starts programs of its own) outlives it,
// and returns how the reader ended: one that had already ended keeps its
// own status. The reader is reaped only after the kill, so its number still
// names its group.
int stopReader() {
    int status = 0;
    if (reader.socket >= 0) close(reader.socket);
    if (reader.pid > 0) {
        if (::kill(-reader.pid, SIGKILL) != 0) ::kill(reader.pid, SIGKILL);
        // The signal exit kills the group until here; once reaped, its
        // number may be handed to another program.
        signal_exit::setGroupToStop(0);
        while (waitpid(reader.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    reader = Reader{};
    return status;
}

void stopReaderAtExit() { stopReader(); }

// With every reader: the exit handler (once). A game ended by a signal from
// outside runs no exit handlers: the game's signal exit kills the group
// noted with it (the reader dies with the game anyway, but what a program in
// its place started would live on).
void stopReadersWithTheGame() {
    static const bool atExit = std::atexit(stopReaderAtExit) == 0;
    (void)atExit;
}

// Whether the reader has ended by `until`; it stays unreaped.
bool readerEndsBy(Clock::time_point until) {
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(reader.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == reader.pid)
            return true;
        if (Clock::now() >= until) return false;
        usleep(2000);
    }
}

std::string secondsText(int milliseconds) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", milliseconds / 1000.0);
    return seconds;
}

// ---------------------------------------------------------------- does it work

// How a reader met a fixed answer it owed: the greeting, or a receipt.
enum class Answer { Right, Ended, Garbage, Late };

// Waits until the reader's socket has bytes to read (or has ended), or
// `until` has passed. Bytes already there are taken even after `until`: a
// game stopped from outside (a terminal's job control, a debugger) for
// longer than the wait finds its answer waiting, and the reader did answer
// in time.
bool bytesWaiting(Clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd waiting{reader.socket, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(std::max<decltype(left)>(left, 0)));
        if (ready > 0) return true;
        if (ready < 0 && errno == EINTR) continue;
        if (left <= 0) return false;
    }
}

// Reads the `size` bytes of `want` before `until`; stops at the first byte that differs.
Answer expect(const char* want, std::size_t size, Clock::time_point until) {
    char got[sizeof greeting];
    std::size_t have = 0;
    while (have < size) {
        if (!bytesWaiting(until)) return Answer::Late;
        const ssize_t n = ::read(reader.socket, got, std::min(size - have, sizeof got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Answer::Ended;
        if (std::memcmp(got, want + have, static_cast<std::size_t>(n)) != 0) return Answer::Garbage;
        have += static_cast<std::size_t>(n);
    }
    return Answer::Right;
}

std::string signalText(int number) {
    const char* name = strsignal(number);
    return "signal " + std::to_string(number) + (name ? std::string(", ") + name : std::string());
}

// A reader that did not greet, or did not take its first file, shows that
// its program does not work: stops it and says what it did (`when` it was
// asked) for the one console line.
std::string notWorking(Answer answer, Clock::time_point until, const char* when) {
    const std::string path = reader.program;
    std::string what;
    // Its own end tells most, when it has come: after its socket closed it
    // comes soon (unless the reader closed only the socket); a reader whose
    // children hold the socket may have ended in silence.
    if (answer != Answer::Garbage && readerEndsBy(answer == Answer::Ended ? until : Clock::now())) {
        const int status = stopReader();
        if (WIFSIGNALED(status)) {
            const char* name = strsignal(WTERMSIG(status));
            what = "was killed by signal " + std::to_string(WTERMSIG(status)) +
                   (name ? std::string(" (") + name + ")" : "");
        } else {
            what = "exited with status " + std::to_string(WEXITSTATUS(status));
        }
    } else if (answer == Answer::Ended) {
        what = "closed its socket";
    } else if (answer == Answer::Garbage) {
        what = "answered garbage";
    } else {
        what = "did not answer within " + secondsText(limits.greetingMilliseconds) + " s";
    }
    stopReader();
    return path + " " + what + " " + when;
}

bool startReader(std::string& error) {
    const std::string path = program();
    if (path.empty()) {
        error = std::string("no ") + readerName + " beside the game";
        return false;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("no socket pair: ") + std::strerror(errno);
        return false;
    }
    // The reader's end above the descriptors the reader is given, so that
    // placing the standard streams cannot overwrite it; it becomes the
    // reader's descriptor 3 (a copy made by dup2 is not closed on exec).
    const int readerEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, readerDescriptor + 1);
    close(ends[1]);
    if (readerEnd < 0) {
        error = std::string("no socket pair: ") + std::strerror(errno);
        close(ends[0]);
        return false;
    }
    // Everything the start needs is made here: posix_spawn itself allocates
    // nothing between its copy of the game and the new program.
    const std::string game = std::to_string(getpid());
    const std::string budget = std::to_string(limits.memoryBytes);
    char* const arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>(game.c_str()),
                               const_cast<char*>(budget.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, readerEnd, readerDescriptor);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A session of its own, and with it a process group of its own that ends
    // with it; no terminal either, so nothing it starts can write to the
    // player's terminal past the game's console, or be stopped for trying.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    std::fflush(nullptr);  // nothing buffered is written twice
    stopReadersWithTheGame();
    pid_t pid = -1;
    int failed = 0;
    {
        // A signal that ends the game between the start and the noting of
        // the group would leave the reader, and what it starts, running: the
        // signals wait until the group is noted.
        const signal_exit::HeldSignals held;
        failed = posix_spawn(&pid, path.c_str(), &actions, &attributes, arguments, environ);
        if (failed == 0) {
            if (startHook) startHook(pid);
            signal_exit::setGroupToStop(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(readerEnd);
    if (failed != 0) {
        error = "cannot start " + path + ": " + std::strerror(failed);
        close(ends[0]);
        return false;
    }
    reader.pid = pid;
    reader.socket = ends[0];
    reader.memoryBytes = limits.memoryBytes;
    reader.program = path;
    // A program that does not greet in time will not read a file either.
    const Clock::time_point greetBy = Clock::now() + std::chrono::milliseconds(limits.greetingMilliseconds);
    const Answer greeted = expect(greeting, sizeof greeting, greetBy);
    if (greeted != Answer::Right) {
        error = notWorking(greeted, greetBy, "when started");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- one file

// The wait for one file, over all its tries.
struct FileWait {
    const std::string& hostPath;
    Clock::time_point noticeAt;
    Clock::time_point deadline;
    bool noticed = false;
};

// Once per file, when it takes long: why the game does not answer.
void noticeLongRead(FileWait& wait) {
    wait.noticed = true;
    std::printf("Model file %s is taking long to read; waiting for it up to %g s\n", oneLine(wait.hostPath).c_str(),
                limits.wallMilliseconds / 1000.0);
    std::fflush(stdout);
}

// Reads exactly size bytes before the deadline; false on timeout, end or
// error. Once per file, a wait past the notice time says why the game waits.
bool receive(void* data, std::size_t size, FileWait& wait, bool& timedOut) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const Clock::time_point until = wait.noticed ? wait.deadline : std::min(wait.noticeAt, wait.deadline);
        if (!bytesWaiting(until)) {
            if (until == wait.deadline) {
                timedOut = true;
                return false;
            }
            noticeLongRead(wait);
            continue;
        }
        const ssize_t n = ::read(reader.socket, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

enum class Attempt {
    Scene,        // payload holds the scene
    Refused,      // the reader gave a reason
    OutOfMemory,  // the reader ran out of its memory budget
    Failed,       // the reader died or answered nonsense
    Stalled,      // no answer before the deadline
    Unavailable,  // no reader could be started, or the program does not work
};

// One try with the current reader (started when there is none).
Attempt tryRead(FileWait& wait, std::string& payload, std::string& error) {
    const bool starting = reader.pid < 0;
    if (starting && !startReader(error)) return Attempt::Unavailable;
    // The receipt comes at once from a reader that reads its requests. A new
    // reader that does not take its first file does not work, whatever the
    // file; until then the file cannot have touched it.
    const Clock::time_point takenBy =
        std::min(Clock::now() + std::chrono::milliseconds(limits.greetingMilliseconds), wait.deadline);
    // A reader that has gone fails the writes; the receipt below says how.
    if (writeText(reader.socket, wait.hostPath))
        writeValue(reader.socket, static_cast<std::int32_t>(limits.cpuSeconds));
    const Answer taken = expect(&receiptMark, 1, takenBy);
    if (taken != Answer::Right && starting && takenBy < wait.deadline) {
        error = notWorking(taken, takenBy, "when given a file");
        return Attempt::Unavailable;
    }
    bool timedOut = taken == Answer::Late && takenBy == wait.deadline;
    bool tooLarge = false, garbage = taken == Answer::Garbage;
    char kind = 0;
    std::uint64_t length = 0;
    bool answered =
        taken == Answer::Right && receive(&kind, 1, wait, timedOut) && receive(&length, sizeof length, wait, timedOut);
    if (answered && length > maxSceneBytes) {
        tooLarge = true;
        answered = false;
    }
    if (answered) {
        payload.resize(static_cast<std::size_t>(length));
        answered = receive(&payload[0], payload.size(), wait, timedOut);
    }
    if (answered && kind == sceneMark) {
        ++reader.filesRead;
        return Attempt::Scene;
    }
    if (answered && (kind == reasonMark || kind == outOfMemoryMark)) {
        error = payload;
        stopReader();  // it was exiting anyway after a refusal
        return kind == reasonMark ? Attempt::Refused : Attempt::OutOfMemory;
    }
    garbage = garbage || answered;  // an answer of no known kind
    const int status = stopReader();
    if (timedOut) {
        error = "the FBX reader took longer than " + secondsText(limits.wallMilliseconds) + " s on it";
        return Attempt::Stalled;
    }
    if (tooLarge)
        error = "the scene is larger than " + std::to_string(maxSceneBytes >> 20) + " MiB";
    else if (garbage)
        error = "the FBX reader answered garbage";
    else if (taken == Answer::Late)
        error = "the FBX reader did not take it within " + secondsText(limits.greetingMilliseconds) + " s";
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        error = "the FBX reader used more than " + std::to_string(limits.cpuSeconds) + " s of CPU time on it";
    else if (WIFSIGNALED(status))
        error = "the FBX reader crashed on it (" + signalText(WTERMSIG(status)) + ")";
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        error = "the FBX reader failed on it (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
    else
        error = "the FBX reader stopped without an answer";
    return Attempt::Failed;
}

bool isolatedReading = true;

}  // namespace

ReaderLimits readerLimits() { return limits; }
void setReaderLimits(const ReaderLimits& newLimits) { limits = newLimits; }
void setReaderProgram(const std::string& path) { programOverride = path; }
std::string readerProgram() { return program(); }
void stopReaderProcess() { stopReader(); }
void setReaderStartHook(ReaderStartHook hook) { startHook = hook; }

bool readSceneIsolated(const std::string& hostPath, Scene& scene, std::string& error, bool& readerUnavailable) {
    scene.root = Node();
    readerUnavailable = false;
    const Clock::time_point start = Clock::now();
    FileWait wait{hostPath, start + std::chrono::milliseconds(limits.noticeMilliseconds),
                  start + std::chrono::milliseconds(limits.wallMilliseconds)};
    std::string payload;
    // A reader started with other limits or another program is replaced.
    if (reader.pid > 0 && (reader.memoryBytes != limits.memoryBytes || reader.program != program())) stopReader();
    const bool freshReader = reader.pid < 0 || reader.filesRead == 0;
    Attempt attempt = tryRead(wait, payload, error);
    // Blame the file only in a fresh reader, and only while the file's time lasts.
    if ((attempt == Attempt::Failed || attempt == Attempt::OutOfMemory) && !freshReader && Clock::now() < wait.deadline)
        attempt = tryRead(wait, payload, error);
    readerUnavailable = attempt == Attempt::Unavailable;
    if (attempt != Attempt::Scene) return false;
    if (decodeScene(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(), scene, error)) return true;
    error = "damaged scene from the reader: " + error;
    stopReader();
    return false;
}

void setIsolatedReading(bool isolated) { isolatedReading = isolated; }

bool importScene(const std::string& hostPath, Scene& scene, std::string& error) {
    bool read = false;
    bool readerUnavailable = false;
    if (isolatedReading) {
        read = readSceneIsolated(hostPath, scene, error, readerUnavailable);
        if (readerUnavailable) {
            // No reader process can be started here: read as before, unguarded.
            std::printf("Model reader process unavailable (%s): reading models in the game process\n",
                        oneLine(error).c_str());
            isolatedReading = false;
        }
    }
    if (!isolatedReading) read = readSceneInProcess(hostPath, scene, error);
    if (!read) error = oneLine(error);
    return read;
}

}  // namespace fbx
