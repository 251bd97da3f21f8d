// Triangle meshes and an in-memory stream for the physics engine's tests and
// benchmarks.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/physics/nx.h"

// An in-memory stream; a read past the end fails like a short file, and so
// does every read after it.
class MemoryStream : public NxStream {
public:
    std::uint8_t readU8() const override { return readValue<std::uint8_t>(); }
    std::uint16_t readU16() const override { return readValue<std::uint16_t>(); }
    std::uint32_t readU32() const override { return readValue<std::uint32_t>(); }
    float readF32() const override { return readValue<float>(); }
    double readF64() const override { return readValue<double>(); }
    void readBlock(void* buffer, std::uint32_t size) const override {
        if (failed_ || at_ + size > bytes.size()) {
            failed_ = true;
            std::memset(buffer, 0, size);
            return;
        }
        std::memcpy(buffer, bytes.data() + at_, size);
        at_ += size;
    }
    NxStream& writeU8(std::uint8_t v) override { return writeBlock(&v, sizeof v); }
    NxStream& writeU16(std::uint16_t v) override { return writeBlock(&v, sizeof v); }
    NxStream& writeU32(std::uint32_t v) override { return writeBlock(&v, sizeof v); }
    NxStream& writeF32(float v) override { return writeBlock(&v, sizeof v); }
    NxStream& writeF64(double v) override { return writeBlock(&v, sizeof v); }
    NxStream& writeBlock(const void* buffer, std::uint32_t size) override {
        const auto* p = static_cast<const unsigned char*>(buffer);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    bool failed() const override { return failed_; }
    void rewind() {
        at_ = 0;
        failed_ = false;
    }
    std::vector<unsigned char> bytes;

private:
    template <typename T>
    T readValue() const {
        T value{};
        readBlock(&value, sizeof value);
        return value;
    }
    mutable std::size_t at_ = 0;
    mutable bool failed_ = false;
};

// A mesh description over points (x, y, z) and triangles (three indices).
inline NxTriangleMeshDesc triangleMeshDesc(const std::vector<float>& points,
                                           const std::vector<std::uint32_t>& indices) {
    NxTriangleMeshDesc d;
    d.numVertices = unsigned(points.size() / 3);
    d.numTriangles = unsigned(indices.size() / 3);
    d.pointStrideBytes = 12;
    d.triangleStrideBytes = 12;
    d.points = points.data();
    d.triangles = indices.data();
    return d;
}

// Triangles given corner by corner, every corner its own vertex (as the
// level geometry arrives).
struct Soup {
    void add(NxVec3 a, NxVec3 b, NxVec3 c) {
        for (const NxVec3& p : {a, b, c}) {
            indices.push_back(std::uint32_t(points.size() / 3));
            points.insert(points.end(), {p.x, p.y, p.z});
        }
    }
    unsigned triangles() const { return unsigned(indices.size() / 3); }
    NxTriangleMeshDesc desc() const { return triangleMeshDesc(points, indices); }
    // Thin triangles round one centre, 10 long: every one's box holds the
    // centre, so each overlaps all the others.
    static Soup fan(int segments) {
        Soup s;
        const float step = 6.2831853f / float(segments);
        for (int i = 0; i < segments; ++i)
            s.add(NxVec3(0, 0, 0), NxVec3(10 * std::cos(i * step), 0, 10 * std::sin(i * step)),
                  NxVec3(10 * std::cos((i + 1) * step), 0, 10 * std::sin((i + 1) * step)));
        return s;
    }
    std::vector<float> points;
    std::vector<std::uint32_t> indices;
};
