// The cooking stream (UserStream over a file) and the level's static
// triangle-mesh actor, cooked into "cooked.bin" and read back at every start.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "levels/default_map.h"
#include "physics/physics_world.h"
#include "platform/paths/paths.h"
#include "platform/process/signal_exit.h"

namespace {

// Opening for writing: truncating the named file in place would let a reader
// (another game in the same run-time tree) see it half written, and would
// write through a hard link into whatever tree the file is linked from. So
// a writing stream fills a new file beside it, which close() renames over it.
bool writesAfresh(const char* mode) { return mode[0] == 'w' && !std::strchr(mode, '+'); }

// Whether `name` is "<prefix><process>-<n>.part" (decimal numbers), and the process's number.
bool isPartFileName(const char* name, const std::string& prefix, pid_t& process) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
    const char* at = name + prefix.size();
    long long number = 0;
    const char* digits = at;
    for (; *at >= '0' && *at <= '9' && number <= INT_MAX; ++at) number = number * 10 + (*at - '0');
    if (at == digits || *at != '-' || number <= 0 || number > INT_MAX) return false;
    const char* serial = ++at;
    while (*at >= '0' && *at <= '9') ++at;
    if (at == serial || std::strcmp(at, ".part") != 0) return false;
    process = static_cast<pid_t>(number);
    return true;
}

