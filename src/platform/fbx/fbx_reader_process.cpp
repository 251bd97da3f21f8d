// The guard around Assimp. At the first read the game forks a small helper
// (at start-up the game is still small and has no other threads). For every
// file the helper forks a reader, which sets its limits, reads the file with
// Assimp, builds our scene and writes it back as bytes; the helper waits for
// it, with a wall-time deadline and a size cap, and tells the game what
// happened. The helper never runs Assimp itself, so a reader's death costs
// nothing but that file; forking the small helper instead of the game keeps
// the per-file cost at a fraction of a millisecond of kernel work, whatever
// the game's size.
//
// Helper and readers write nothing on the console: their standard streams
// go to /dev/null, so even an assertion message inside Assimp stays out of
// the game's log. The game prints the one line.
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

#include "platform/fbx/fbx_reading.h"

namespace fbx {

namespace {

ReaderLimits limits;

// What the helper tells the game about one file.
enum class Outcome : std::int32_t {
    Scene,     // payload: the encoded scene
    Refused,   // payload: the reader's reason
    Signal,    // detail: the signal that ended the reader
    Exit,      // detail: the reader's non-zero exit code
    TimedOut,  // the wall-time deadline passed
    TooLarge,  // the reader wrote more than maxSceneBytes
};

struct Request {
    std::string path;
    std::uint64_t memoryBytes = 0;
    std::int32_t cpuSeconds = 0;
    std::int32_t wallMilliseconds = 0;
};

struct Reply {
    Outcome outcome = Outcome::Exit;
    std::int32_t detail = 0;
    std::string payload;
};

// Reader to helper: one kind byte, then the payload, then the end of the stream.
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

bool readText(int fd, std::string& text, std::size_t longest) {
    std::uint64_t size = 0;
    if (!readValue(fd, size) || size > longest) return false;
    text.resize(static_cast<std::size_t>(size));
    return readAll(fd, &text[0], text.size());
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

void applyLimits(const Request& request) {
    if (const std::uint64_t data = dataKilobytes()) {
        const rlim_t budget = static_cast<rlim_t>(data * 1024 + request.memoryBytes);
        setLimit(RLIMIT_DATA, budget, budget);
    }
    const rlim_t cpu = static_cast<rlim_t>(request.cpuSeconds > 0 ? request.cpuSeconds : 1);
    setLimit(RLIMIT_CPU, cpu, cpu + 1);  // SIGXCPU at the soft limit, SIGKILL a second later
    // A runaway recursion ends at 8 MiB of stack instead of eating memory.
    rlimit stack{};
    constexpr rlim_t stackBytes = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur > stackBytes))
        setLimit(RLIMIT_STACK, stackBytes, stackBytes);
}

int readerOutput = -1;
std::uint64_t readerMemoryBytes = 0;

// Assimp drops an object whose allocation fails and reads on, so a file
// that needs more memory than allowed could still give a (partial) scene
// without a word. The first failed allocation ends the reader instead.
void outOfMemory() {
    char reason[128];
    const int length = std::snprintf(reason, sizeof reason, "%creading it needs more than %llu MiB", reasonMark,
                                     static_cast<unsigned long long>(readerMemoryBytes >> 20));
    if (length > 0) writeAll(readerOutput, reason, static_cast<std::size_t>(length));
    _exit(0);
}

[[noreturn]] void readerMain(int output, const Request& request) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    applyLimits(request);
    readerOutput = output;
    readerMemoryBytes = request.memoryBytes;
    std::set_new_handler(outOfMemory);
    std::string out;
    try {
        Scene scene;
        std::string error;
        if (readSceneInProcess(request.path, scene, error)) {
            out = std::string(1, sceneMark) + encodeScene(scene);
            if (out.size() > maxSceneBytes + 1)
                out = std::string(1, reasonMark) + "the scene is larger than " + std::to_string(maxSceneBytes >> 20) +
                      " MiB";
        } else {
            out = std::string(1, reasonMark) + error;
        }
    } catch (const std::bad_alloc&) {
        outOfMemory();  // an allocation too large for operator new to try
    }
    writeAll(output, out.data(), out.size());
    _exit(0);
}

// ---------------------------------------------------------------- the helper

