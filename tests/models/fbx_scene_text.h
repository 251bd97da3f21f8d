// Hand-written ASCII FBX 7.4 scenes with what the game's generator never
// writes: blend shapes with animated weights, skins, cameras and materials
// with diffuse textures. Object ids are chosen by the caller. The file frame,
// arrays and node lines are the loader tests' own (fbx_text.h).
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fbx_text.h"

namespace scenetext {

using fbxtext::array;

// Scene keeps object blocks in `objects` and connection lines apart, and text() joins them into
// one file, so objects and connections may be added in any order; nothing checks that ids are
// unique or that a connection names an object that was written.
struct Scene {
    std::ostringstream objects;
    std::vector<std::string> connections;

    // An object-to-object link from child to parent; connect(5, 3) records C: "OO",5,3.
    void connect(long child, long parent) {
        connections.push_back("C: \"OO\"," + std::to_string(child) + "," + std::to_string(parent));
    }
    // An object-to-property link that also names the parent's property the child is tied to, in
    // quotes; deformPercentCurve uses it to tie a curve node to a channel's DeformPercent.
    void connectProperty(long child, long parent, const std::string& property) {
        connections.push_back("C: \"OP\"," + std::to_string(child) + "," + std::to_string(parent) + ",\"" + property +
                              "\"");
    }

    // A mesh geometry; polygons use FBX's convention (last corner -(i+1)).
    // materials: one material slot per polygon (empty: no material layer).
    void mesh(long id, const std::vector<double>& vertices, const std::vector<int>& polygons,
              const std::vector<int>& materials = {}) {
        // The geometry is named "g" plus its id and gets its vertex and polygon arrays first; the
        // block stays open until the closing line after the layer.
        objects << "\tGeometry: " << id << ", \"Geometry::g" << id << "\", \"Mesh\" {\n"
                << array("Vertices", vertices) << array("PolygonVertexIndex", polygons) << "\t\tGeometryVersion: 124\n";
        // The material element is written only for a nonempty list; ByPolygon with IndexToDirect
        // makes entry i the material slot of polygon i.
        if (!materials.empty())
            objects
                << "\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"\"\n"
                << "\t\t\tMappingInformationType: \"ByPolygon\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t"
                << array("Materials", materials) << "\t\t}\n";
        // Layer 0 is always written, but it refers to the material element only when one was
        // written above, so a mesh without materials gets an empty layer.
        objects << "\t\tLayer: 0 {\n\t\t\tVersion: 100\n";
        if (!materials.empty())
            objects
                << "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n";
        objects << "\t\t}\n\t}\n";
    }

    // A node; type "Mesh", "Null", "LimbNode" or "Camera".
    void model(long id, const std::string& name, const std::string& type, double x = 0, double y = 0, double z = 0) {
        // Only a translation property is passed to fbxtext::model, so every node made here has no
        // rotation or scale of its own.
        objects << fbxtext::model(id, name, type, {fbxtext::translation(x, y, z)});
    }

    // A skeleton attribute with no properties; connecting it to a "LimbNode" model is left to the
    // caller.
    void limbAttribute(long id) {
        objects << "\tNodeAttribute: " << id
                << ", \"NodeAttribute::\", \"LimbNode\" {\n\t\tTypeFlags: \"Skeleton\"\n\t}\n";
    }

    // The five numbers go through the stream's default formatting, six significant digits, so a
    // value such as 0.1234567 reaches the file rounded.
    void cameraAttribute(long id, double fieldOfView, double nearPlane, double farPlane, double aspectWidth,
                         double aspectHeight) {
        objects << "\tNodeAttribute: " << id << ", \"NodeAttribute::cam\", \"Camera\" {\n\t\tProperties70:  {\n"
                << "\t\t\tP: \"FieldOfView\", \"FieldOfView\", \"\", \"A\"," << fieldOfView << "\n"
                << "\t\t\tP: \"NearPlane\", \"double\", \"Number\", \"\"," << nearPlane << "\n"
                << "\t\t\tP: \"FarPlane\", \"double\", \"Number\", \"\"," << farPlane << "\n"
                << "\t\t\tP: \"AspectWidth\", \"double\", \"Number\", \"\"," << aspectWidth << "\n"
                << "\t\t\tP: \"AspectHeight\", \"double\", \"Number\", \"\"," << aspectHeight << "\n"
                << "\t\t}\n\t\tTypeFlags: \"Camera\"\n\t\tGeometryVersion: 124\n\t}\n";
    }

    // The blend shape holds no data itself; its channels and its geometry are tied to it only by
    // the caller's connect calls.
    void blendShape(long id) {
        objects << "\tDeformer: " << id << ", \"Deformer::morph\", \"BlendShape\" {\n\t\tVersion: 100\n\t}\n";
    }

