// Model files: any bytes in place of a model the game loads. The load runs
// the whole loader (the reader process, the scene checks, preparation, the
// walk into both destinations), then the draw arrays and the tangent space.
// Whatever the bytes, the console gets the loader's usual lines and at most
// one reason line, every line printable.
//
// QV_FUZZ_FBX_IN_PROCESS=1 reads with Assimp in the fuzzing process itself,
// so that coverage reaches our code behind Assimp; crashes inside Assimp are
// then expected findings (the reader process is what contains them).
#include <cstdlib>
#include <cstring>
#include <set>

#include "fuzz_support.h"
#include "models/models.h"
#include "platform/fbx/fbx_reading.h"

namespace {

bool knownLine(const std::string& line, const std::string& path) {
    static const std::set<std::string> fixed = {
        "Initialize the importer by providing a filename",
        "Select a Camera gloabal Settings",
        "DrawScene in loader",
        "Drawing Nodes Recursicely in DrawScene",
        "GLOBAL POSITION",
        "Drawing Node at DrawScene",
        "Starting Drawing Mesh at Drawscene",
        "Drawing Mesh in DrawScene final",
        "Drawing Mesh at GlFunction",
        "Seting Array in GlFunction",
        "End of Drawing recursively in DrawScene",
        "DRAW SCENE Test in GlFunction von myModel",
        "Beim returnen",
        "Ich schaffs noch in den loader",
    };
    if (fixed.count(line) || line == "Loading " + path + "in Loader") return true;
    const std::string count = " is the ChildCount";
    if (line.size() > count.size() && line.compare(line.size() - count.size(), count.size(), count) == 0) return true;
    for (const char* label : {"INDICES COUNT: ", "TEX: ", "NORM: ", "VERT: ", "TANG: "})
        if (line.rfind(label, 0) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* inProcess = std::getenv("QV_FUZZ_FBX_IN_PROCESS");
    if (inProcess && std::strcmp(inProcess, "1") == 0) fbx::setIsolatedReading(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file("model.fbx");
    file.write(data, size);
    Sphere record;
    LevelGeometry geometry;
    fuzz::CapturedStdout captured;
    loadDestModel = &record;
    loadDestLevelGeometry = &geometry;
    loadModelFile(file.path());
    loadDestModel = nullptr;
    loadDestLevelGeometry = nullptr;
    buildMeshArrays(&record);
    buildTangentSpace(&record);
    const std::string log = captured.text();

    int reasons = 0;
    for (const std::string& line : fuzz::lines(log)) {
        fuzz::require(fuzz::printable(line), "every console line is printable", log);
        if (line.rfind("Cannot read model file " + file.path() + ": ", 0) == 0) {
            ++reasons;
            continue;
        }
        fuzz::require(knownLine(line, file.path()), "only the loader's own lines and one reason line", line);
    }
    fuzz::require(reasons <= 1, "at most one reason line", log);
    fuzz::require(reasons == 0 || record.positions.empty(), "a refused file contributes nothing", log);
    return 0;
}
