// Triangle meshes: our own arrays with Bullet's BVH and internal-edge info
// over them, the contact smoothing that uses that info, and the cooked-mesh
// format that the cooking library writes and the SDK reads back.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/physics/engine_internal.h"

namespace nx_engine {

namespace {

constexpr std::uint32_t kCookedMagic = 0x4D435651;  // "QVCM" in memory on little-endian hosts
constexpr std::uint32_t kCookedVersion = 1;

// Preparing a mesh's inner edges (Bullet's internal-edge info) looks, from
// every triangle, at each other triangle whose bounding box overlaps its
// own: its time follows the number of these visits, 35 to 45 ns each, and
// up to 220 ns where many triangles share one edge (measured with
// bench/physics/mesh_prep_bench). A plain grid makes 15 to 17 visits per
// triangle, the generated levels' meshes 23 to 27. A mesh may make 64 per
// triangle, plus a fixed allowance (under a second even at 220 ns a visit)
// that lets every mesh of up to 2,000 triangles through. Beyond that a
// level start would take many times what a plain mesh of its size takes:
// 30,000 triangles on one spot took 40 s.
constexpr std::uint64_t kEdgeVisitsPerTriangle = 64;
constexpr std::uint64_t kEdgeVisitsAlways = 4000000;

// FNV-1a over raw bytes, continued from `hash`.
std::uint32_t fnv1a(const void* data, std::size_t size, std::uint32_t hash = 2166136261u) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// What a mesh's arrays must not hold (a vertex that is not finite, an index
// past the last vertex): the reason, or null when they are sound.
const char* arraysFault(const MeshArrays& arrays) {
    for (float v : arrays.vertices)
        if (!finite(v)) return "non-finite vertex";
    const std::size_t vertexCount = arrays.vertices.size() / 3;
    for (int index : arrays.indices)
        if (index < 0 || std::size_t(index) >= vertexCount) return "index out of range";
    return nullptr;
}

// The checksum that ends a cooked stream: FNV-1a over the vertex count, the
// triangle count and the two arrays, as the stream holds them.
std::uint32_t cookedChecksum(const MeshArrays& arrays) {
    const std::uint32_t vertexCount = static_cast<std::uint32_t>(arrays.vertices.size() / 3);
    const std::uint32_t triangleCount = static_cast<std::uint32_t>(arrays.indices.size() / 3);
    std::uint32_t hash = fnv1a(&vertexCount, 4);
    hash = fnv1a(&triangleCount, 4, hash);
    hash = fnv1a(arrays.vertices.data(), arrays.vertices.size() * sizeof(float), hash);
    return fnv1a(arrays.indices.data(), arrays.indices.size() * sizeof(int), hash);
}

// Copies a descriptor's arrays; false when the descriptor or the arrays are unsound.
bool copyMeshArrays(const NxTriangleMeshDesc& desc, MeshArrays& arrays) {
    if (!desc.isValid()) return false;
    arrays.vertices.resize(std::size_t(desc.numVertices) * 3);
    arrays.indices.resize(std::size_t(desc.numTriangles) * 3);
    const auto* points = static_cast<const unsigned char*>(desc.points);
    for (unsigned i = 0; i < desc.numVertices; ++i)
        std::memcpy(&arrays.vertices[std::size_t(i) * 3], points + std::size_t(i) * desc.pointStrideBytes,
                    3 * sizeof(float));
    const auto* triangles = static_cast<const unsigned char*>(desc.triangles);
    for (unsigned t = 0; t < desc.numTriangles; ++t)
        std::memcpy(&arrays.indices[std::size_t(t) * 3], triangles + std::size_t(t) * desc.triangleStrideBytes,
                    3 * sizeof(std::uint32_t));
    return arraysFault(arrays) == nullptr;
}

// Reads `count` items of type T in bounded chunks, so a short or
// lying stream fails before a huge allocation. False on a short read.
template <typename T>
bool readArray(const NxStream& stream, std::vector<T>& out, std::size_t count) {
    constexpr std::size_t kChunk = 1 << 16;
    out.clear();
    while (out.size() < count) {
        const std::size_t n = std::min(kChunk, count - out.size());
        const std::size_t at = out.size();
        out.resize(at + n);
        stream.readBlock(out.data() + at, static_cast<std::uint32_t>(n * sizeof(T)));
        if (stream.failed()) return false;
    }
    return true;
}

// A triangle's three corners, each with -0 made +0 (one place), turned to
// start at the least: the same for every corner the triangle is given from,
// in the same turning order. The two faces of a wall (one triangle given in
// both turning orders, as where two boxes of a level touch) stay two.
using TriangleCorners = std::array<std::array<float, 3>, 3>;

TriangleCorners cornersOf(const MeshArrays& arrays, std::size_t triangle) {
    TriangleCorners corners;
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t a = 0; a < 3; ++a)
            corners[k][a] = arrays.vertices[std::size_t(arrays.indices[triangle * 3 + k]) * 3 + a] + 0.0f;
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
    return corners;
}

std::uint64_t hashOf(const TriangleCorners& corners) {
    std::uint32_t words[9];
    std::memcpy(words, corners.data(), sizeof words);
    std::uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (std::uint32_t word : words) hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 31);
}

