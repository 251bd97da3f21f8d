// Sound files: the WAV reader (CWaves) on any bytes, then the buffer format
// the sound start-up would ask for.
#include <cstring>

#include "fuzz_support.h"
#include "sound/waves.h"

namespace {
// OpenAL's names to made-up values; unknown names give 0 as OpenAL does.
int lookup(const char* name) { return std::strncmp(name, "AL_FORMAT_", 10) == 0 ? 0x1100 : 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file("sound.wav");
    file.write(data, size);
    CWaves waves;
    int id = -1;
    const int result = waves.loadWave(file.path().c_str(), &id);
    if (result != WaveOk) {
        fuzz::require(waves.heldCount() == 0, "a refused wave holds nothing");
        return 0;
    }
    const WaveRecord* record = waves.getWave(id);
    fuzz::require(record && record->file == nullptr, "a held wave has no open file");
    fuzz::require(record->dataSize <= size, "the data fits in the file");
    int format = 0;
    waves.getBufferFormat(id, lookup, &format);
    fuzz::require(waves.deleteWave(id) == WaveOk && waves.heldCount() == 0, "a held wave can be freed");
    return 0;
}
