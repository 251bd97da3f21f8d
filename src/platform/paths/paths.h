// The game names its files with backslashes ("Common\\button.fbx"), as it
// always has. These helpers map such a name to the host's separator at the
// moment a file is opened; printed names keep their backslashes.
//
// Every file the game reads comes from its run-time tree, which is data: a
// name there may be a folder, a pipe, a device or a link to one. Opening for
// reading therefore takes regular files only, and never blocks on a pipe.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The game path with every backslash turned into the host separator.
std::string hostPath(const std::string& gamePath);

// fopen of the mapped path; null when it cannot be opened. A mode that only
// reads ("r", "rb") opens regular files only: anything else gives null with
// errno EINVAL, at once.
std::FILE* openGameFile(const std::string& gamePath, const char* mode);

// Why the last openGameFile or readGameFile of this thread failed, in a few
// words for a console line: "no such file", "not a regular file", "larger
// than 65536 bytes", or the system's own text for any other reason the file
// could not be opened ("Permission denied", "Too many open files"...).
std::string gameFileFailure();

// Whether that failure was that the name does not exist, as opposed to a
// file that is there but could not be opened or read. Readers that say "not
// found" say it only then, and name gameFileFailure() otherwise.
bool gameFileMissing();

// The whole of a regular file of at most maxBytes bytes into bytes; false
// (and bytes empty) when it cannot be opened, is not a regular file, is
// larger than maxBytes or cannot be read whole. The size is checked before
// anything is allocated.
bool readGameFile(const std::string& gamePath, std::size_t maxBytes, std::vector<unsigned char>& bytes);
