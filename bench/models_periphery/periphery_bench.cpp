// Reading and converting a 1024 x 1024 TGA texture (uncompressed 32-bit and
// run-length 24-bit, top-down so the flip runs too), and deforming a mesh of
// 100 000 control points by two blend shapes and four skin clusters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "models/deformation.h"
#include "models/tga_reader.h"

namespace {

std::vector<std::uint8_t> tgaFile(int type, int depth, int side) {
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = static_cast<std::uint8_t>(type);
    bytes[12] = static_cast<std::uint8_t>(side & 0xFF);
    bytes[13] = static_cast<std::uint8_t>(side >> 8);
    bytes[14] = bytes[12];
    bytes[15] = bytes[13];
    bytes[16] = static_cast<std::uint8_t>(depth);
    bytes[17] = 0x20;
    const int bytesPerPixel = depth / 8;
    if (type == 2) {
        for (int i = 0; i < side * side * bytesPerPixel; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
    } else {
        // Alternating runs of 16 equal pixels and raw packets of 16 pixels.
        for (int pixel = 0; pixel < side * side; pixel += 32) {
            bytes.push_back(0x8F);
            for (int b = 0; b < bytesPerPixel; ++b) bytes.push_back(static_cast<std::uint8_t>(pixel + b));
            bytes.push_back(0x0F);
            for (int b = 0; b < 16 * bytesPerPixel; ++b) bytes.push_back(static_cast<std::uint8_t>(b * 3));
        }
    }
    return bytes;
}

void readAndConvert(benchmark::State& state, int type, int depth) {
    std::vector<std::uint8_t> bytes = tgaFile(type, depth, 1024);
    for (auto _ : state) {
        // fmemopen wraps the prepared bytes as a read-only FILE, so no disk read is timed; it is
        // reopened every iteration because readTga consumes the stream from its start.
        std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
        TgaImage image;
        // On a failed read the stream is closed and the run stops with an error, so a broken
        // reader shows as an error rather than as a fast time.
        if (readTga(file, image) != TgaOk) {
            std::fclose(file);
            state.SkipWithError("read failed");
            break;
        }
        flipTgaVertical(image);
        convertTgaToRgb(image);
        benchmark::DoNotOptimize(image.pixels);
        std::fclose(file);
    }
    // The bytes counted are the encoded file's size, so the run-length case reports throughput per
    // encoded byte, fewer than the 4 MiB its decoded 24-bit image fills.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void BM_TgaUncompressed32(benchmark::State& state) { readAndConvert(state, 2, 32); }
void BM_TgaRle24(benchmark::State& state) { readAndConvert(state, 10, 24); }

// The control points form a 100 by 1000 grid at z = 0, e.g. point 250 sits at (50, 2, 0).
void BM_DeformLargeMesh(benchmark::State& state) {
    const std::size_t count = 100000;
    fbx::Mesh mesh;
    for (std::size_t i = 0; i < count; ++i) mesh.controlPoints.emplace_back(double(i % 100), double(i / 100), 0.0);
    for (int s = 0; s < 2; ++s) {
        fbx::BlendShape shape;
        // Shape s lifts every point by 1 + s, so by 1 and by 2, each at weight 0.5 at time zero.
        shape.positions = mesh.controlPoints;
        for (auto& p : shape.positions) p.z += 1.0 + s;
        shape.hasWeightCurve = true;
        shape.weightAtTimeZero = 0.5;
        mesh.blendShapes.push_back(shape);
    }
    // The bones vector is sized once before cluster.link takes pointers into it; growing it
    // afterwards could move the nodes and leave those links dangling.
    std::vector<fbx::Node> bones(4);
    for (std::size_t b = 0; b < bones.size(); ++b) {
        bones[b].globalTransform = glm::translate(fbx::Transform(1.0), glm::dvec3(double(b), 1.0, 0.0));
        fbx::SkinCluster cluster;
        cluster.link = &bones[b];
        // Cluster b weighs points b, b+2, b+4, …, so clusters 0 and 2 share the even points and 1
        // and 3 the odd ones: every point but 0 and 1 gets two weights of 0.5.
        for (std::size_t i = b; i < count; i += 2) cluster.weights.push_back({static_cast<int>(i), 0.5});
        mesh.skinClusters.push_back(cluster);
    }
    // The skin logs one line per cluster; keep it off the report.
    std::fflush(stdout);
    // stdout is flushed first so lines already buffered still reach the console; then descriptor 1
    // is pointed at /dev/null until after the loop.
    const int console = ::dup(1);
    const int sink = ::open("/dev/null", O_WRONLY);
    ::dup2(sink, 1);
    for (auto _ : state) {
        // A fresh copy of the rest positions each iteration keeps every deformation starting from
        // the same points.
        ControlPoints points = mesh.controlPoints;
        deformControlPoints(fbx::Transform(1.0), mesh, points);
        benchmark::DoNotOptimize(points.data());
    }
    std::fflush(stdout);
    ::dup2(console, 1);
    ::close(console);
    ::close(sink);
    // Items are control points deformed: 100 000 per iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

}  // namespace

BENCHMARK(BM_TgaUncompressed32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaRle24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeformLargeMesh)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
