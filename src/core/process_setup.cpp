// The process as the game needs it before start-up: standard descriptors,
// signals, a console that drops what it cannot write.
#include "core/process_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>
#include <streambuf>

namespace {

// Makes sure descriptor `number` is open; /dev/null where it was closed, else
// the root folder, on which every read and write fails but which holds the
// number all the same.
bool holdDescriptor(int number) {
    if (::fcntl(number, F_GETFD) != -1 || errno != EBADF) return true;
    int opened = ::open("/dev/null", number == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = ::open("/", O_RDONLY | O_DIRECTORY);
    if (opened < 0) return false;
    // The lowest free number comes first, and lower ones are open by now;
    // moved all the same should anything else have taken it meanwhile.
    if (opened != number) {
        const bool moved = ::dup2(opened, number) == number;
        ::close(opened);
        return moved;
    }
    return true;
}

// The console stream's buffer: every character goes straight to stdout (so
// std::cout and printf keep their order), and a write that fails is dropped.
// The standard one reports the failure, after which std::cout writes nothing
// ever again, even once the pipe or disk would take it.
class DroppingConsoleBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (std::fputc(traits_type::to_char_type(c), stdout) == EOF) std::clearerr(stdout);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (count > 0 &&
            std::fwrite(text, 1, static_cast<std::size_t>(count), stdout) != static_cast<std::size_t>(count))
            std::clearerr(stdout);
        return count;
    }
    int sync() override {
        if (std::fflush(stdout) != 0) std::clearerr(stdout);
        return 0;
    }
};

}  // namespace

bool openStandardDescriptors() {
    bool held = true;
    for (int number : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) held = holdDescriptor(number) && held;
    return held;
}

void ignoreOutputSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void takeSignalsAsTheGameNeeds() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGCHLD, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void dropUnwritableConsoleLines() {
    // Never destroyed: the C++ library flushes std::cout after every
    // destructor of the program's has run, and later exit handlers may
    // still write; a buffer destroyed by then would be written through.
    alignas(DroppingConsoleBuffer) static unsigned char storage[sizeof(DroppingConsoleBuffer)];
    static DroppingConsoleBuffer* const buffer = new (storage) DroppingConsoleBuffer;
    std::cout.flush();
    std::cout.rdbuf(buffer);
    std::cout.clear();
}

bool prepareProcess() {
    const bool held = openStandardDescriptors();
    ignoreOutputSignals();
    takeSignalsAsTheGameNeeds();
    dropUnwritableConsoleLines();
    return held;
}
