// The scene as bytes, for the trip from the reader process to the game.
// Both ends are the same program, so values travel in host byte order; the
// decoder still trusts nothing: the reader may have been cut off or its
// memory damaged by the file it read.
//
// Layout: the nodes in pre-order, root first. A node: name, kind, global
// transform, geometric offset, a flags byte (mesh, camera), the mesh, the
// camera, the diffuse texture names, the number of children. Counts are
// 32-bit; a skin cluster names its link by the link's pre-order number
// (-1: none).
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/fbx/fbx_reading.h"

namespace fbx {

namespace {

// Bits of the flags byte written after a node's transforms; a node with both a mesh and a camera
// carries 3, and readNode refuses a byte with any other bit set.
constexpr std::uint8_t hasMeshFlag = 1;
constexpr std::uint8_t hasCameraFlag = 2;

// Appends each value's raw bytes in host order to out. Counts are 32-bit, and arrays go out as one
// block of their elements' bytes.
class Writer {
public:
    template <typename T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable<T>::value, "plain values only");
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void count(std::size_t n) { value(static_cast<std::uint32_t>(n)); }
    void text(const std::string& s) {
        count(s.size());
        out += s;
    }
    template <typename T>
    void array(const std::vector<T>& values) {
        count(values.size());
        // An empty vector adds only its zero count, and its data pointer is never touched.
        if (!values.empty()) out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
    std::string out;
};

// Walks at towards end, checking the bytes left before each read. fail keeps only the first
// reason. corners and points are running totals over the whole scene, which readNode checks
// against the limits.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : at(bytes), end(bytes + size) {}

    template <typename T>
    bool value(T& v) {
        if (static_cast<std::size_t>(end - at) < sizeof v) return fail("the scene data ends early");
        std::memcpy(&v, at, sizeof v);
        at += sizeof v;
        return true;
    }
    // A count of items of itemBytes each that the bytes left can hold.
    bool count(std::size_t& n, std::size_t itemBytes) {
        std::uint32_t raw = 0;
        if (!value(raw)) return false;
        // Dividing the bytes left avoids overflowing raw times itemBytes. With 100 bytes left and
        // 12-byte items, 8 passes and 9 is refused. An itemBytes of 0 skips the check.
        if (itemBytes != 0 && raw > static_cast<std::size_t>(end - at) / itemBytes)
            return fail("the scene data ends early");
        n = raw;
        return true;
    }
    bool text(std::string& s) {
        std::size_t n = 0;
        if (!count(n, 1)) return false;
        // count with an item size of 1 has already shown that n bytes remain.
        s.assign(reinterpret_cast<const char*>(at), n);
        at += n;
        return true;
    }
    template <typename T>
    bool array(std::vector<T>& values) {
        std::size_t n = 0;
        if (!count(n, sizeof(T))) return false;
        // The resize comes only after count has shown the bytes exist, so a damaged count cannot
        // ask for more memory than the input holds.
        values.resize(n);
        if (n != 0) std::memcpy(values.data(), at, n * sizeof(T));
        at += n * sizeof(T);
        return true;
    }
    // Returns false so callers can write return r.fail(...). A later reason never replaces the
    // first one.
    bool fail(const char* why) {
        if (error.empty()) error = why;
        return false;
    }
    bool atEnd() const { return at == end; }

    std::string error;
    std::size_t corners = 0, points = 0;

private:
    const std::uint8_t* at;
    const std::uint8_t* end;
};

void writeTransform(Writer& w, const Transform& t) {
    // Sixteen values, column by column; readTransform reads them back in the same order.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) w.value(t[column][row]);
}

bool readTransform(Reader& r, Transform& t) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!r.value(t[column][row])) return false;
    return true;
}

using NodeNumbers = std::unordered_map<const Node*, std::int32_t>;

// Pre-order numbers of the nodes, for the skin links.
void numberNodes(const Node& node, NodeNumbers& numbers) {
    // Numbering by the map's size before insertion follows pre-order. A root with children A
    // (child C) and B gives root 0, A 1, C 2, B 3, which matches the order in which readNode
    // records nodes.
    numbers.emplace(&node, static_cast<std::int32_t>(numbers.size()));
    for (const auto& child : node.children) numberNodes(*child, numbers);
}

