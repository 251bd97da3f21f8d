// Game file names to host paths (paths.h): backslashes become slashes when
// a file is opened; reading takes regular files only.
#include "platform/paths/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Kept per thread, so an open on one thread cannot change the message another thread is about to
// print. gameFileFailure and gameFileMissing read these two values.
thread_local std::string lastFailure;
thread_local bool lastMissing = false;

// Every failing path calls this before it returns, so the text and the missing flag always
// describe the same failure. Missing is true only when the caller passes it, which is for ENOENT.
void fail(const std::string& why, bool missing = false) {
    lastFailure = why;
    lastMissing = missing;
}

// Read-only means the mode starts with 'r' and has no '+'. So "r" and "rb" qualify, while "r+",
// "w" and a null mode do not.
bool readsOnly(const char* mode) { return mode && mode[0] == 'r' && !std::strchr(mode, '+'); }

// Opens for reading without blocking (a pipe with no writer would wait for
// ever), then keeps the descriptor only when it names a regular file.
int openRegularFile(const std::string& hostName, struct stat& info) {
    int fd = ::open(hostName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once because fail builds strings. It is restored before returning, so
        // a caller that checks errno still sees the open error.
        const int error = errno;
        if (error == ENOENT)
            fail("no such file", true);
        else
            fail(std::strerror(error));
        errno = error;
        return -1;
    }
    // The check uses fstat on the open descriptor, so it applies to the very file that was opened.
    // A folder, pipe or device is closed and reported as EINVAL.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fail("not a regular file");
        errno = EINVAL;
        return -1;
    }
    // Blocking mode is restored for the stdio stream or read loop that follows. If F_GETFL fails,
    // the descriptor stays non-blocking, which has no effect on a regular file.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::string hostPath(const std::string& gamePath) {
    std::string path = gamePath;
    // Only the separator changes: "Common\\button.fbx" becomes "Common/button.fbx", with case and
    // everything else kept.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::FILE* openGameFile(const std::string& gamePath, const char* mode) {
    // Write and update modes go straight to fopen, with no regular-file check; only their failure
    // is recorded.
    if (!readsOnly(mode)) {
        std::FILE* file = std::fopen(hostPath(gamePath).c_str(), mode);
        if (!file) {
            const int error = errno;
            fail(std::strerror(error), error == ENOENT);
            errno = error;
        }
        return file;
    }
    struct stat info {};
    int fd = openRegularFile(hostPath(gamePath), info);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    // fdopen owns the descriptor only on success. On failure it is closed here, so it is not left
    // open.
    if (!file) {
        const int error = errno;
        fail(std::strerror(error));
        ::close(fd);
        errno = error;
    }
    return file;
}

std::string gameFileFailure() { return lastFailure; }

bool gameFileMissing() { return lastMissing; }

bool readGameFile(const std::string& gamePath, std::size_t maxBytes, std::vector<unsigned char>& bytes) {
    bytes.clear();
    struct stat info {};
    int fd = openRegularFile(hostPath(gamePath), info);
    if (fd < 0) return false;
    // The size comes from fstat before any allocation. With maxBytes 65536, a 70000-byte file is
    // refused as "larger than 65536 bytes" and nothing is resized.
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        fail("larger than " + std::to_string(maxBytes) + " bytes");
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // read may return fewer bytes than asked, so this loops until the fstat size is filled. EINTR
    // retries; an error or an early end of file stops the loop.
    while (done < bytes.size()) {
        ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // A file that shrank after fstat, or a read error, ends as "short read" with bytes emptied,
    // never as a partial buffer.
    if (done != bytes.size()) {
        bytes.clear();
        fail("short read");
        return false;
    }
    return true;
}
