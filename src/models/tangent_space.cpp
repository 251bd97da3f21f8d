// Per-triangle tangent space for normal mapping. All arithmetic is in 32-bit
// floats; the three vectors are given to every corner of their triangle.
#include <cmath>
#include <cstdio>

#include "models/models.h"

namespace {

// Divides by the float length (square root, reciprocal, three products).
// A vector that cannot be normalised (zero or not finite) becomes fallback.
glm::vec3 normalizeOr(glm::vec3 v, glm::vec3 fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float inverse = 1.0f / length;
    const glm::vec3 n(v.x * inverse, v.y * inverse, v.z * inverse);
    if (!(length > 0.0f) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return fallback;
    return n;
}

// Value i of a double array as a float; missing values count as zero.
float valueAt(const std::vector<double>& values, std::size_t i) {
    return i < values.size() ? static_cast<float>(values[i]) : 0.0f;
}

}  // namespace

TriangleBasis computeTriangleBasis(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec2 st0, glm::vec2 st1,
                                   glm::vec2 st2) {
    const glm::vec3 xAxis(1.0f, 0.0f, 0.0f), yAxis(0.0f, 1.0f, 0.0f), zAxis(0.0f, 0.0f, 1.0f);
    const glm::vec3 e1 = p0 - p2, e2 = p1 - p2;
    const float ds1 = st0.x - st2.x, dt1 = st0.y - st2.y;
    const float ds2 = st1.x - st2.x, dt2 = st1.y - st2.y;
    const float det = ds1 * dt2 - ds2 * dt1;
    // Degenerate when det + 0.5 truncates to 0, i.e. -1.5 < det < 0.5 (the
    // band is deliberately lopsided). Compared with the band's edges
    // directly: det + 0.5 in float would round 0.49999997 up to 1 and out of
    // the band. A NaN counts as degenerate; no int conversion is involved.
    if (!(det <= -1.5f || det >= 0.5f)) return {xAxis, yAxis, zAxis};

    const float r = 1.0f / det;
    const glm::vec3 t = r * (dt2 * e1 - dt1 * e2);
    const glm::vec3 b = r * (ds1 * e2 - ds2 * e1);
    const glm::vec3 n = glm::cross(t, b);
    const glm::vec3 p = glm::cross(b, n);
    const glm::vec3 q = glm::cross(n, t);
    const glm::vec3 rr = glm::cross(t, b);
    // Not the rows of the inverse of (T, B, N): the sign pattern below is
    // what the shaders were written against.
    return {normalizeOr(glm::vec3(p.x, -q.x, rr.x), xAxis), normalizeOr(glm::vec3(-p.y, q.y, -rr.y), yAxis),
            normalizeOr(glm::vec3(p.z, -q.z, rr.z), zAxis)};
}

void buildTangentSpace(Sphere* record) {
    if (!record) return;
    std::printf("INDICES COUNT: %d\n", record->vertexCount);
    const int triangles = record->vertexCount > 0 ? record->vertexCount / 3 : 0;
    const std::vector<double>& positions = record->positions;
    const std::vector<double>& uvs = record->uvs;
    record->tangents.clear();
    record->binormals.clear();
    record->basisNormals.clear();
    for (int k = 0; k < triangles; ++k) {
        const std::size_t pi = 9 * static_cast<std::size_t>(k), ti = 6 * static_cast<std::size_t>(k);
        glm::vec3 corner[3];
        glm::vec2 st[3];
        for (std::size_t c = 0; c < 3; ++c) {
            corner[c] = glm::vec3(valueAt(positions, pi + 3 * c), valueAt(positions, pi + 3 * c + 1),
                                  valueAt(positions, pi + 3 * c + 2));
            st[c] = glm::vec2(valueAt(uvs, ti + 2 * c), valueAt(uvs, ti + 2 * c + 1));
        }
        const TriangleBasis basis = computeTriangleBasis(corner[0], corner[1], corner[2], st[0], st[1], st[2]);
        for (int c = 0; c < 3; ++c) {
            record->tangents.push_back(basis.tangent);
            record->binormals.push_back(basis.binormal);
            record->basisNormals.push_back(basis.basisNormal);
        }
    }
    std::printf("TEX: %zu\n", uvs.size());
    std::printf("NORM: %zu\n", record->normals.size());
    std::printf("VERT: %zu\n", positions.size());
    std::printf("TANG: %zu\n", record->tangents.size());
    copyTangentArray(record);
    copyBinormalArray(record);
    copyBasisNormalArray(record);
}