void writeMesh(Writer& w, const Mesh& mesh, const NodeNumbers& numbers) {
    w.array(mesh.controlPoints);
    w.array(mesh.polygonStarts);
    w.array(mesh.cornerPoints);
    w.array(mesh.uvs);
    w.array(mesh.normals);
    w.array(mesh.sourceMeshes);
    w.count(mesh.blendShapes.size());
    for (const BlendShape& shape : mesh.blendShapes) {
        w.text(shape.name);
        w.array(shape.positions);
        w.value(static_cast<std::uint8_t>(shape.hasWeightCurve));
        w.value(shape.weightAtTimeZero);
    }
    w.value(static_cast<std::int32_t>(mesh.skinLinkMode));
    w.count(mesh.skinClusters.size());
    for (const SkinCluster& cluster : mesh.skinClusters) {
        w.text(cluster.linkName);
        const auto link = numbers.find(cluster.link);
        // A link that is not in the tree, a null one included, goes out as -1 and is read back as
        // no link.
        w.value(link == numbers.end() ? std::int32_t{-1} : link->second);
        writeTransform(w, cluster.bindOffset);
        w.count(cluster.weights.size());
        for (const SkinWeight& weight : cluster.weights) {
            w.value(static_cast<std::int32_t>(weight.controlPoint));
            w.value(weight.weight);
        }
    }
}

void writeNode(Writer& w, const Node& node, const NodeNumbers& numbers) {
    w.text(node.name);
    w.value(static_cast<std::int32_t>(node.kind));
    writeTransform(w, node.globalTransform);
    writeTransform(w, node.geometricOffset);
    w.value(static_cast<std::uint8_t>((node.mesh ? hasMeshFlag : 0) | (node.camera ? hasCameraFlag : 0)));
    if (node.mesh) writeMesh(w, *node.mesh, numbers);
    if (node.camera) {
        const Camera& c = *node.camera;
        for (double v : {c.fieldOfViewDegrees, c.aspect, c.nearPlane, c.farPlane, c.orthographicWidth}) w.value(v);
    }
    w.count(node.diffuseTextures.size());
    for (const std::string& name : node.diffuseTextures) w.text(name);
    w.count(node.children.size());
    for (const auto& child : node.children) writeNode(w, *child, numbers);
}

// Starts of the polygons: from 0, never falling, ending at the corner count.
bool polygonListIsSound(const Mesh& mesh) {
    // The last start marks the end of the corners, so {0, 3, 7} over 7 corners is a triangle and a
    // quad. An empty start list is sound only with no corners.
    if (mesh.polygonStarts.empty()) return mesh.cornerPoints.empty();
    if (mesh.polygonStarts.front() != 0) return false;
    for (std::size_t i = 1; i < mesh.polygonStarts.size(); ++i)
        if (mesh.polygonStarts[i] < mesh.polygonStarts[i - 1]) return false;
    return static_cast<std::size_t>(mesh.polygonStarts.back()) == mesh.cornerPoints.size();
}

// A skin cluster's link is held as its pre-order number until the whole tree is read, since it may
// name a node that comes later.
struct PendingLink {
    SkinCluster* cluster;
    std::int32_t index;
};

bool readMesh(Reader& r, Mesh& mesh, std::vector<PendingLink>& links) {
    if (!r.array(mesh.controlPoints) || !r.array(mesh.polygonStarts) || !r.array(mesh.cornerPoints) ||
        !r.array(mesh.uvs) || !r.array(mesh.normals) || !r.array(mesh.sourceMeshes))
        return false;
    if (!polygonListIsSound(mesh)) return r.fail("a polygon list is damaged");
    r.corners += mesh.cornerPoints.size();
    r.points += mesh.controlPoints.size();
    std::size_t shapes = 0;
    // Every shape takes at least its name's and its positions' counts.
    if (!r.count(shapes, 8)) return false;
    mesh.blendShapes.resize(shapes);
    for (BlendShape& shape : mesh.blendShapes) {
        std::uint8_t curve = 0;
        if (!r.text(shape.name) || !r.array(shape.positions) || !r.value(curve) || !r.value(shape.weightAtTimeZero))
            return false;
        // The curve flag was written from a bool, so only 0 or 1 is accepted.
        if (curve > 1) return r.fail("a damaged blend shape");
        shape.hasWeightCurve = curve != 0;
        r.points += shape.positions.size();
    }
    std::int32_t mode = 0;
    if (!r.value(mode)) return false;
    // The mode is range-checked before the cast, so the enum never holds a value it has no name
    // for.
    if (mode < 0 || mode > static_cast<std::int32_t>(SkinLinkMode::TotalOne)) return r.fail("unknown skin link mode");
    mesh.skinLinkMode = static_cast<SkinLinkMode>(mode);
    std::size_t clusters = 0;
    // The smallest cluster: a name count (4), the link (4), a bind offset of 16 doubles (128) and
    // a weight count (4), 140 bytes in all.
    if (!r.count(clusters, 4 + 4 + 16 * 8 + 4)) return false;
    mesh.skinClusters.resize(clusters);
    for (SkinCluster& cluster : mesh.skinClusters) {
        std::int32_t link = -1;
        std::size_t weights = 0;
        if (!r.text(cluster.linkName) || !r.value(link) || !readTransform(r, cluster.bindOffset) ||
            !r.count(weights, 4 + 8))
            return false;
        cluster.weights.resize(weights);
        for (SkinWeight& weight : cluster.weights) {
            std::int32_t point = 0;
            if (!r.value(point) || !r.value(weight.weight)) return false;
            weight.controlPoint = point;
        }
        // The cluster's address stays valid because skinClusters is not resized after the loop
        // starts.
        links.push_back({&cluster, link});
    }
    return true;
}

