// The reader process's side of the guard around Assimp (the game's side is
// fbx_reader_process.cpp). The game starts the reader program
// (quorvane_fbx_reader) as a new program image, so the reader shares no
// memory, threads or lock state with the game. Once it is ready it greets
// the game over the socket on descriptor 3; then it takes one file name at a
// time, answers with a receipt before it touches the file, reads the file
// with Assimp under its limits, builds our scene and sends it back as bytes.
//
// The reader writes nothing on the console: the game starts it with its
// standard streams on /dev/null, so even an assertion message inside Assimp
// stays out of the game's log. The game prints the one line.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "platform/fbx/fbx_reader_protocol.h"
#include "platform/fbx/fbx_reading.h"

namespace fbx {

namespace {

using namespace protocol;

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

std::uint64_t readerMemoryBytes = 0;
ReaderFileHook fileHook = nullptr;

void answer(char kind, const std::string& payload) {
    if (!writeValue(readerDescriptor, kind) || !writeText(readerDescriptor, payload)) _exit(0);
}

// Assimp drops an object whose allocation fails and reads on, so a file
// that needs more memory than allowed could still give a (partial) scene
// without a word. The first failed allocation ends the read instead. The
// game tells this answer from a refusal: a reader that has read other files
// may have run out because of them.
void outOfMemory() {
    char reason[128];
    std::snprintf(reason, sizeof reason, "reading it needs more than %llu MiB",
                  static_cast<unsigned long long>(readerMemoryBytes >> 20));
    answer(outOfMemoryMark, reason);
    _exit(0);
}

[[noreturn]] void readerLoop() {
    for (;;) {
        std::string path;
        std::int32_t cpuSeconds = 0;
        std::uint64_t length = 0;
        if (!readValue(readerDescriptor, length) || length > maxPathBytes) _exit(0);  // the game has gone
        path.resize(static_cast<std::size_t>(length));
        if (!readAll(readerDescriptor, &path[0], path.size()) || !readValue(readerDescriptor, cpuSeconds)) _exit(0);
        if (!writeValue(readerDescriptor, receiptMark)) _exit(0);
        limitCpu(cpuSeconds);
        if (fileHook) fileHook(path);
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

}  // namespace

void setReaderFileHook(ReaderFileHook hook) { fileHook = hook; }

int runReader(int argc, char** argv) {
    // Started by the game: the game's process id and the memory budget.
    if (argc != 3) return 2;
    const long game = std::strtol(argv[1], nullptr, 10);
    const unsigned long long memoryBytes = std::strtoull(argv[2], nullptr, 10);
    // An end together with the game, and none at all for a reader whose game
    // has already gone.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (game <= 0 || getppid() != static_cast<pid_t>(game)) _exit(0);
    // Only the game's socket besides the quiet standard streams.
    if (close_range(readerDescriptor + 1, ~0u, 0) != 0)
        for (int fd = readerDescriptor + 1; fd < 1024; ++fd) close(fd);
    // No ignored or blocked signal from whoever started it: SIGXCPU must end
    // a reader past its CPU time.
    for (int number = 1; number < NSIG; ++number)
        if (number != SIGKILL && number != SIGSTOP) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    readerMemoryBytes = memoryBytes;
    prepareReader();  // before the memory budget is measured from what the reader holds
    limitMemory(memoryBytes);
    std::set_new_handler(outOfMemory);
    if (!writeAll(readerDescriptor, greeting, sizeof greeting)) _exit(0);
    readerLoop();
}

}  // namespace fbx
