// Private to the FBX layer: what the game and its reader process say to each
// other over their socket. Once it is ready to read, the reader greets: the
// fixed bytes of `greeting`, which name the program and this protocol's
// version. The game sends a file: the path's length (64-bit) and the path,
// then the CPU seconds the reader may spend on it (32-bit). The reader
// answers with `receiptMark` as soon as it holds the whole request, before it
// touches the file, then with a kind byte, the payload's length (64-bit) and
// the payload: the encoded scene, or the reason it did not read the file.
// The greeting and the receipt tell a program that does not work from a file
// that breaks a reader: only after the receipt can the file be to blame.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fbx {
namespace protocol {

// Sent once, unasked, by a reader that is ready (no terminating zero).
constexpr char greeting[] = {'Q', 'V', 'F', 'B', 'X', 'R', 'D', '1'};
constexpr char receiptMark = 'T';      // the request is taken; the answer follows
constexpr char sceneMark = 'S';        // the scene follows
constexpr char reasonMark = 'R';       // the file was refused; the reason follows
constexpr char outOfMemoryMark = 'M';  // the reader ran out of its memory budget; the reason follows

// The longest path the game sends.
constexpr std::uint64_t maxPathBytes = 1u << 16;

// The reader's end of the socket in the reader process.
constexpr int readerDescriptor = 3;

// Every channel is a socket, so a peer that has gone is an error, never SIGPIPE.
inline bool writeAll(int fd, const void* data, std::size_t size) {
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

inline bool readAll(int fd, void* data, std::size_t size) {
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

inline bool writeText(int fd, const std::string& text) {
    return writeValue(fd, static_cast<std::uint64_t>(text.size())) && writeAll(fd, text.data(), text.size());
}

}  // namespace protocol
}  // namespace fbx
