// The guard around Assimp. At the first read the game forks a reader
// process (at start-up the game is still small and has no other threads).
// The reader takes one file name at a time over a socket, reads the file
// with Assimp under its limits, builds our scene and sends it back as bytes;
// the game waits for the answer with a wall-time deadline and a size cap.
// A reader that refused a file exits (a hostile file may have damaged it
// without crashing it); one that dies or stalls is killed and reaped, and
// the next file gets a new reader. A reader that had read other files
// before it failed may have been worn down by them (heap growth, damage
// from an earlier file), so its file is tried once more in a fresh reader
// before it is blamed.
//
// Forking per file would be simpler, but a fork and exit cost about 4.5 ms
// of CPU time each on the machine this was measured on, several times the
// reading itself; a reader that lives on costs two wake-ups per file.
//
// The reader writes nothing on the console: its standard streams go to
// /dev/null, so even an assertion message inside Assimp stays out of the
// game's log. The game prints the one line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "platform/fbx/fbx_reading.h"

namespace fbx {

namespace {

ReaderLimits limits;

// The reader's answer: a kind byte, the payload's length and the payload
// (the encoded scene, or the reason it refused the file).
constexpr char sceneMark = 'S';
constexpr char reasonMark = 'R';

// Every channel is a socket, so a peer that has gone is an error, never SIGPIPE.
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

template <typename T>
bool writeValue(int fd, const T& value) {
    return writeAll(fd, &value, sizeof value);
}
template <typename T>
bool readValue(int fd, T& value) {
    return readAll(fd, &value, sizeof value);
}

bool writeText(int fd, const std::string& text) {
    return writeValue(fd, static_cast<std::uint64_t>(text.size())) && writeAll(fd, text.data(), text.size());
}

// ---------------------------------------------------------------- the reader

// Kilobytes of the process's data mappings (heap and private writable
// mappings), which RLIMIT_DATA bounds; 0 when unknown.
std::uint64_t dataKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmData:") {
            std::uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    setrlimit(resource, &limit);
}

// Memory, core files and stack, once for the reader's life.
void limitMemory(std::uint64_t memoryBytes) {
    if (const std::uint64_t data = dataKilobytes()) {
        const rlim_t budget = static_cast<rlim_t>(data * 1024 + memoryBytes);
        setLimit(RLIMIT_DATA, budget, budget);
    }
    // A reader that crashes leaves no core file behind (writing one costs seconds).
    setLimit(RLIMIT_CORE, 0, 0);
    // A runaway recursion ends at 8 MiB of stack instead of eating memory.
    rlimit stack{};
    constexpr rlim_t stackBytes = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur > stackBytes))
        setLimit(RLIMIT_STACK, stackBytes, stackBytes);
}

// CPU time for the next file: SIGXCPU once it has used cpuSeconds more.
void limitCpu(int cpuSeconds) {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
    setLimit(RLIMIT_CPU, spent + static_cast<rlim_t>(cpuSeconds > 0 ? cpuSeconds : 1), RLIM_INFINITY);
}

int readerSocket = -1;
std::uint64_t readerMemoryBytes = 0;

void answer(char kind, const std::string& payload) {
    if (!writeValue(readerSocket, kind) || !writeText(readerSocket, payload)) _exit(0);
}

// Assimp drops an object whose allocation fails and reads on, so a file
// that needs more memory than allowed could still give a (partial) scene
// without a word. The first failed allocation ends the read instead.
void outOfMemory() {
    char reason[128];
    std::snprintf(reason, sizeof reason, "reading it needs more than %llu MiB",
                  static_cast<unsigned long long>(readerMemoryBytes >> 20));
    answer(reasonMark, reason);
    _exit(0);
}

[[noreturn]] void readerLoop() {
    for (;;) {
        std::string path;
        std::int32_t cpuSeconds = 0;
        std::uint64_t length = 0;
        if (!readValue(readerSocket, length) || length > (1u << 16)) _exit(0);  // the game has gone
        path.resize(static_cast<std::size_t>(length));
        if (!readAll(readerSocket, &path[0], path.size()) || !readValue(readerSocket, cpuSeconds)) _exit(0);
        limitCpu(cpuSeconds);
        Scene scene;
        std::string error;
        bool read = false;
        try {
            read = readSceneInProcess(path, scene, error);
        } catch (const std::bad_alloc&) {
            outOfMemory();  // an allocation too large for operator new to try
        }
        if (!read) {
            answer(reasonMark, error);
            _exit(0);  // a file that was refused may have left damage behind
        }
        const std::string encoded = encodeScene(scene);
        scene = Scene();
        if (encoded.size() > maxSceneBytes) {
            answer(reasonMark, "the scene is larger than " + std::to_string(maxSceneBytes >> 20) + " MiB");
            _exit(0);
        }
        answer(sceneMark, encoded);
    }
}

