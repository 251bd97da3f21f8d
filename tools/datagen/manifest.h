// Every file the game opens from its run-time tree, in one table: the game
// code names them, the generator writes them, and a test checks that both
// agree (names and exact sizes). Header-only view; the table is in
// manifest.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace datagen {

enum class FileKind { Model, Texture, Picture, Sound };

struct ManifestEntry {
    const char* path;  // the game's own path text ("Common\\Map01\\testK.fbx")
    FileKind kind;
    int textureSide;  // texels per side for a Texture (exact size side * side * 3 bytes); 0 otherwise
};

// The table, in no particular order; each path appears once.
const std::vector<ManifestEntry>& manifest();
// The entry for a game path, or null.
const ManifestEntry* findManifestEntry(const std::string& gamePath);
// Exact byte size of a texture entry; 0 for other kinds.
std::size_t expectedBytes(const ManifestEntry& entry);

}  // namespace datagen
