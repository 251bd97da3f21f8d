// The end of a game that ran out of memory, and the cap on the C library's
// per-thread heaps.
//
// The end hooks std::terminate rather than operator new: a failed
// allocation still throws std::bad_alloc, so code that can do without the
// memory (a picture, a model's textures) catches it and goes on as before,
// and only one that nothing catches, which the C++ library would end with
// an abort and a line on stderr, is turned into the game's own line and
// status 1. Terminate runs before the stack unwinds and on whatever thread
// threw, so the handler allocates nothing and runs no exit handlers.
#include "core/out_of_memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "core/globals.h"
#include "core/states.h"
#include "platform/process/signal_exit.h"

namespace {

std::atomic<const char*> memoryStep{"starting up"};
std::terminate_handler previousTerminate = nullptr;

// A text that grows in a fixed buffer; what does not fit is cut.
struct LineBuffer {
    char* at;
    char* end;
    void add(const char* text) {
        while (*text != '\0' && at < end) *at++ = *text++;
    }
    void add(unsigned long long number) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0 && at < end) *at++ = digits[--count];
    }
};

// The limit's size in MiB, or false when there is none.
bool limitMiB(int resource, unsigned long long& mebibytes) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    mebibytes = static_cast<unsigned long long>(limit.rlim_cur) >> 20;
    return true;
}

void addStep(LineBuffer& line) {
    if (const char* step = memoryStep.load(std::memory_order_relaxed)) {
        line.add(step);
        return;
    }
    switch (gameState) {
        case StateIntro:
            line.add("in the intro");
            break;
        case StateEnterMenu:
        case StateMenu:
            line.add("in the menu");
            break;
        case StateLoadLevel:
            line.add("starting level ");
            line.add(static_cast<unsigned long long>(currentLevel > 0 ? currentLevel : 0));
            break;
        case StatePlay:
            line.add("playing level ");
            line.add(static_cast<unsigned long long>(currentLevel > 0 ? currentLevel : 0));
            break;
        default:
            line.add("running");
            break;
    }
}

[[noreturn]] void endOutOfMemory() {
    // One line however many threads run out at once: the first ends the
    // process, the others wait for that.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;) ::pause();
    // Lines the console still holds go first, then the game's own.
    std::fflush(stdout);
    char line[256];
    const unsigned long length = outOfMemoryLine(line, sizeof line);
    for (unsigned long done = 0; done < length;) {
        const ssize_t wrote = ::write(STDOUT_FILENO, line + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<unsigned long>(wrote);
    }
    // Exit handlers do not run: what the model reader started and a file
    // half-way written go now.
    signal_exit::undoNow();
    ::_exit(1);
}

[[noreturn]] void onTerminate() {
    if (std::current_exception() != nullptr) {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            endOutOfMemory();
        } catch (...) {
            // Not ours: the previous handler names it as before.
        }
    }
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

}  // namespace

unsigned long outOfMemoryLine(char* line, unsigned long size) {
    if (size < 2) return 0;
    LineBuffer text{line, line + size - 2};  // room for the newline and the zero
    text.add("Out of memory while ");
    addStep(text);
    unsigned long long addressMiB = 0;
    unsigned long long dataMiB = 0;
    const bool addressLimit = limitMiB(RLIMIT_AS, addressMiB);
    const bool dataLimit = limitMiB(RLIMIT_DATA, dataMiB);
    if (addressLimit) {
        text.add(" (address space limited to ");
        text.add(addressMiB);
        text.add(dataLimit ? " MiB, data to " : " MiB)");
    } else if (dataLimit) {
        text.add(" (data limited to ");
    }
    if (dataLimit) {
        text.add(dataMiB);
        text.add(" MiB)");
    }
    text.add(": the game ends.");
    *text.at++ = '\n';
    *text.at = '\0';
    return static_cast<unsigned long>(text.at - line);
}

void endOnOutOfMemory() {
    const std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate) previousTerminate = previous;
}

void noteMemoryStep(const char* what) { memoryStep.store(what, std::memory_order_relaxed); }

void capThreadHeaps() {
    if (std::getenv("MALLOC_ARENA_MAX") != nullptr) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.arena_max") != nullptr) return;
    ::mallopt(M_ARENA_MAX, threadHeaps);
}
