// Test helper: keeps every shared library loaded so far in memory for good.
// The GL driver is unloaded when the window library shuts down; leaks it
// made then show up under LeakSanitizer from an "<unknown module>" that no
// suppression can name. Pinned, they keep their library's name.
#pragma once

#include <dlfcn.h>

#include <fstream>
#include <set>
#include <string>

inline void pinLoadedLibraries() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> paths;
    std::string line;
    while (std::getline(maps, line)) {
        const std::string::size_type slash = line.find('/');
        if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
        paths.insert(line.substr(slash));
    }
    for (const std::string& path : paths) dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