// The corners span no area: their cross product is zero (in double, from
// the floats as given).
bool isFlat(const TriangleCorners& c) {
    const double ux = double(c[1][0]) - c[0][0], uy = double(c[1][1]) - c[0][1], uz = double(c[1][2]) - c[0][2];
    const double vx = double(c[2][0]) - c[0][0], vy = double(c[2][1]) - c[0][1], vz = double(c[2][2]) - c[0][2];
    return uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0;
}

// Passes each triangle a query reports on, counting it.
struct CountingCallback final : btTriangleCallback {
    CountingCallback(btTriangleCallback* to, std::uint64_t& count) : inner(to), visits(count) {}
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        ++visits;
        inner->processTriangle(triangle, partId, triangleIndex);
    }
    btTriangleCallback* inner;
    std::uint64_t& visits;
};

class CookingImpl final : public NxCookingInterface {
public:
    bool initCooking() override { return true; }
    // Writes: magic, version, vertex count, triangle count, vertices (3
    // floats each), indices (3 x 32-bit each), FNV-1a checksum of the counts
    // and arrays. Host byte order. Flat and repeated triangles are dropped
    // first; the vertices stay as given.
    bool cookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) override {
        MeshArrays arrays;
        if (!copyMeshArrays(desc, arrays)) return false;
        dropFlatAndRepeatedTriangles(arrays);
        stream.writeU32(kCookedMagic);
        stream.writeU32(kCookedVersion);
        stream.writeU32(desc.numVertices);
        stream.writeU32(static_cast<std::uint32_t>(arrays.indices.size() / 3));
        stream.writeBlock(arrays.vertices.data(), static_cast<std::uint32_t>(arrays.vertices.size() * sizeof(float)));
        stream.writeBlock(arrays.indices.data(), static_cast<std::uint32_t>(arrays.indices.size() * sizeof(int)));
        stream.writeU32(cookedChecksum(arrays));
        return !stream.failed();
    }
};

}  // namespace

