// Private to the FBX layer, its tests and its fuzz targets: how a file is
// read. Assimp runs only in a reader process (the program quorvane_fbx_reader,
// started at the first read, and again after a reader has refused or failed
// a file), under memory, CPU-time, wall-time and stack limits; the game
// process receives the finished scene as bytes and checks them before it
// builds anything. Whatever Assimp does with a hostile file (recurse for
// ever, read through a null pointer, abort on an assertion, ask for
// gigabytes), the game gets a one-line reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fbx/fbx.h"

namespace fbx {

// Node levels below the root that a scene may have. The game's models have
// one; a deep character rig has under a hundred. Every walk over the node
// tree recurses once per level, so this bounds their stack use.
constexpr int maxNodeDepth = 1000;
// Polygon corners and control points a scene may hold in all, blend-shape
// points included. The game's largest model has about 4,000 corners; a
// million corners cost the loader about 250 MB.
constexpr std::size_t maxSceneCorners = 1000000;
constexpr std::size_t maxScenePoints = 1000000;
// Largest scene the reader process may hand back, in bytes.
constexpr std::size_t maxSceneBytes = 64u << 20;

// How long a new reader may take to greet, and any reader to take a file.
// A reader greets 30 to 75 ms after its start here, 150 ms at worst on a
// machine loaded three times over; a sanitized one 80 to 200 ms, 1.3 s
// loaded.
#if defined(__SANITIZE_ADDRESS__)
constexpr int greetingDeadlineMilliseconds = 10000;
#else
constexpr int greetingDeadlineMilliseconds = 2000;
#endif

// What one reader process may use.
struct ReaderLimits {
    std::size_t memoryBytes = 256u << 20;  // heap and mappings beyond what the process starts with
    int cpuSeconds = 10;                   // CPU time
    int wallMilliseconds = 30000;          // wall time for one file in all, a retry in a fresh reader included
    int noticeMilliseconds = 5000;         // after this long the game says on the console why it waits
    int greetingMilliseconds = greetingDeadlineMilliseconds;  // a new reader's greeting; the receipt of each file
};

// The limits of the next reads (tests shrink them to see each one work).
ReaderLimits readerLimits();
void setReaderLimits(const ReaderLimits& limits);

// False: read in the calling process, without the guard (fuzzing our own
// code behind Assimp, or a system where no reader process can be started).
void setIsolatedReading(bool isolated);

// The reader program: quorvane_fbx_reader in the folder of the running
// executable, else the one the build made (for tests and tools built in
// other folders of the build tree). Tests may name another program that
// speaks the same protocol (an empty path: the usual one again).
std::string readerProgram();
void setReaderProgram(const std::string& path);

// Ends the reader process, when one runs, with everything it started (its
// process group); the next read starts a new one. Runs by itself when the
// game exits.
void stopReaderProcess();
// For tests: called in the game with a new reader's process id right after
// its start, before the game notes its group (a signal sent there must still
// stop the group).
using ReaderStartHook = void (*)(int readerPid);
void setReaderStartHook(ReaderStartHook hook);

// The reader process's main: serves files on descriptor 3 until the game
// goes. Its arguments are the game's process id and the memory budget in
// bytes. Never returns once it serves.
int runReader(int argc, char** argv);
// For test readers made from runReader: called with each file's path just
// before the reader reads it, inside the reader's limits.
using ReaderFileHook = void (*)(const std::string& hostPath);
void setReaderFileHook(ReaderFileHook hook);

// Reads a file with Assimp in the calling process. Refuses trees deeper
// than maxNodeDepth and scenes over the size limits.
bool readSceneInProcess(const std::string& hostPath, Scene& scene, std::string& error);
// Readies Assimp's FBX reader (the reader does it before it measures what it
// holds against its memory budget).
void prepareReader();

// The scene as bytes and back. decodeScene checks everything it reads (sizes
// against the bytes left, polygon lists, node links, depth, the size limits)
// and leaves scene empty when it refuses.
std::string encodeScene(const Scene& scene);
bool decodeScene(const std::uint8_t* bytes, std::size_t size, Scene& scene, std::string& error);

// Reads a file in a reader process; false with a reason when the reader
// refused the file, failed on it, took longer than the wall limit or could
// not be started (then readerUnavailable is set).
bool readSceneIsolated(const std::string& hostPath, Scene& scene, std::string& error, bool& readerUnavailable);

// The reason as one printable line: control characters become blanks, and
// a very long text is cut.
std::string oneLine(const std::string& text);

}  // namespace fbx
