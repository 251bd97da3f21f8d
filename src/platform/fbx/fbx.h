// A thin view of an FBX file read through Assimp: the node tree with names,
// global transforms and meshes as polygon lists over control points. It
// hides Assimp's pivot-chain helper nodes ("$AssimpFbx$") so that every node
// here is one node of the file. Nothing of Assimp leaks out of this header.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace fbx {

// Column-major 4x4 double transform; A * B applied to a point is A(B(point)).
using Transform = glm::dmat4;

// What a node carries, as far as the reader tells.
enum class NodeKind { None, Mesh, Camera, Light, Skeleton };

struct Node;

// A blend shape of a mesh: where each control point goes at full weight.
struct BlendShape {
    std::string name;
    std::vector<glm::dvec3> positions;  // absolute, one per control point, in the mesh's local space
    bool hasWeightCurve = false;        // an animation drives the weight (shapes without one are not applied)
    double weightAtTimeZero = 0.0;      // that weight at time zero as a fraction: the file's percent / 100
};

// How the clusters of a skin combine (the file's link mode).
enum class SkinLinkMode { Normalize = 0, Additive = 1, TotalOne = 2 };

struct SkinWeight {
    int controlPoint;
    double weight;
};

// One bone's hold on a mesh.
struct SkinCluster {
    std::string linkName;
    const Node* link = nullptr;  // the bone node of the same scene; null: the cluster is skipped
    Transform bindOffset{1.0};  // mesh space at bind time into the link's space at bind time (link bind^-1 x mesh bind)
    std::vector<SkinWeight> weights;  // in list order
};

// A camera attribute, as far as the reader tells. Position and orientation
// come from the node's transform (the camera looks along its local +x).
struct Camera {
    double fieldOfViewDegrees = 0.0;  // the file's FieldOfView
    double aspect = 0.0;              // width / height; 0 when unknown
    double nearPlane = 0.0, farPlane = 0.0;
    double orthographicWidth = 0.0;  // > 0 for an orthographic camera
};

// A mesh in the file's own (local, untransformed) coordinates. Every polygon
// corner refers to a control point; uvs and normals, when present, hold one
// entry per control point (the reader has resolved the file's mapping).
struct Mesh {
    std::vector<glm::dvec3> controlPoints;
    std::vector<int> polygonStarts;   // first corner of each polygon in cornerPoints, plus a final end entry
    std::vector<int> cornerPoints;    // control-point index per corner, polygon after polygon
    std::vector<glm::dvec2> uvs;      // texture channel 0; empty when the mesh has none
    std::vector<glm::dvec3> normals;  // empty when the mesh has none

    int polygonCount() const { return polygonStarts.empty() ? 0 : static_cast<int>(polygonStarts.size()) - 1; }
    int polygonSize(int polygon) const { return polygonStarts[polygon + 1] - polygonStarts[polygon]; }
    // Control-point index of a corner; -1 outside the polygon list.
    int cornerPoint(int polygon, int corner) const;

    // Deformers, filled after the node tree is built.
    std::vector<unsigned> sourceMeshes;  // the reader's mesh numbers merged into this one, in order
    std::vector<BlendShape> blendShapes;
    SkinLinkMode skinLinkMode = SkinLinkMode::Normalize;
    std::vector<SkinCluster> skinClusters;
};

struct Node {
    std::string name;
    NodeKind kind = NodeKind::None;
    Transform globalTransform{1.0};  // placement in the scene at time zero
    Transform geometricOffset{1.0};  // geometric translation/rotation/scaling of the node's own geometry
    std::unique_ptr<Mesh> mesh;      // set when kind is Mesh
    std::unique_ptr<Camera> camera;  // set when kind is Camera
    std::vector<std::string>
        diffuseTextures;  // file names on the diffuse colour of the node's materials, material order
    std::vector<std::unique_ptr<Node>> children;
};

struct Scene {
    Node root;  // the file's root node; its children are the top-level nodes
};

// Reads an FBX file into scene (replacing its content). Assimp reads it in a
// separate, limited process, so a hostile file cannot bring the game down.
// On failure returns false, leaves scene empty and puts a one-line reason
// (printable, no newline) in error.
bool importScene(const std::string& hostPath, Scene& scene, std::string& error);

}  // namespace fbx