MeshImpl::MeshImpl(MeshArrays arrays) : arrays_(std::move(arrays)) {
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(arrays_.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(arrays_.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(arrays_.vertices.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(arrays_.vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    array_.addIndexedMesh(part, PHY_INTEGER);
    shape_ = std::make_unique<CountedShape>(&array_, true, true);
}

void MeshImpl::CountedShape::processAllTriangles(btTriangleCallback* callback, const btVector3& low,
                                                 const btVector3& high) const {
    if (!counting) {
        btBvhTriangleMeshShape::processAllTriangles(callback, low, high);
        return;
    }
    // Every query of the edge preparation is one triangle's own box, which
    // the BVH reports along with the others.
    if (visits > limit + queries) return;  // past the budget: the rest is skipped
    ++queries;
    CountingCallback counter(callback, visits);
    btBvhTriangleMeshShape::processAllTriangles(&counter, low, high);
}

std::uint64_t MeshImpl::prepareEdges(std::uint64_t limit) {
    auto* shape = static_cast<CountedShape*>(shape_.get());
    shape->counting = true;
    shape->limit = limit;
    shape->visits = shape->queries = 0;
    btGenerateInternalEdgeInfo(shape, &edgeInfo_);
    shape->counting = false;
    return shape->visits > shape->queries ? shape->visits - shape->queries : 0;
}

std::size_t dropFlatAndRepeatedTriangles(MeshArrays& arrays) {
    const std::size_t count = arrays.indices.size() / 3;
    // Open addressing, at most half full: each slot holds a kept triangle + 1
    // (its indices already moved to their new place), or 0.
    std::size_t slots = 16;
    while (slots < 2 * count) slots *= 2;
    std::vector<std::uint32_t> table(slots, 0);
    std::size_t kept = 0;
    for (std::size_t t = 0; t < count; ++t) {
        const TriangleCorners corners = cornersOf(arrays, t);
        if (isFlat(corners)) continue;
        std::size_t slot = hashOf(corners) & (slots - 1);
        while (table[slot] != 0 && cornersOf(arrays, table[slot] - 1) != corners) slot = (slot + 1) & (slots - 1);
        if (table[slot] != 0) continue;  // a repeat
        std::copy_n(arrays.indices.begin() + std::ptrdiff_t(t * 3), 3,
                    arrays.indices.begin() + std::ptrdiff_t(kept * 3));
        table[slot] = static_cast<std::uint32_t>(++kept);
    }
    arrays.indices.resize(kept * 3);
    return count - kept;
}

std::uint64_t edgeVisitBudget(std::size_t triangles) {
    return kEdgeVisitsAlways + kEdgeVisitsPerTriangle * std::uint64_t(triangles);
}

namespace {

// The mesh with its edges prepared, or null with the report's refusal set.
std::unique_ptr<MeshImpl> buildMesh(MeshArrays arrays, MeshReport& report) {
    const std::size_t triangles = arrays.indices.size() / 3;
    if (triangles == 0) {
        report.refusal = "none of its triangles has an area";
        return nullptr;
    }
    auto mesh = std::make_unique<MeshImpl>(std::move(arrays));
    const std::uint64_t budget = edgeVisitBudget(triangles);
    report.edgeVisits = mesh->prepareEdges(budget);
    if (report.edgeVisits > budget) {
        char why[128];
        std::snprintf(why, sizeof why, "too costly to prepare: its %zu triangles overlap more than %llu times",
                      triangles, static_cast<unsigned long long>(budget));
        report.refusal = why;
        return nullptr;
    }
    return mesh;
}

}  // namespace

std::unique_ptr<MeshImpl> meshFromDesc(const NxTriangleMeshDesc& desc, MeshReport& report) {
    report = MeshReport();
    MeshArrays arrays;
    if (!copyMeshArrays(desc, arrays)) {
        std::printf("Triangle mesh refused: empty or damaged mesh description\n");
        return nullptr;
    }
    dropFlatAndRepeatedTriangles(arrays);
    return buildMesh(std::move(arrays), report);
}

std::unique_ptr<MeshImpl> meshFromCookedStream(const NxStream& stream, MeshReport& report) {
    report = MeshReport();
    auto refuse = [](const char* why) -> std::unique_ptr<MeshImpl> {
        std::printf("Cooked mesh refused: %s\n", why);
        return nullptr;
    };
    const std::uint32_t magic = stream.readU32();
    if (stream.failed()) return refuse("short read");
    if (magic != kCookedMagic) return refuse("bad magic");
    const std::uint32_t version = stream.readU32();
    const std::uint32_t vertexCount = stream.readU32();
    const std::uint32_t triangleCount = stream.readU32();
    if (stream.failed()) return refuse("short read");
    if (version != kCookedVersion) return refuse("unknown version");
    // No triangle is not damage: the cooking drops flat and repeated ones,
    // and may have dropped every one (buildMesh then refuses the mesh).
    if (vertexCount == 0 || vertexCount > kMaxCookedCount || triangleCount > kMaxCookedCount)
        return refuse("counts out of range");
    MeshArrays arrays;
    if (!readArray(stream, arrays.vertices, std::size_t(vertexCount) * 3)) return refuse("short read");
    if (!readArray(stream, arrays.indices, std::size_t(triangleCount) * 3)) return refuse("short read");
    const std::uint32_t checksum = stream.readU32();
    if (stream.failed()) return refuse("short read");
    if (cookedChecksum(arrays) != checksum) return refuse("bad checksum");
    if (const char* fault = arraysFault(arrays)) return refuse(fault);
    return buildMesh(std::move(arrays), report);
}

// Smooths contacts on inner edges of triangle meshes (no bounce where two
// level triangles meet). The manifold's body 0 is the convex side, body 1 the
// mesh triangle. Bullet turns the normal of an inner-edge contact to the face
// normal but leaves the contact point where the edge test put it, off the
// ball's foot; on a rolling ball such a point sweeps into the floor and the
// solver throws the ball up. For balls the point is put back on the line
// through the centre along the corrected normal.
bool adjustMeshEdgeContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                           const btCollisionObjectWrapper* wrap1, int partId1, int index1) {
    if (wrap1->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return true;
    btAdjustInternalEdgeContacts(point, wrap1, wrap0, partId1, index1);
    if (wrap0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btTransform& sphereFrame = wrap0->getWorldTransform();
        const btScalar radius = static_cast<const btSphereShape*>(wrap0->getCollisionShape())->getRadius();
        const btVector3& normal = point.m_normalWorldOnB;
        // Distance along the (corrected) normal: how far the triangle's
        // nearest vertex lies below the ball's surface. With the edge's own
        // distance kept, the ball would sink until the edge test agreed.
        const auto* triangle = static_cast<const btTriangleShape*>(wrap1->getCollisionShape());
        const btTransform& meshFrame = wrap1->getWorldTransform();
        btScalar nearest = BT_LARGE_FLOAT;
        for (const btVector3& corner : triangle->m_vertices1)
            nearest = std::min(nearest, (sphereFrame.getOrigin() - meshFrame * corner).dot(normal));
        point.m_distance1 = nearest - radius;
        point.m_positionWorldOnA = sphereFrame.getOrigin() - normal * radius;
        point.m_positionWorldOnB = point.m_positionWorldOnA - normal * point.m_distance1;
        point.m_localPointA = sphereFrame.invXform(point.m_positionWorldOnA);
        point.m_localPointB = meshFrame.invXform(point.m_positionWorldOnB);
    }
    return true;
}

}  // namespace nx_engine

bool NxTriangleMeshDesc::isValid() const {
    if (numVertices == 0 || numTriangles == 0 || !points || !triangles) return false;
    if (numVertices > nx_engine::kMaxCookedCount || numTriangles > nx_engine::kMaxCookedCount) return false;
    if (pointStrideBytes < 3 * sizeof(float)) return false;
    if (flags != 0) return false;  // only 32-bit indices are read
    if (triangleStrideBytes < 3 * sizeof(std::uint32_t)) return false;
    return true;
}

NxCookingInterface* NxGetCookingLib(unsigned sdkVersion) {
    static nx_engine::CookingImpl cooking;
    return sdkVersion == NxSdkVersion ? &cooking : nullptr;
}
