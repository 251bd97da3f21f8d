// A small RIFF chunk writer for WAV test fixtures: any ids, any stated sizes,
// odd chunks padded as the format asks.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wavfixture {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

inline void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

inline void putId(Bytes& bytes, const std::string& id) {
    for (std::size_t index = 0; index < 4; ++index) bytes.push_back(static_cast<std::uint8_t>(id[index]));
}

// One chunk: its id, its contents and the size its header states (the
// contents' length unless overridden, to lie about it).
struct Chunk {
    std::string id;
    Bytes body;
    bool statedSizeGiven = false;
    std::uint32_t statedSize = 0;
};

inline Chunk chunk(const std::string& id, Bytes body) { return Chunk{id, std::move(body)}; }

inline Chunk chunkWithSize(const std::string& id, Bytes body, std::uint32_t statedSize) {
    return Chunk{id, std::move(body), true, statedSize};
}

// A format block: 16 bytes for PCM, 40 with the extension part.
inline Bytes formatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                        std::uint32_t channelMask = 0, std::size_t size = 16) {
    Bytes bytes;
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
    put16(bytes, tag);
    put16(bytes, channels);
    put32(bytes, rate);
    put32(bytes, rate * blockAlign);
    put16(bytes, blockAlign);
    put16(bytes, bits);
    put16(bytes, 22);  // extension size
    put16(bytes, bits);
    put32(bytes, channelMask);
    for (int index = 0; index < 16; ++index) bytes.push_back(static_cast<std::uint8_t>(index));
    bytes.resize(size, 0);
    return bytes;
}

inline Bytes pcm16Format(std::uint16_t channels = 1, std::uint32_t rate = 22050) {
    return formatBody(1, channels, rate, 16);
}

// `count` bytes of a recognisable pattern.
inline Bytes pattern(std::size_t count, std::uint8_t seed = 1) {
    Bytes bytes(count);
    for (std::size_t index = 0; index < count; ++index) bytes[index] = static_cast<std::uint8_t>(seed + index * 7);
    return bytes;
}

// The whole file: "RIFF", a size, "WAVE", then the chunks; each odd chunk
// is followed by its pad byte.
inline Bytes riff(const std::vector<Chunk>& chunks, const std::string& riffId = "RIFF",
                  const std::string& waveId = "WAVE") {
    Bytes bytes;
    putId(bytes, riffId);
    put32(bytes, 0);
    putId(bytes, waveId);
    for (const Chunk& each : chunks) {
        putId(bytes, each.id);
        put32(bytes, each.statedSizeGiven ? each.statedSize : static_cast<std::uint32_t>(each.body.size()));
        bytes.insert(bytes.end(), each.body.begin(), each.body.end());
        if (each.body.size() % 2 == 1) bytes.push_back(0);
    }
    const std::uint32_t rest = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int index = 0; index < 4; ++index) bytes[4 + index] = static_cast<std::uint8_t>(rest >> (8 * index));
    return bytes;
}

// A plain 16-bit PCM wave of the given samples.
inline Bytes pcm16Wave(const std::vector<std::int16_t>& samples, std::uint16_t channels = 1,
                       std::uint32_t rate = 22050) {
    Bytes data;
    for (std::int16_t sample : samples) put16(data, static_cast<std::uint16_t>(sample));
    return riff({chunk("fmt ", pcm16Format(channels, rate)), chunk("data", data)});
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A fresh folder under /tmp; the caller may remove it.
inline std::string makeTempFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    return made != nullptr ? std::string(made) : std::string();
}

// `seconds` of a sine tone at `frequency` Hz, `amplitude` of full scale.
inline std::vector<std::int16_t> tone(double frequency, double seconds, double amplitude = 0.5,
                                      std::uint32_t rate = 22050) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t index = 0; index < samples.size(); ++index) {
        samples[index] = static_cast<std::int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(6.283185307179586 * frequency * index / rate)));
    }
    return samples;
}

// A folder with "Media/" holding the game's sounds as short tones: the
// intro and menu music, the given level musics (the level table's, for a
// test that plays the game's sound steps) and the two machine noises;
// returns the folder (the game's working directory for the test).
inline std::string makeGameSoundFolder(const char* prefix, const std::vector<std::string>& levelMusicFiles = {}) {
    const std::string folder = makeTempFolder(prefix);
    mkdir((folder + "/Media").c_str(), 0755);
    std::vector<std::string> names = {"intro.wav", "menu.wav", "machine_1.wav", "transformer-1.wav"};
    names.insert(names.begin() + 2, levelMusicFiles.begin(), levelMusicFiles.end());
    double frequency = 220.0;
    for (const std::string& name : names) {
        writeFile(folder + "/Media/" + name, pcm16Wave(tone(frequency, 0.25)));
        frequency += 110.0;
    }
    return folder;
}

// Open file descriptors of this process.
inline int openFileCount() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(folder)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(folder);
    }
    return count;
}

}  // namespace wavfixture