bool readNode(Reader& r, Node& node, int depth, std::vector<Node*>& order, std::vector<PendingLink>& links) {
    // The depth is checked first, so a damaged tree recurses at most maxNodeDepth + 1 levels.
    if (depth > maxNodeDepth) return r.fail("node tree deeper than the limit");
    // The node is recorded before its children, so its place in order is its pre-order number, the
    // one numberNodes gave when writing.
    order.push_back(&node);
    std::int32_t kind = 0;
    std::uint8_t flags = 0;
    if (!r.text(node.name) || !r.value(kind) || !readTransform(r, node.globalTransform) ||
        !readTransform(r, node.geometricOffset) || !r.value(flags))
        return false;
    if (kind < 0 || kind > static_cast<std::int32_t>(NodeKind::Skeleton)) return r.fail("unknown node kind");
    if (flags & ~(hasMeshFlag | hasCameraFlag)) return r.fail("unknown node flags");
    node.kind = static_cast<NodeKind>(kind);
    if (flags & hasMeshFlag) {
        node.mesh = std::make_unique<Mesh>();
        if (!readMesh(r, *node.mesh, links)) return false;
    }
    if (flags & hasCameraFlag) {
        node.camera = std::make_unique<Camera>();
        Camera& c = *node.camera;
        for (double* v : {&c.fieldOfViewDegrees, &c.aspect, &c.nearPlane, &c.farPlane, &c.orthographicWidth})
            if (!r.value(*v)) return false;
    }
    std::size_t textures = 0;
    if (!r.count(textures, 4)) return false;
    node.diffuseTextures.resize(textures);
    for (std::string& name : node.diffuseTextures)
        if (!r.text(name)) return false;
    // The totals are checked after each node, so reading stops at the node that crosses a limit,
    // before its children are read.
    if (r.corners > maxSceneCorners || r.points > maxScenePoints)
        return r.fail("more polygon corners or control points than the limit");
    std::size_t children = 0;
    // A node takes far more than 64 bytes; the bound only keeps a damaged
    // count from reserving memory the data cannot fill.
    if (!r.count(children, 64)) return false;
    node.children.reserve(children);
    for (std::size_t i = 0; i < children; ++i) {
        node.children.push_back(std::make_unique<Node>());
        // On failure the partial tree is left in place; decodeScene empties the root.
        if (!readNode(r, *node.children.back(), depth + 1, order, links)) return false;
    }
    return true;
}

}  // namespace

std::string encodeScene(const Scene& scene) {
    // The nodes are numbered before writing, because a cluster may link to a node written after
    // it.
    NodeNumbers numbers;
    numberNodes(scene.root, numbers);
    Writer w;
    writeNode(w, scene.root, numbers);
    return std::move(w.out);
}

bool decodeScene(const std::uint8_t* bytes, std::size_t size, Scene& scene, std::string& error) {
    // The scene is cleared before reading, so no node from a scene read earlier remains in it.
    scene.root = Node();
    Reader r(bytes, size);
    std::vector<Node*> order;
    std::vector<PendingLink> links;
    bool sound = readNode(r, scene.root, 0, order, links);
    // Bytes left over after the root's tree are refused as damage.
    if (sound && !r.atEnd()) sound = r.fail("the scene data runs on past its end");
    for (const PendingLink& link : links) {
        // Links are resolved only when the whole tree and its length are sound.
        if (!sound) break;
        if (link.index == -1) continue;
        // Any index other than -1 must name a recorded node: with 4 nodes, 5 and -2 are both
        // refused.
        if (link.index < 0 || static_cast<std::size_t>(link.index) >= order.size()) {
            sound = r.fail("a skin cluster names a node that is not there");
            break;
        }
        // The pointers in order point to nodes held by unique_ptr in scene.root's tree, so they
        // stay valid after decoding.
        link.cluster->link = order[static_cast<std::size_t>(link.index)];
    }
    if (!sound) {
        // A refused scene comes back empty, never half built.
        scene.root = Node();
        error = r.error;
        return false;
    }
    return true;
}

}  // namespace fbx
