// What the fuzz targets share: a scratch file for readers that take a path,
// the console output of one input, and a check that ends the run loudly.
// Each target defines LLVMFuzzerTestOneInput; libFuzzer drives it when the
// tree is built with clang and QV_FUZZ, standalone_driver.cpp otherwise.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// A file of this process under the temporary folder, rewritten per input.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& name) {
        const char* folder = std::getenv("TMPDIR");
        path_ =
            std::string(folder && *folder ? folder : "/tmp") + "/qv-fuzz-" + std::to_string(::getpid()) + "-" + name;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    void write(const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file) std::abort();
        if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
        std::fclose(file);
    }

private:
    std::string path_;
};

// Everything written on standard output between construction and text().
class CapturedStdout {
public:
    CapturedStdout() {
        std::fflush(stdout);
        if (sink() < 0) std::abort();
        ::ftruncate(sink(), 0);
        ::lseek(sink(), 0, SEEK_SET);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(sink(), STDOUT_FILENO);
    }
    ~CapturedStdout() { restore(); }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    std::string text() {
        restore();
        std::string out;
        const off_t size = ::lseek(sink(), 0, SEEK_END);
        if (size > 0) {
            out.resize(static_cast<std::size_t>(size));
            if (::pread(sink(), &out[0], out.size(), 0) != size) std::abort();
        }
        return out;
    }

private:
    static int sink() {
        static const int fd = ::memfd_create("qv-fuzz-stdout", 0);
        return fd;
    }
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
};

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A broken promise of the code under test: reported like a crash.
inline void require(bool holds, const char* promise, const std::string& detail = std::string()) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", promise, detail.c_str());
    std::abort();
}

inline bool printable(const std::string& line) {
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace fuzz