// Quiet streams, no inherited descriptors but the game's socket (as 3), no
// inherited signal handlers (a test harness's crash handler must not run in
// the reader), limits, and an end together with the game.
[[noreturn]] void becomeReader(int socket, pid_t game, std::uint64_t memoryBytes) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != game) _exit(0);
    for (int number = 1; number < NSIG; ++number)
        if (number != SIGKILL && number != SIGSTOP) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int quiet = open("/dev/null", O_RDWR);
    for (int stream = 0; stream <= 2; ++stream) dup2(quiet, stream);
    dup2(socket, 3);
    if (close_range(4, ~0u, 0) != 0)
        for (int fd = 4; fd < 1024; ++fd) close(fd);
    readerSocket = 3;
    readerMemoryBytes = memoryBytes;
    prepareReader();
    limitMemory(memoryBytes);
    std::set_new_handler(outOfMemory);
    readerLoop();
}

// ---------------------------------------------------------------- the game's side

struct Reader {
    pid_t pid = -1;
    int socket = -1;
    std::uint64_t memoryBytes = 0;  // the budget it was started with
    int filesRead = 0;              // files it has answered with a scene
};
Reader reader;

// Ends the reader (killing it when asked) and returns how it ended.
int stopReader(bool kill) {
    int status = 0;
    if (reader.socket >= 0) close(reader.socket);
    if (reader.pid > 0) {
        if (kill) ::kill(reader.pid, SIGKILL);
        while (waitpid(reader.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    reader = Reader{};
    return status;
}

bool startReader(std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("no socket pair: ") + std::strerror(errno);
        return false;
    }
    std::fflush(nullptr);  // nothing buffered is carried into the copy
    const pid_t game = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot fork: ") + std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (pid == 0) {
        close(ends[0]);
        becomeReader(ends[1], game, limits.memoryBytes);
    }
    close(ends[1]);
    reader.pid = pid;
    reader.socket = ends[0];
    reader.memoryBytes = limits.memoryBytes;
    return true;
}

// Reads exactly size bytes before the deadline; false on timeout, end or error.
bool receive(void* data, std::size_t size, std::chrono::steady_clock::time_point deadline, bool& timedOut) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd waiting{reader.socket, POLLIN, 0};
        const int ready = left > 0 ? poll(&waiting, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timedOut = true;
            return false;
        }
        const ssize_t n = ::read(reader.socket, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string signalText(int number) {
    const char* name = strsignal(number);
    return "signal " + std::to_string(number) + (name ? std::string(", ") + name : std::string());
}

enum class Attempt { Scene, Refused, Failed };

// One try with the current reader (started when there is none).
Attempt tryRead(const std::string& hostPath, std::string& payload, std::string& error, bool& readerUnavailable) {
    if (reader.pid > 0 && reader.memoryBytes != limits.memoryBytes) stopReader(true);
    if (reader.pid < 0 && !startReader(error)) {
        readerUnavailable = true;
        return Attempt::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.wallMilliseconds);
    bool timedOut = false, tooLarge = false;
    char kind = 0;
    std::uint64_t length = 0;
    bool answered = writeText(reader.socket, hostPath) &&
                    writeValue(reader.socket, static_cast<std::int32_t>(limits.cpuSeconds)) &&
                    receive(&kind, 1, deadline, timedOut) && receive(&length, sizeof length, deadline, timedOut);
    if (answered && length > maxSceneBytes) {
        tooLarge = true;
        answered = false;
    }
    if (answered) {
        payload.resize(static_cast<std::size_t>(length));
        answered = receive(&payload[0], payload.size(), deadline, timedOut);
    }
    if (answered && kind == sceneMark) {
        ++reader.filesRead;
        return Attempt::Scene;
    }
    if (answered && kind == reasonMark) {
        error = payload;
        stopReader(false);  // it exits after a refusal
        return Attempt::Refused;
    }
    const int status = stopReader(true);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", limits.wallMilliseconds / 1000.0);
    if (timedOut)
        error = std::string("the FBX reader took longer than ") + seconds + " s on it";
    else if (tooLarge)
        error = "the scene is larger than " + std::to_string(maxSceneBytes >> 20) + " MiB";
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

}  // namespace

ReaderLimits readerLimits() { return limits; }
void setReaderLimits(const ReaderLimits& newLimits) { limits = newLimits; }

bool readSceneIsolated(const std::string& hostPath, Scene& scene, std::string& error, bool& readerUnavailable) {
    scene.root = Node();
    readerUnavailable = false;
    std::string payload;
    const bool freshReader = reader.pid < 0 || reader.filesRead == 0;
    Attempt attempt = tryRead(hostPath, payload, error, readerUnavailable);
    if (attempt == Attempt::Failed && !freshReader && !readerUnavailable)
        attempt = tryRead(hostPath, payload, error, readerUnavailable);  // blame the file only in a fresh reader
    if (attempt != Attempt::Scene) return false;
    if (decodeScene(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(), scene, error)) return true;
    error = "damaged scene from the reader: " + error;
    stopReader(true);
    return false;
}

}  // namespace fbx
