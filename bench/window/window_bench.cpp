// Decoding a full-window picture the way start-up does for each of its
// eight pictures: a 1024x768 TGA held in memory into bottom-up RGB(A) rows
// (no file reading, no GL upload).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window_internal.h"

namespace {

constexpr int kWidth = 1024;  // pixels
constexpr int kHeight = 768;  // pixels

std::vector<std::uint8_t> header(int type, int bits, int descriptor) {
    return {0,
            0,
            static_cast<std::uint8_t>(type),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            kWidth & 0xFF,
            kWidth >> 8,
            kHeight & 0xFF,
            kHeight >> 8,
            static_cast<std::uint8_t>(bits),
            static_cast<std::uint8_t>(descriptor)};
}

// Uncompressed, with a pattern that changes every pixel.
std::vector<std::uint8_t> rawPicture(int bits, int descriptor) {
    std::vector<std::uint8_t> file = header(2, bits, descriptor);
    const int bytes = bits / 8;
    for (int pixel = 0; pixel < kWidth * kHeight; ++pixel)
        for (int channel = 0; channel < bytes; ++channel)
            file.push_back(static_cast<std::uint8_t>(pixel * 7 + channel));
    return file;
}

// Run-length, as a picture of flat areas with text compresses: runs of 16.
std::vector<std::uint8_t> runLengthPicture() {
    std::vector<std::uint8_t> file = header(10, 24, 0);
    for (int pixel = 0; pixel < kWidth * kHeight; pixel += 16) {
        file.push_back(0x80 | 15);
        file.push_back(static_cast<std::uint8_t>(pixel));
        file.push_back(static_cast<std::uint8_t>(pixel >> 8));
        file.push_back(static_cast<std::uint8_t>(pixel >> 16));
    }
    return file;
}

void decode(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    glfw2::detail::Picture picture;
    std::string error;
    for (auto _ : state) {
        if (!glfw2::detail::decodeTga(file, picture, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

void BM_DecodeTrueColor24BottomUp(benchmark::State& state) { decode(state, rawPicture(24, 0)); }
void BM_DecodeTrueColor32TopDown(benchmark::State& state) { decode(state, rawPicture(32, 0x20)); }
void BM_DecodeRunLength24(benchmark::State& state) { decode(state, runLengthPicture()); }

BENCHMARK(BM_DecodeTrueColor24BottomUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTrueColor32TopDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRunLength24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