    // A channel with its one shape (offsets per listed control point).
    void shapeChannel(long channelId, long shapeId, const std::string& name, const std::vector<int>& indexes,
                      const std::vector<double>& offsets) {
        // The channel starts at DeformPercent 0 with one full weight of 100; the shape geometry
        // lists its control point indexes, three offset numbers per index, and zero normals sized
        // to match the offsets.
        objects << "\tDeformer: " << channelId << ", \"SubDeformer::" << name << "\", \"BlendShapeChannel\" {\n"
                << "\t\tVersion: 100\n\t\tDeformPercent: 0\n"
                << array("FullWeights", std::vector<int>{100}) << "\t}\n";
        objects << "\tGeometry: " << shapeId << ", \"Geometry::" << name << "\", \"Shape\" {\n\t\tVersion: 100\n"
                << array("Indexes", indexes) << array("Vertices", offsets)
                << array("Normals", std::vector<double>(offsets.size(), 0.0)) << "\t}\n";
        // Only the shape is connected to its channel here; the channel still has to be connected
        // to the blend shape by the caller.
        connect(shapeId, channelId);
    }

    // One take with one layer; curves hang below it.
    void animationStack(long stackId, long layerId) {
        // The stack and its single layer are written together, and the layer is connected to the
        // stack so curves placed on the layer belong to this take.
        objects << "\tAnimationStack: " << stackId << ", \"AnimStack::Take 001\", \"\" {\n\t\tProperties70:  {\n"
                << "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",46186158000\n\t\t}\n\t}\n"
                << "\tAnimationLayer: " << layerId << ", \"AnimLayer::BaseLayer\", \"\" {\n\t}\n";
        connect(layerId, stackId);
    }

    // The channel's DeformPercent: value at time 0 (seconds 0) and at 1 s.
    void deformPercentCurve(long layerId, long curveNodeId, long curveId, long channelId, double atZero, double atOne) {
        // The curve node's own DeformPercent is atZero, matching the first key, and the curve
        // holds the two keys with values atZero and atOne and one set of key attributes shared by
        // both.
        objects << "\tAnimationCurveNode: " << curveNodeId << ", \"AnimCurveNode::DeformPercent\", \"\" {\n"
                << "\t\tProperties70:  {\n\t\t\tP: \"d|DeformPercent\", \"Number\", \"\", \"A\"," << atZero
                << "\n\t\t}\n\t}\n"
                << "\tAnimationCurve: " << curveId << ", \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4008\n"
                << array("KeyTime", std::vector<long long>{0, 46186158000LL})
                << array("KeyValueFloat", std::vector<double>{atZero, atOne})
                << array("KeyAttrFlags", std::vector<int>{24836})
                << array("KeyAttrDataFloat", std::vector<int>{0, 0, 255790911, 0})
                << array("KeyAttrRefCount", std::vector<int>{2}) << "\t}\n";
        // Three links: the node to the layer, the node to the channel's DeformPercent, and the
        // curve to the node's d|DeformPercent.
        connect(curveNodeId, layerId);
        connectProperty(curveNodeId, channelId, "DeformPercent");
        connectProperty(curveId, curveNodeId, "d|DeformPercent");
    }

    // An empty skin; its clusters and the geometry it deforms are connected by the caller.
    void skin(long id) {
        objects << "\tDeformer: " << id
                << ", \"Deformer::skin\", \"Skin\" {\n\t\tVersion: 101\n\t\tLink_DeformAcuracy: 50\n\t}\n";
    }

    // transform: the mesh's bind space into the link's bind space (the
    // file's "Transform"); transformLink: the link's bind placement. Both
    // column-major, 16 numbers.
    void cluster(long id, const std::vector<int>& indexes, const std::vector<double>& weights,
                 const std::vector<double>& transform, const std::vector<double>& transformLink) {
        // Indexes and weights pair up entry by entry, and both matrices are expected as 16
        // numbers, as translation() returns; no lengths are checked here.
        objects << "\tDeformer: " << id << ", \"SubDeformer::cluster" << id << "\", \"Cluster\" {\n\t\tVersion: 100\n"
                << array("Indexes", indexes) << array("Weights", weights) << array("Transform", transform)
                << array("TransformLink", transformLink) << "\t}\n";
    }

    // A lambert material with an empty Properties70 block, so it carries no colors of its own.
    void material(long id, const std::string& name) {
        objects << "\tMaterial: " << id << ", \"Material::" << name << "\", \"\" {\n\t\tVersion: 102\n"
                << "\t\tShadingModel: \"lambert\"\n\t\tProperties70:  {\n\t\t}\n\t}\n";
    }

    // The same path is written as both FileName and RelativeFilename.
    void texture(long id, const std::string& fileName) {
        objects << "\tTexture: " << id << ", \"Texture::t" << id << "\", \"\" {\n\t\tType: \"TextureVideoClip\"\n"
                << "\t\tVersion: 202\n\t\tTextureName: \"Texture::t" << id << "\"\n\t\tFileName: \"" << fileName
                << "\"\n"
                << "\t\tRelativeFilename: \"" << fileName << "\"\n\t}\n";
    }

    // fileStart leaves the Objects section open, which is why the closing brace follows the
    // objects; each connection is then written on its own tab-indented line, and because the
    // method is const it can be called again after more objects are added.
    std::string text() const {
        std::ostringstream out;
        out << fbxtext::fileStart() << objects.str() << "}\nConnections:  {\n";
        for (const std::string& c : connections) out << "\t" << c << "\n";
        out << "}\n";
        return out.str();
    }
};

// Column-major translation, as FBX stores matrices.
inline std::vector<double> translation(double x, double y, double z) {
    // The offsets fill elements 12 to 14, the fourth column; translation(1, 2, 3) ends with 1, 2,
    // 3, 1.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

}  // namespace scenetext
