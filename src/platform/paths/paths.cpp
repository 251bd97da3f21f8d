// Game file names to host paths (paths.h): backslashes become slashes when
// a file is opened.
#include "platform/paths/paths.h"

#include <algorithm>

std::string hostPath(const std::string& gamePath) {
    std::string path = gamePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::FILE* openGameFile(const std::string& gamePath, const char* mode) {
    return std::fopen(hostPath(gamePath).c_str(), mode);
}