Reply readInReader(const Request& request) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {Outcome::Exit, 127, {}};
    const pid_t reader = fork();
    if (reader < 0) {
        close(ends[0]);
        close(ends[1]);
        return {Outcome::Exit, 127, {}};
    }
    if (reader == 0) {
        close(ends[0]);
        readerMain(ends[1], request);
    }
    close(ends[1]);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(request.wallMilliseconds);
    std::string received;
    bool timedOut = false, tooLarge = false;
    char chunk[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd waiting{ends[0], POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = read(ends[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received.append(chunk, static_cast<std::size_t>(n));
        if (received.size() > maxSceneBytes + 1) {
            tooLarge = true;
            break;
        }
    }
    close(ends[0]);
    if (timedOut || tooLarge) kill(reader, SIGKILL);
    int status = 0;
    while (waitpid(reader, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return {Outcome::TimedOut, 0, {}};
    if (tooLarge) return {Outcome::TooLarge, 0, {}};
    if (WIFSIGNALED(status)) return {Outcome::Signal, WTERMSIG(status), {}};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.empty())
        return {Outcome::Exit, WIFEXITED(status) ? WEXITSTATUS(status) : 0, {}};
    const Outcome outcome = received[0] == sceneMark ? Outcome::Scene : Outcome::Refused;
    return {outcome, 0, received.substr(1)};
}

[[noreturn]] void helperMain(int socket) {
    for (;;) {
        Request request;
        if (!readText(socket, request.path, 1u << 16) || !readValue(socket, request.memoryBytes) ||
            !readValue(socket, request.cpuSeconds) || !readValue(socket, request.wallMilliseconds))
            _exit(0);  // the game has gone
        const Reply reply = readInReader(request);
        if (!writeValue(socket, reply.outcome) || !writeValue(socket, reply.detail) || !writeText(socket, reply.payload))
            _exit(0);
    }
}

// Quiet streams, no inherited descriptors but the game's socket (as 3), no
// inherited signal handlers (a test harness's crash handler must not run in
// a reader), and an end together with the game.
void becomeHelper(int socket, pid_t game) {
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
    prepareReader();
}

// ---------------------------------------------------------------- the game's side

struct Helper {
    pid_t pid = -1;
    int socket = -1;
};
Helper helper;

void stopHelper() {
    if (helper.socket >= 0) close(helper.socket);
    if (helper.pid > 0) {
        kill(helper.pid, SIGKILL);
        while (waitpid(helper.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    helper = Helper{};
}

bool startHelper(std::string& error) {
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
        becomeHelper(ends[1], game);
        helperMain(3);
    }
    close(ends[1]);
    helper.pid = pid;
    helper.socket = ends[0];
    return true;
}

bool ask(const Request& request, Reply& reply) {
    const int s = helper.socket;
    if (!writeText(s, request.path) || !writeValue(s, request.memoryBytes) || !writeValue(s, request.cpuSeconds) ||
        !writeValue(s, request.wallMilliseconds))
        return false;
    return readValue(s, reply.outcome) && readValue(s, reply.detail) && readText(s, reply.payload, maxSceneBytes + 1);
}

std::string signalText(int number) {
    const char* name = strsignal(number);
    return "signal " + std::to_string(number) + (name ? std::string(", ") + name : std::string());
}

}  // namespace

ReaderLimits readerLimits() { return limits; }
void setReaderLimits(const ReaderLimits& newLimits) { limits = newLimits; }

bool readSceneIsolated(const std::string& hostPath, Scene& scene, std::string& error, bool& readerUnavailable) {
    scene.root = Node();
    readerUnavailable = false;
    Request request;
    request.path = hostPath;
    request.memoryBytes = limits.memoryBytes;
    request.cpuSeconds = limits.cpuSeconds;
    request.wallMilliseconds = limits.wallMilliseconds;

    Reply reply;
    bool answered = false;
    // A helper that has gone away since the last file is started again, once.
    for (int attempt = 0; attempt < 2 && !answered; ++attempt) {
        if (helper.pid < 0 && !startHelper(error)) {
            readerUnavailable = true;
            return false;
        }
        answered = ask(request, reply);
        if (!answered) stopHelper();
    }
    if (!answered) {
        error = "the model reader process does not answer";
        return false;
    }

    switch (reply.outcome) {
    case Outcome::Scene:
        if (decodeScene(reinterpret_cast<const std::uint8_t*>(reply.payload.data()), reply.payload.size(), scene,
                        error))
            return true;
        error = "damaged scene from the reader: " + error;
        return false;
    case Outcome::Refused: error = reply.payload; return false;
    case Outcome::Signal:
        error = reply.detail == SIGXCPU
                    ? "the FBX reader used more than " + std::to_string(request.cpuSeconds) + " s of CPU time on it"
                    : "the FBX reader crashed on it (" + signalText(reply.detail) + ")";
        return false;
    case Outcome::Exit:
        error = "the FBX reader failed on it (exit code " + std::to_string(reply.detail) + ")";
        return false;
    case Outcome::TimedOut: {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", request.wallMilliseconds / 1000.0);
        error = std::string("the FBX reader took longer than ") + seconds + " s on it";
        return false;
    }
    case Outcome::TooLarge:
        error = "the scene is larger than " + std::to_string(maxSceneBytes >> 20) + " MiB";
        return false;
    }
    error = "unknown answer from the model reader";
    return false;
}

}  // namespace fbx
