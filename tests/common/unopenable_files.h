// The ways a file of the run-time tree can fail to open, for the tests of
// every reader: each reader says "not found" only when the name is not there,
// and names the system's own cause for the rest.
//
//   for (const UnopenableCase& c : unopenableCases()) {
//       makeUnopenable(c, path, bytes);       // the file as the case wants it
//       { UnopenableScope scope(c); read(path); }  // the case's conditions hold
//   }
//
// Tests often run as root, who opens a file of mode 000 all the same: for the
// permission case the scope lowers this thread's capabilities to override
// file permissions (and raises them again), so the case is what an ordinary
// user meets, also as root. Out of descriptors is made by lowering the soft
// limit and filling the table; the scope gives them back. Start capturing the
// console before the scope: capturing needs a descriptor of its own.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

enum class Unopenable { Missing, NoPermission, LinkLoop, ThroughAFile, NoDescriptorLeft, Folder };

struct UnopenableCase {
    Unopenable kind;
    const char* name;
    const char* cause;  // the words a reader gives after the file's name
};

inline const std::vector<UnopenableCase>& unopenableCases() {
    static const std::vector<UnopenableCase> cases = {
        {Unopenable::Missing, "Missing", "no such file"},
        {Unopenable::NoPermission, "NoPermission", "Permission denied"},
        {Unopenable::LinkLoop, "LinkLoop", "Too many levels of symbolic links"},
        {Unopenable::ThroughAFile, "ThroughAFile", "Not a directory"},
        {Unopenable::NoDescriptorLeft, "NoDescriptorLeft", "Too many open files"},
        {Unopenable::Folder, "Folder", "not a regular file"},
    };
    return cases;
}

inline const UnopenableCase& unopenableCase(Unopenable kind) {
    for (const UnopenableCase& c : unopenableCases())
        if (c.kind == kind) return c;
    return unopenableCases().front();
}

// Makes path as the case wants it: absent; a file of bytes that may not be
// read; a link to itself; a name under a regular file (path's folder becomes
// that file); a file of bytes (descriptors run out in the scope); a folder.
// Removes whatever path was before.
inline void makeUnopenable(const UnopenableCase& c, const std::string& path, const std::string& bytes) {
    const std::string parent = path.substr(0, path.find_last_of('/'));
    std::system(("rm -rf '" + path + "'").c_str());
    switch (c.kind) {
        case Unopenable::Missing:
            break;
        case Unopenable::NoPermission:
        case Unopenable::NoDescriptorLeft:
            std::ofstream(path, std::ios::binary) << bytes;
            if (c.kind == Unopenable::NoPermission) ::chmod(path.c_str(), 0);
            break;
        case Unopenable::LinkLoop:
            if (::symlink(path.c_str(), path.c_str()) != 0) std::perror("symlink");
            break;
        case Unopenable::ThroughAFile:
            // The folder of the name is a plain file.
            std::system(("rm -rf '" + parent + "'").c_str());
            std::ofstream(parent, std::ios::binary) << bytes;
            break;
        case Unopenable::Folder:
            ::mkdir(path.c_str(), 0755);
            break;
    }
}

// Undoes makeUnopenable where it changed more than path (the folder that
// ThroughAFile turned into a file): path's folder is a folder again.
inline void restoreFolderOf(const std::string& path) {
    const std::string parent = path.substr(0, path.find_last_of('/'));
    struct stat info {};
    if (::stat(parent.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(parent.c_str());
    ::mkdir(parent.c_str(), 0755);
}

class UnopenableScope {
public:
    explicit UnopenableScope(const UnopenableCase& c) {
        if (c.kind == Unopenable::NoPermission) lowerOverride();
        if (c.kind == Unopenable::NoDescriptorLeft) fillDescriptors();
    }
    ~UnopenableScope() {
        for (int fd : taken_) ::close(fd);
        if (limitLowered_) ::setrlimit(RLIMIT_NOFILE, &savedLimit_);
        if (overrideLowered_) ::syscall(SYS_capset, &header_, saved_);
    }
    UnopenableScope(const UnopenableScope&) = delete;
    UnopenableScope& operator=(const UnopenableScope&) = delete;

private:
    void lowerOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if ((lowered[0].effective & mask) == 0) return;  // an ordinary user already
        lowered[0].effective &= ~mask;
        overrideLowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    void fillDescriptors() {
        if (::getrlimit(RLIMIT_NOFILE, &savedLimit_) != 0) return;
        rlimit lowered = savedLimit_;
        lowered.rlim_cur = 256;  // a table small enough to fill quickly
        if (savedLimit_.rlim_cur > lowered.rlim_cur) limitLowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            taken_.push_back(fd);
        }
    }

    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool overrideLowered_ = false;
    rlimit savedLimit_{};
    bool limitLowered_ = false;
    std::vector<int> taken_;
};
