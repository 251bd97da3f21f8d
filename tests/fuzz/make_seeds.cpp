// Seeds for the fuzz targets, made from the generated run-time tree:
//   fuzz_make_seeds <run-time tree> <output folder>
// writes <output>/<target>/ for every target: the models as they are and as
// the reader process would send them, and small but complete versions of
// the sounds, pictures and textures (fuzzing wants inputs of a few KB), and
// "cooked.bin" when a level start has left one in the tree.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fbx/fbx_reading.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t u32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The RIFF header, the chunks before "data", and the first 256 data bytes.
Bytes smallWave(const Bytes& wave) {
    Bytes out(wave.begin(), wave.begin() + std::min<std::size_t>(12, wave.size()));
    std::size_t at = 12;
    while (at + 8 <= wave.size()) {
        const std::uint32_t size = u32(wave, at + 4);
        const bool data = std::memcmp(&wave[at], "data", 4) == 0;
        const std::size_t keep = std::min<std::size_t>(data ? 256 : size, wave.size() - at - 8);
        const std::size_t start = out.size();
        out.insert(out.end(), wave.begin() + static_cast<long>(at), wave.begin() + static_cast<long>(at + 8 + keep));
        putU32(out, start + 4, static_cast<std::uint32_t>(keep));
        if (data) break;
        at += 8 + size + (size & 1u);
    }
    if (out.size() >= 8) putU32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

// An uncompressed TGA cut to its first 16 x 8 pixels; others unchanged.
Bytes smallPicture(const Bytes& tga) {
    if (tga.size() < 18 || (tga[2] != 2 && tga[2] != 3) || tga[1] != 0) return tga;
    const std::size_t width = tga[12] | (tga[13] << 8), height = tga[14] | (tga[15] << 8);
    const std::size_t bytesPerPixel = tga[16] / 8u;
    const std::size_t keepWidth = std::min<std::size_t>(width, 16), keepHeight = std::min<std::size_t>(height, 8);
    const std::size_t pixels = 18u + tga[0];
    if (tga.size() < pixels + width * height * bytesPerPixel) return tga;
    Bytes out(tga.begin(), tga.begin() + static_cast<long>(pixels));
    out[12] = static_cast<std::uint8_t>(keepWidth);
    out[13] = 0;
    out[14] = static_cast<std::uint8_t>(keepHeight);
    out[15] = 0;
    for (std::size_t row = 0; row < keepHeight; ++row) {
        const auto first = tga.begin() + static_cast<long>(pixels + row * width * bytesPerPixel);
        out.insert(out.end(), first, first + static_cast<long>(keepWidth * bytesPerPixel));
    }
    return out;
}

// The same small true-colour picture in the other encodings the readers
// take: run-length (type 10), grey (3), grey run-length (11), colour-mapped
// (1) and colour-mapped run-length (9), so that fuzzing starts from each.
std::vector<Bytes> otherEncodings(const Bytes& tga) {
    std::vector<Bytes> out;
    if (tga.size() < 18 || tga[2] != 2 || tga[1] != 0 || tga[0] != 0) return out;
    const std::size_t width = tga[12] | (tga[13] << 8), height = tga[14] | (tga[15] << 8);
    const std::size_t depth = tga[16] / 8u, count = width * height;
    if (count == 0 || count > 256 || tga.size() < 18 + count * depth) return out;
    auto pixel = [&](std::size_t i) {
        return Bytes(tga.begin() + static_cast<long>(18 + i * depth),
                     tga.begin() + static_cast<long>(18 + (i + 1) * depth));
    };
    // Run-length packets: runs of equal pixels, else raw packets of one.
    auto runLength = [&](const std::vector<Bytes>& pixels) {
        Bytes packets;
        for (std::size_t i = 0; i < pixels.size();) {
            std::size_t run = 1;
            while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
            packets.push_back(static_cast<std::uint8_t>(run > 1 ? 0x80 | (run - 1) : 0));
            packets.insert(packets.end(), pixels[i].begin(), pixels[i].end());
            i += run;
        }
        return packets;
    };
    std::vector<Bytes> colours, greys, indices;
    Bytes palette;
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes p = pixel(i);
        colours.push_back(p);
        greys.push_back(Bytes{p[1]});
        const auto known = std::find(colours.begin(), colours.end() - 1, p) - colours.begin();
        if (static_cast<std::size_t>(known) == i) palette.insert(palette.end(), p.begin(), p.begin() + 3);
        indices.push_back(Bytes{static_cast<std::uint8_t>(palette.size() / 3 - 1)});
    }
    // Palette indices by first appearance (recomputed: a repeated colour takes its first index).
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t first = 0;
        while (colours[first] != colours[i]) ++first;
        indices[i] = indices[first];
    }
    // Sized once and filled in place: GCC 12 at -O3 takes an insert at the
    // end of a vector it has just built from 18 bytes for a write past them
    // (-Warray-bounds), which breaks the Release build with -Werror.
    auto header = [&](std::uint8_t type, std::uint8_t bits, bool mapped) {
        Bytes h(18 + (mapped ? palette.size() : 0));
        std::copy(tga.begin(), tga.begin() + 18, h.begin());
        h[2] = type;
        h[16] = bits;
        if (mapped) {
            const std::size_t entries = palette.size() / 3;
            h[1] = 1;
            h[5] = static_cast<std::uint8_t>(entries & 0xFF);
            h[6] = static_cast<std::uint8_t>(entries >> 8);
            h[7] = 24;
            std::copy(palette.begin(), palette.end(), h.begin() + 18);
        }
        return h;
    };
    auto flat = [](const std::vector<Bytes>& pixels) {
        Bytes bytes;
        for (const Bytes& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
        return bytes;
    };
    auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    out.push_back(join(header(10, tga[16], false), runLength(colours)));
    out.push_back(join(header(3, 8, false), flat(greys)));
    out.push_back(join(header(11, 8, false), runLength(greys)));
    out.push_back(join(header(1, 8, true), flat(indices)));
    out.push_back(join(header(9, 8, true), runLength(indices)));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RUNTIME_TREE OUTPUT\n", argv[0]);
        return 2;
    }
    const fs::path tree = argv[1], out = argv[2];
    int rawSeeds = 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string extension = file.extension().string();
        const std::string name = fs::relative(file, tree).string();
        std::string flat = name;
        std::replace(flat.begin(), flat.end(), '/', '_');
        const Bytes bytes = readFile(file);
        if (extension == ".fbx") {
            writeFile(out / "fbx_model" / flat, bytes);
            fbx::Scene scene;
            std::string error;
            if (fbx::readSceneInProcess(file.string(), scene, error)) {
                const std::string encoded = fbx::encodeScene(scene);
                writeFile(out / "fbx_scene_bytes" / (flat + ".scene"), Bytes(encoded.begin(), encoded.end()));
            }
        } else if (extension == ".wav") {
            writeFile(out / "wav" / flat, smallWave(bytes));
        } else if (extension == ".tga") {
            const Bytes small = smallPicture(bytes);
            std::vector<Bytes> encodings{small};
            for (const Bytes& other : otherEncodings(small)) encodings.push_back(other);
            for (std::size_t i = 0; i < encodings.size(); ++i) {
                const std::string name = flat + (i == 0 ? "" : "." + std::to_string(encodings[i][2]) + ".tga");
                writeFile(out / "tga" / name, encodings[i]);
            }
        } else if (extension == ".raw" && bytes.size() == 128 * 128 * 3 && rawSeeds < 2) {
            // The first byte picks the side (0: 128 texels); one whole file, one cut short.
            Bytes seed{0};
            seed.insert(seed.end(), bytes.begin(), bytes.end());
            writeFile(out / "raw_texture" / flat, seed);
            seed.resize(1000);
            writeFile(out / "raw_texture" / (flat + ".short"), seed);
            ++rawSeeds;
        } else if (file.filename() == "cooked.bin") {
            writeFile(out / "cooked" / flat, bytes);
        }
    }
    return 0;
}
