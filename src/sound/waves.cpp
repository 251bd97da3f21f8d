// The WAV reader (waves.h): a RIFF WAVE file's format and data chunks
// checked against the file's size and read into memory, and the OpenAL
// buffer format that fits each wave.
#include "sound/waves.h"

#include <sys/types.h>

#include <cstring>
#include <new>

#include "platform/paths/paths.h"

namespace {

constexpr std::size_t riffHeaderSize = 12;
constexpr std::size_t chunkHeaderSize = 8;
constexpr std::size_t formatBlockSize = sizeof(WaveFormat);  // 40
constexpr std::size_t pcmFormatSize = 16;                    // tag .. bits per sample
constexpr std::uint16_t formatTagPcm = 1;
constexpr std::uint16_t formatTagExtensible = 0xFFFE;
// The most sample data one wave may hold in memory (a stereo 16-bit wave of
// 44.1 kHz runs 25 minutes in it). A data chunk may state up to 4 GiB, and a
// sparse file can hold that much without using the disk.
constexpr std::uint32_t largestData = std::uint32_t{256} << 20;

std::uint16_t readU16(const unsigned char* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

std::uint32_t readU32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// RIFF identifiers compare without regard to letter case ("RIFF", "riff").
bool sameId(const unsigned char* bytes, const char* id) {
    for (int index = 0; index < 4; ++index) {
        unsigned char letter = bytes[index];
        if (letter >= 'A' && letter <= 'Z') {
            letter = static_cast<unsigned char>(letter - 'A' + 'a');
        }
        if (letter != static_cast<unsigned char>(id[index])) {
            return false;
        }
    }
    return true;
}

// The format block from up to 40 file bytes; bytes the file did not supply
// (zeroed in the buffer) stay zero.
WaveFormat decodeFormat(const unsigned char* block, std::size_t usedBytes) {
    unsigned char bytes[formatBlockSize] = {};
    std::memcpy(bytes, block, usedBytes);
    WaveFormat format = {};
    format.formatTag = readU16(bytes + 0);
    format.channels = readU16(bytes + 2);
    format.samplesPerSecond = readU32(bytes + 4);
    format.averageBytesPerSecond = readU32(bytes + 8);
    format.blockAlign = readU16(bytes + 12);
    format.bitsPerSample = readU16(bytes + 14);
    format.extensionSize = readU16(bytes + 16);
    format.validBitsPerSample = readU16(bytes + 18);
    format.channelMask = readU32(bytes + 20);
    std::memcpy(format.subFormat, bytes + 24, sizeof(format.subFormat));
    return format;
}

// Seeks to an absolute position; 64-bit so no chunk size can wrap it.
bool seekTo(std::FILE* file, std::uint64_t position) {
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

void closeFile(WaveRecord* record) {
    if (record->file != nullptr) {
        std::fclose(record->file);
        record->file = nullptr;
    }
}

// The OpenAL format name for a wave's channels, bits and mask; null if none.
const char* monoName(int bits) {
    switch (bits) {
        case 4:
            return "AL_FORMAT_MONO_IMA4";
        case 8:
            return "AL_FORMAT_MONO8";
        case 16:
            return "AL_FORMAT_MONO16";
        default:
            return nullptr;
    }
}

const char* stereoName(int bits) {
    switch (bits) {
        case 4:
            return "AL_FORMAT_STEREO_IMA4";
        case 8:
            return "AL_FORMAT_STEREO8";
        case 16:
            return "AL_FORMAT_STEREO16";
        default:
            return nullptr;
    }
}

const char* formatName(const WaveRecord& record) {
    const int channels = record.format.channels;
    const int bits = record.format.bitsPerSample;
    const std::uint32_t mask = record.format.channelMask;
    if (record.type == WaveTypePcm) {
        if (channels == 1) return monoName(bits);
        if (channels == 2) return stereoName(bits);
        if (channels == 4 && bits == 16) return "AL_FORMAT_QUAD16";
        return nullptr;
    }
    if (record.type == WaveTypeExtensible) {
        if (channels == 1 && (mask == 4 || mask == 3 || mask == 0)) return monoName(bits);
        if (channels == 2 && mask == 3) return stereoName(bits);
        if (bits != 16) return nullptr;
        if (channels == 2 && mask == 0x30) return "AL_FORMAT_REAR16";
        if (channels == 4 && mask == 0x33) return "AL_FORMAT_QUAD16";
        if (channels == 6 && mask == 0x3F) return "AL_FORMAT_51CHN16";
        if (channels == 7 && mask == 0x13F) return "AL_FORMAT_61CHN16";
        if (channels == 8 && mask == 0x63F) return "AL_FORMAT_71CHN16";
    }
    return nullptr;
}

}  // namespace

CWaves::~CWaves() {
    for (std::unique_ptr<WaveRecord>& slot : slots) {
        if (slot) {
            closeFile(slot.get());
            slot.reset();
        }
    }
}

int CWaves::parseWaveFile(const char* path, WaveRecord* record) {
    if (record == nullptr || path == nullptr) {
        return WaveErrorBadArgument;
    }
    closeFile(record);
    *record = WaveRecord{};

    record->file = openGameFile(path, "rb");
    if (record->file == nullptr) {
        return WaveErrorOpen;
    }
    std::FILE* file = record->file;

    // The file's length bounds every chunk: a stated size that runs past it
    // is never trusted for a seek or an allocation.
    std::uint64_t fileSize = 0;
    if (fseeko(file, 0, SEEK_END) == 0) {
        const off_t end = ftello(file);
        fileSize = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    unsigned char header[riffHeaderSize];
    if (!seekTo(file, 0) || std::fread(header, 1, riffHeaderSize, file) != riffHeaderSize || !sameId(header, "riff") ||
        !sameId(header + 8, "wave")) {
        closeFile(record);
        return WaveErrorBadFile;
    }

    // Chunk walk in unsigned 64-bit positions: a size near 4 GiB moves
    // forwards past the end (ending the walk), never backwards.
    std::uint64_t position = riffHeaderSize;
    while (position + chunkHeaderSize <= fileSize && seekTo(file, position)) {
        unsigned char chunk[chunkHeaderSize];
        if (std::fread(chunk, 1, chunkHeaderSize, file) != chunkHeaderSize) {
            break;
        }
        const std::uint32_t size = readU32(chunk + 4);
        const std::uint64_t contents = position + chunkHeaderSize;
        if (sameId(chunk, "fmt ")) {
            if (size <= formatBlockSize) {
                unsigned char block[formatBlockSize] = {};
                if (std::fread(block, 1, size, file) != size) {
                    break;  // a format chunk cut short by the end of the file
                }
                const std::uint16_t tag = readU16(block);
                if (tag == formatTagPcm) {
                    record->type = WaveTypePcm;
                    record->format = decodeFormat(block, size < pcmFormatSize ? size : pcmFormatSize);
                } else if (tag == formatTagExtensible) {
                    record->type = WaveTypeExtensible;
                    record->format = decodeFormat(block, size);
                }
            }
        } else if (sameId(chunk, "data")) {
            record->dataSize = size;
            record->dataOffset = static_cast<long>(contents);
        }
        position = contents + size + (size & 1u);  // odd chunks carry one pad byte
    }

    const bool usableType = record->type == WaveTypePcm || record->type == WaveTypeExtensible;
    const bool dataFits = static_cast<std::uint64_t>(record->dataOffset) + record->dataSize <= fileSize;
    if (record->dataSize != 0 && record->dataOffset != 0 && usableType && dataFits) {
        return WaveOk;
    }
    closeFile(record);
    return WaveErrorBadFile;
}

int CWaves::loadWave(const char* path, int* waveId) {
    std::unique_ptr<WaveRecord> record(new (std::nothrow) WaveRecord);
    if (!record) {
        return WaveErrorNoRoom;
    }
    if (path == nullptr || waveId == nullptr) {
        return WaveErrorBadArgument;
    }
    const int parsed = parseWaveFile(path, record.get());
    if (parsed != WaveOk) {
        return parsed;
    }
    if (record->dataSize > largestData) {
        closeFile(record.get());
        return WaveErrorNoRoom;
    }
    record->data.reset(new (std::nothrow) unsigned char[record->dataSize]);
    if (!record->data) {
        closeFile(record.get());
        return WaveErrorNoRoom;
    }
    if (!seekTo(record->file, static_cast<std::uint64_t>(record->dataOffset)) ||
        std::fread(record->data.get(), 1, record->dataSize, record->file) != record->dataSize) {
        closeFile(record.get());
        return WaveErrorBadFile;
    }
    for (int id = 0; id < slotCount; ++id) {
        if (!slots[id]) {
            closeFile(record.get());
            slots[id] = std::move(record);
            *waveId = id;
            return WaveOk;
        }
    }
    closeFile(record.get());
    return WaveErrorNoRoom;
}

int CWaves::getBufferFormat(int waveId, WaveEnumLookup lookup, int* format) const {
    const WaveRecord* record = getWave(waveId);
    if (record == nullptr) {
        return WaveErrorBadId;
    }
    if (lookup == nullptr || format == nullptr) {
        return WaveErrorBadArgument;
    }
    *format = 0;
    const char* name = formatName(*record);
    if (name == nullptr) {
        return WaveErrorUnsupported;
    }
    *format = lookup(name);
    return *format == 0 ? WaveErrorUnsupported : WaveOk;
}

int CWaves::deleteWave(int waveId) {
    if (getWave(waveId) == nullptr) {
        return WaveErrorBadId;
    }
    closeFile(slots[waveId].get());
    slots[waveId].reset();
    return WaveOk;
}

const WaveRecord* CWaves::getWave(int waveId) const {
    if (waveId < 0 || waveId >= slotCount) {
        return nullptr;
    }
    return slots[waveId].get();
}

int CWaves::heldCount() const {
    int held = 0;
    for (const std::unique_ptr<WaveRecord>& slot : slots) {
        held += slot ? 1 : 0;
    }
    return held;
}
