// The game names its files with backslashes ("Common\\button.fbx"), as it
// always has. These helpers map such a name to the host's separator at the
// moment a file is opened; printed names keep their backslashes.
#pragma once

#include <cstdio>
#include <string>

// The game path with every backslash turned into the host separator.
std::string hostPath(const std::string& gamePath);
// fopen of the mapped path; null when it cannot be opened.
std::FILE* openGameFile(const std::string& gamePath, const char* mode);
