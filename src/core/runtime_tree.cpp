// Finding the run-time tree and entering it before anything is read.
#include "core/runtime_tree.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "render/renderer.h"

namespace {

// Uses stat, which follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Uses lstat, so a symbolic link counts as present even when its target is gone.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A candidate as the console shows it: a full, tidy path.
std::string shown(const std::string& folder) {
    std::filesystem::path path(folder);
    if (path.is_relative()) {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here) != nullptr) path = std::filesystem::path(here) / path;
    }
    // A relative path is first joined to the working directory (left relative if getcwd fails);
    // the trailing slash normalising can leave, as in "/a/b/.", is dropped, but root "/" keeps its
    // one character.
    std::string text = path.lexically_normal().string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

bool isRuntimeTree(const std::string& folder) {
    // "Common" must be a folder, while a shader only has to exist.
    if (folder.empty() || !isFolder(folder + "/Common")) return false;
    for (const char* shader : shaderSourceFiles())
        if (exists(folder + "/" + shader)) return true;
    return false;
}

std::string treeBesideProgram(const std::string& programPath) {
    const std::size_t slash = programPath.rfind('/');
    if (programPath.empty() || slash == std::string::npos) return "";
    // The build writes its tree at this path from the game's own folder.
    return programPath.substr(0, slash + 1) + QV_TREE_FROM_PROGRAM;
}

std::vector<std::string> runtimeTreeCandidates() {
    std::vector<std::string> candidates = {"."};
    char self[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length; 0 or -1
    // adds no candidate.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        const std::string beside = treeBesideProgram(std::string(self, static_cast<std::size_t>(length)));
        if (!beside.empty()) candidates.push_back(beside);
    }
    return candidates;
}

bool enterRuntimeTree(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates) {
        if (!isRuntimeTree(folder)) continue;
        // Already the working directory, so no chdir and no line.
        if (folder == ".") return true;
        // Resolved before chdir, since a relative candidate would resolve against the new
        // directory afterwards.
        const std::string where = shown(folder);
        if (::chdir(folder.c_str()) != 0) continue;
        std::printf("Run-time tree: %s (the working directory holds none)\n", where.c_str());
        std::fflush(stdout);
        return true;
    }
    std::string looked;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Two candidates read "A nor in B"; three read "A, B nor in C".
        if (i > 0) looked += i + 1 == candidates.size() ? " nor in " : ", ";
        looked += shown(candidates[i]);
    }
    std::printf(
        "No run-time tree (shader sources and the folder Common) in %s: start the game with ./scripts/play.sh, or "
        "from the folder build/data of its build\n",
        looked.c_str());
    std::fflush(stdout);
    return false;
}