// New files of `target` that a game ended without its exit left behind (one
// killed outright, or crashed): those of a process that is gone. Another
// running game's new file stays (a process of another user counts as
// running), and so does this process's own.
void removeLeftNewFiles(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries)) {
        pid_t process = 0;
        if (!isPartFileName(entry->d_name, prefix, process)) continue;
        if (::kill(process, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
    ::closedir(entries);
}

// A new file beside `target` (same folder, so that the rename is atomic),
// created with the usual permissions and noted for the game's signal exit
// (`note`) before it exists; null with errno set on failure, and no note.
std::FILE* createBeside(const std::string& target, std::string& created, int& note) {
    static std::atomic<unsigned> serial{0};
    // The note goes with a failure; errno stays the failure's.
    const auto forget = [&note] {
        const int error = errno;
        signal_exit::forgetFileToRemove(note);
        note = -1;
        errno = error;
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = target + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".part";
        note = signal_exit::noteFileToRemove(created.c_str());
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (std::FILE* file = ::fdopen(fd, "wb")) return file;
            const int error = errno;
            ::close(fd);
            ::unlink(created.c_str());
            errno = error;
            forget();
            return nullptr;
        }
        forget();
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

UserStream::UserStream(const char* fileName, const char* mode) : name_(fileName ? fileName : "") {
    if (!fileName || !mode) return;
    if (!writesAfresh(mode)) {
        file = openGameFile(fileName, mode);
        return;
    }
    const std::string target = hostPath(name_);
    removeLeftNewFiles(target);
    file = createBeside(target, partName_, partNote_);
    if (!file) closeFailure_ = std::strerror(errno);
}

UserStream::~UserStream() { close(); }

bool UserStream::close() {
    if (!file) return false;
    if (partName_.empty()) {
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        return closed && !failed();
    }
    // A writing stream: the new file takes the name only when it is whole.
    errno = 0;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flushError = errno ? errno : EIO;
    struct stat info {};
    if (flushed && ::fstat(::fileno(file), &info) == 0) writtenFile_ = {info.st_dev, info.st_ino};
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    file = nullptr;
    const std::string part = std::move(partName_);
    partName_.clear();
    // The signal exit removes the new file until it is gone or has its name.
    struct Forget {
        int& note;
        ~Forget() {
            signal_exit::forgetFileToRemove(note);
            note = -1;
        }
    } forget{partNote_};
    if (failed() || !flushed || !closed) {
        if (!failed())
            closeFailure_ = std::strerror(flushed ? closeError : flushError);
        else if (quiet_)
            closeFailure_ =
                failureCause_.empty() ? std::string("transfer failed (") + failedCheck_ + ")" : failureCause_;
        ::unlink(part.c_str());
        writtenFile_ = {};
        return false;
    }
    if (::rename(part.c_str(), hostPath(name_).c_str()) != 0) {
        closeFailure_ = std::strerror(errno);
        ::unlink(part.c_str());
        writtenFile_ = {};
        return false;
    }
    return true;
}

bool UserStream::readsFileWrittenBy(const UserStream& writer) const {
    struct stat info {};
    if (!file || writer.writtenFile_.inode == 0 || ::fstat(::fileno(file), &info) != 0) return false;
    return info.st_dev == writer.writtenFile_.device && info.st_ino == writer.writtenFile_.inode;
}

void UserStream::fail(const char* check, int error) const {
    if (failedCheck_) return;  // one line per stream
    failedCheck_ = check;
    if (error != 0) failureCause_ = std::strerror(error);
    if (quiet_) return;
    if (failureCause_.empty())
        std::printf("Stream %s: transfer failed (%s)\n", name_.c_str(), check);
    else
        std::printf("Stream %s: transfer failed (%s): %s\n", name_.c_str(), check, failureCause_.c_str());
}

namespace {
// After a short transfer: the system's reason, when the stream saw an error
// (not merely the end of the file).
int transferError(std::FILE* file, int error) { return std::ferror(file) ? (error != 0 ? error : EIO) : 0; }
}  // namespace

bool UserStream::read(void* buffer, std::size_t size, const char* check) const {
    if (failed() || !file) {
        fail(check);
        return false;
    }
    errno = 0;
    if (std::fread(buffer, size, 1, file) != 1) {
        fail(check, transferError(file, errno));
        return false;
    }
    return true;
}

bool UserStream::write(const void* buffer, std::size_t size, const char* check) {
    if (failed() || !file) {
        fail(check);
        return false;
    }
    errno = 0;
    if (std::fwrite(buffer, size, 1, file) != 1) {
        fail(check, transferError(file, errno));
        return false;
    }
    return true;
}

std::uint8_t UserStream::readU8() const {
    std::uint8_t value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
std::uint16_t UserStream::readU16() const {
    std::uint16_t value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
std::uint32_t UserStream::readU32() const {
    std::uint32_t value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
float UserStream::readF32() const {
    float value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
double UserStream::readF64() const {
    double value = 0;
    if (!read(&value, sizeof value, "r")) return 0;
    return value;
}
void UserStream::readBlock(void* buffer, std::uint32_t size) const {
    // An empty block is simply done.
    if (size == 0) return;
    if (!buffer) {
        fail("w");
        return;
    }
    if (!read(buffer, size, "w")) std::fill_n(static_cast<unsigned char*>(buffer), size, 0);
}
NxStream& UserStream::writeU8(std::uint8_t value) {
    write(&value, sizeof value, "w");
    return *this;
}
NxStream& UserStream::writeU16(std::uint16_t value) {
    write(&value, sizeof value, "ww");
    return *this;
}
NxStream& UserStream::writeU32(std::uint32_t value) {
    write(&value, sizeof value, "w");
    return *this;
}
NxStream& UserStream::writeF32(float value) {
    write(&value, sizeof value, "w");
    return *this;
}
NxStream& UserStream::writeF64(double value) {
    write(&value, sizeof value, "w");
    return *this;
}
NxStream& UserStream::writeBlock(const void* buffer, std::uint32_t size) {
    if (size == 0) return *this;
    if (!buffer) {
        fail("w");
        return *this;
    }
    write(buffer, size, "w");
    return *this;
}

namespace {
// The engine's cooking library, obtained once and kept for the whole run.
NxCookingInterface* cookingInterface = nullptr;

// Cooks the mesh into the file and reads it back; null when either transfer
// fails (the caller then builds the mesh from memory, `why` says why in a
// few words unless the read-back's stream line already did: writing says
// nothing itself, so that a start costs one line) or when the engine refuses
// the mesh itself (getMeshRefusal).
NxTriangleMesh* cookThroughFile(const NxTriangleMeshDesc& meshDesc, std::string& why) {
    UserStream out(cookedMeshFile, "wb");
    // One line for the whole start, below, naming the cause.
    out.leaveFailureLinesToOwner();
    if (!out.isOpen()) {
        why = out.closeFailure();
        return nullptr;
    }
    cookingInterface->cookTriangleMesh(meshDesc, out);
    // Closed here, not at the end of the scope: a full disk or a name that
    // cannot be replaced (a folder) shows now.
    if (!out.close()) {
        why = out.closeFailure();
        return nullptr;
    }
    UserStream in(cookedMeshFile, "rb");
    if (!in.isOpen()) {
        why = gameFileFailure();
        return nullptr;
    }
    // Another game in the same run-time tree may have put its own file in
    // place since: read only the one written here.
    if (!in.readsFileWrittenBy(out)) {
        why = "replaced by another writer";
        return nullptr;
    }
    return physicsSdk->createTriangleMesh(in);
}

// The level's collision-mesh file, for console lines.
const char* levelMeshFileName() {
    const char* name = currentMap ? currentMap->getLevelGeometryFile() : nullptr;
    return name ? name : "(no level)";
}
}  // namespace

NxActor* createLevelMeshActor() {
    if (!physicsSdk || !physicsScene) return nullptr;
    if (!cookingInterface) cookingInterface = NxGetCookingLib(NxSdkVersion);
    if (!cookingInterface) {
        std::printf("No cooking library: the level has no collision mesh\n");
        return nullptr;
    }
    cookingInterface->initCooking();

    // Every three consecutive indices form a triangle; up to two trailing
    // points take part in none.
    const LevelGeometry& geometry = levelGeometry;
    const int vertexCount = geometry.vertexCount;
    const bool consistent = vertexCount >= 0 && geometry.vertices.size() >= static_cast<std::size_t>(vertexCount) * 3 &&
                            geometry.indices.size() >= static_cast<std::size_t>(vertexCount);
    if (!consistent || vertexCount / 3 == 0) {
        std::printf("The level's collision mesh is empty: no level collision actor\n");
        return nullptr;
    }
    // The engine refuses a mesh with a coordinate that is not a finite
    // number: say so once, here, before "cooked.bin" is written or read.
    const auto end = geometry.vertices.begin() + std::ptrdiff_t(vertexCount) * 3;
    const auto bad = std::find_if(geometry.vertices.begin(), end, [](float v) { return !std::isfinite(v); });
    if (bad != end) {
        const int vertex = int((bad - geometry.vertices.begin()) / 3);
        std::printf("The level's collision mesh is damaged (vertex %d is not finite): no level collision actor\n",
                    vertex);
        return nullptr;
    }
    NxTriangleMeshDesc meshDesc;
    meshDesc.numVertices = static_cast<unsigned>(vertexCount);
    meshDesc.numTriangles = static_cast<unsigned>(vertexCount / 3);
    meshDesc.pointStrideBytes = 3 * sizeof(float);
    meshDesc.triangleStrideBytes = 3 * sizeof(std::int32_t);
    meshDesc.points = geometry.vertices.data();
    meshDesc.triangles = geometry.indices.data();
    meshDesc.flags = 0;

    std::string why;
    NxTriangleMesh* mesh = cookThroughFile(meshDesc, why);
    // A mesh the engine refused for what it is would be refused from memory too.
    if (!mesh && !physicsSdk->getMeshRefusal()) {
        if (why.empty())
            std::printf("Could not cook the level mesh through %s: building it from memory\n", cookedMeshFile);
        else
            std::printf("Could not cook the level mesh through %s (%s): building it from memory\n", cookedMeshFile,
                        why.c_str());
        mesh = physicsSdk->createTriangleMeshFromDesc(meshDesc);
    }
    if (!mesh) {
        if (const char* refusal = physicsSdk->getMeshRefusal())
            std::printf("Level mesh %s refused (%s): no level collision actor\n", levelMeshFileName(), refusal);
        return nullptr;
    }

    NxTriangleMeshShapeDesc shapeDesc;
    shapeDesc.meshData = mesh;
    NxActorDesc actorDesc;  // static: no body
    actorDesc.shapes.push_back(&shapeDesc);
    return physicsScene->createActor(actorDesc);
}
