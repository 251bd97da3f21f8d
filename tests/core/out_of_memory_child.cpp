// The game's entry as far as memory goes, for the out-of-memory tests: the
// handler installed first, a console line still buffered, then memory runs
// out the way the case named by the first argument says, with nothing that
// catches it on the way out but what the game's own code catches.
//   main | thread | threads | noexcept
//                                  a std::bad_alloc thrown on the entry's
//                                  thread, on another, on eight at once, or
//                                  out of a function that may not throw
//   file PATH                      PATH read whole by the game's file reader
//                                  with 64 MiB of address space to spare
//   picture PATH                   PATH loaded as a picture with 16 MiB to spare
//   other                          another exception on another thread
//   reader MODEL                   MODEL read through the model reader first
//   writing PATH                   PATH made and noted as a file half-way
//                                  written, as the cooking stream notes its
//                                  new file
// What follows "went on" only when the game went on.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/out_of_memory.h"
#include "models/models.h"
#include "platform/fbx/fbx_reading.h"
#include "platform/paths/paths.h"
#include "platform/process/signal_exit.h"
#include "platform/window/window.h"

namespace {

// Throws without the compiler seeing that it always does.
void (*volatile throwBadAlloc)() = [] { throw std::bad_alloc(); };

void mayNotThrow() noexcept { throwBadAlloc(); }

std::uint64_t addressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
    return 0;
}

// An address-space limit `spare` bytes above what the process has now.
void limitAddressSpace(std::uint64_t spare) {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = addressSpace() + spare;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(90);
}

}  // namespace

int main(int argc, char** argv) {
    endOnOutOfMemory();
    if (argc < 2) return 2;
    const std::string how = argv[1];
    const std::string path = argc > 2 ? argv[2] : "";
    noteMemoryStep("testing");
    std::printf("a console line still buffered\n");  // into a pipe: held by the C library
    if (how == "main") {
        throwBadAlloc();
    } else if (how == "thread") {
        std::thread([] { throwBadAlloc(); }).join();
    } else if (how == "threads") {
        // Eight at once, as near as they can be started together.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&go] {
                while (!go.load()) {
                }
                throwBadAlloc();
            });
        go = true;
        for (std::thread& thread : threads) thread.join();
    } else if (how == "noexcept") {
        mayNotThrow();
    } else if (how == "file") {
        limitAddressSpace(std::uint64_t{64} << 20);
        std::vector<unsigned char> bytes;
        readGameFile(path, std::uint64_t{4} << 30, bytes);
    } else if (how == "picture") {
        limitAddressSpace(std::uint64_t{16} << 20);
        glfw2::glfwLoadTexture2D(path.c_str(), 0);
    } else if (how == "other") {
        std::thread([] { throw std::runtime_error("not memory"); }).join();
    } else if (how == "reader") {
        fbx::setReaderProgram(QV_TEST_READER);
        Sphere record;
        loadDestModel = &record;
        loadModelFile(path);
        loadDestModel = nullptr;
        if (record.positions.size() != 9) return 3;
        throwBadAlloc();
    } else if (how == "writing") {
        std::ofstream(path) << "half a file";
        if (signal_exit::noteFileToRemove(path.c_str()) < 0) return 3;
        throwBadAlloc();
    } else {
        return 2;
    }
    std::printf("went on\n");
    return 0;
}
