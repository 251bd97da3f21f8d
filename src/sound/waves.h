// The WAV reader behind loadSound: RIFF WAVE files into memory, one wave per
// numeric id, and the OpenAL buffer format that fits each. Reports by result
// codes and prints nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

// Result codes of the CWaves operations.
enum WaveResult : int {
    WaveOk = 0,
    WaveErrorOpen = -1,          // the file cannot be opened
    WaveErrorBadFile = -2,       // not a usable wave file, or its data cannot be read whole
    WaveErrorBadArgument = -3,   // a null path, record, lookup function or result pointer
    WaveErrorBadId = -4,         // id outside 0..1023 or a free slot
    WaveErrorNoRoom = -14,       // out of memory, or all 1024 slots taken
    WaveErrorUnsupported = -16,  // no OpenAL format fits, or OpenAL does not know its name
};

// What kind of "fmt " chunk a wave has.
enum WaveType : int {
    WaveTypeNone = 0,        // no usable format chunk seen
    WaveTypePcm = 1,         // tag 1: offsets 0..15 of the block are from the file
    WaveTypeExtensible = 2,  // tag 0xFFFE: all 40 bytes are from the file
};

// The "fmt " block, decoded from little-endian; fields the file did not
// supply are zero.
struct WaveFormat {
    std::uint16_t formatTag;  // 1 PCM, 0xFFFE extensible
    std::uint16_t channels;
    std::uint32_t samplesPerSecond;
    std::uint32_t averageBytesPerSecond;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t extensionSize;
    std::uint16_t validBitsPerSample;
    std::uint32_t channelMask;   // speaker positions
    std::uint8_t subFormat[16];  // kept, never examined
};
static_assert(sizeof(WaveFormat) == 40, "the format block is 40 bytes");

// One wave. Between loadWave and deleteWave it holds the whole sample data
// and no open file.
struct WaveRecord {
    int type = WaveTypeNone;
    WaveFormat format = {};
    std::unique_ptr<unsigned char[]> data;  // the sample bytes as stored in the file
    std::uint32_t dataSize = 0;             // bytes in data
    std::FILE* file = nullptr;              // open only while the wave is being read
    long dataOffset = 0;                    // file position of the first data byte
};

// OpenAL's alGetEnumValue: an enumeration name to its value, 0 if unknown.
using WaveEnumLookup = int (*)(const char* name);

// Holds up to 1024 waves, indexed by wave id; owns every record it holds.
class CWaves {
public:
    static constexpr int slotCount = 1024;

    CWaves() = default;
    virtual ~CWaves();
    CWaves(const CWaves&) = delete;
    CWaves& operator=(const CWaves&) = delete;

    // Reads a whole wave (game path, backslashes allowed) into the lowest free
    // slot and stores its id; on failure nothing stays held or open.
    int loadWave(const char* path, int* waveId);
    // Fills a record from the file's chunks; on WaveOk the file is left open in
    // record->file, positioned anywhere; on failure it is closed.
    int parseWaveFile(const char* path, WaveRecord* record);
    // The OpenAL buffer format of a held wave, through the lookup function.
    int getBufferFormat(int waveId, WaveEnumLookup lookup, int* format) const;
    // Frees a held wave and its slot.
    int deleteWave(int waveId);

    // The held wave of an id; null for a free slot or an id out of range.
    const WaveRecord* getWave(int waveId) const;
    // How many slots are taken.
    int heldCount() const;

private:
    std::unique_ptr<WaveRecord> slots[slotCount];
};
