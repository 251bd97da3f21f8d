// qv_datagen ROOT: writes the game's run-time tree under ROOT, then checks it
// against the manifest of files the game opens.
#include <cstdio>
#include <filesystem>

#include "datagen.h"
#include "levels.h"
#include "manifest.h"
#include "platform/paths/paths.h"

namespace {

// Lists every manifest entry that is missing or has the wrong size. Returns
// the number of such entries.
int checkTree(const std::string& root) {
    int problems = 0;
    for (const datagen::ManifestEntry& entry : datagen::manifest()) {
        const std::filesystem::path path = std::filesystem::path(root) / hostPath(entry.path);
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (error) {
            std::fprintf(stderr, "qv_datagen: missing %s\n", entry.path);
            ++problems;
        } else if (datagen::expectedBytes(entry) != 0 && size != datagen::expectedBytes(entry)) {
            std::fprintf(stderr, "qv_datagen: %s has %ju bytes, the game reads %zu\n", entry.path,
                         static_cast<std::uintmax_t>(size), datagen::expectedBytes(entry));
            ++problems;
        }
    }
    return problems;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_ROOT\n", argv[0]);
        return 2;
    }
    datagen::setOutputRoot(argv[1]);
    generateCommon();
    generatePictures();
    generateSounds();
    for (const datagen::GeneratedLevel& level : datagen::generatedLevels()) level.generate();
    generateMenu();
    // A gap is reported, not fatal: the game copes with a missing file, and
    // the data test names every gap.
    const int problems = checkTree(argv[1]);
    if (problems > 0) std::fprintf(stderr, "qv_datagen: %d manifest entries missing or of the wrong size\n", problems);
    return 0;
}
