// The loading-time scene camera and the walk's debug drawing: fixed-function
// GL calls that nothing else in the game reads. They run only when a
// compatibility (fixed-function) context is current; with no context (the
// first load, before the window exists) or a core/forward-compatible one
// (the game's usual context) they do nothing at all, so they never leave a
// GL error for the play frame's report. Internal to the loader.
#pragma once

#include <string>
#include <vector>

#include "platform/fbx/fbx.h"

// The file format's camera properties, with its defaults.
struct CameraProperties {
    std::string name;
    glm::dvec3 position{0.0};            // "Position", scene space
    glm::dvec3 upVector{0.0, 1.0, 0.0};  // "UpVector"
    glm::dvec3 interestPosition{0.0};    // "InterestPosition", scene space
    double roll = 0.0;                   // degrees
    double fieldOfView = 40.0;           // degrees
    double fieldOfViewX = 40.0, fieldOfViewY = 40.0;
    double focalLength = 34.89327;  // millimetres
    double nearPlane = 10.0, farPlane = 4000.0;
    int projectionType = 0;  // 0 perspective, 1 orthographic
    int apertureMode = 2;    // 0 horizontal and vertical, 1 horizontal, 2 vertical, 3 focal length
    double apertureWidth = 0.816, apertureHeight = 0.612;  // inches
    double squeezeRatio = 1.0, pixelRatio = 1.0;
};

// A camera node of an imported scene, copied out of it so the list outlives the scene.
struct SceneCameraNode {
    std::string name;
    fbx::Transform globalTransform{1.0};  // scene space, time zero
    CameraProperties camera;
};

// Camera nodes of the last imported scene, in walk order.
extern std::vector<SceneCameraNode> sceneCameras;

// The seven producer cameras every scene has ("Producer Perspective", ...).
const std::vector<CameraProperties>& producerCameras();

// The camera a scene's global settings name, and its node when it is one of sceneCameras.
struct CameraChoice {
    const CameraProperties* camera = nullptr;
    SceneCameraNode* node = nullptr;
};
// Resolves the default camera name: a producer camera by name, "Camera
// Switcher" (index 0 without a switch curve), or a node of sceneCameras;
// anything unknown is the producer perspective camera.
CameraChoice findCurrentCamera(const std::string& defaultCameraName);
// Writes the node's global translation into its camera's "Position".
void refreshCameraFromNode(SceneCameraNode& node);
// True for the seven producer cameras.
bool isStandardViewCamera(const CameraProperties* camera);

// The projection and look-at that applySceneCamera sets.
struct SceneView {
    bool perspective = true;
    double fieldOfViewY = 0.0, aspect = 1.0;                  // degrees; perspective only
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;  // orthographic only
    double nearPlane = 0.01, farPlane = 1000.0;
    glm::dvec3 eye{0.0, 0.0, 1.0}, centre{0.0}, up{0.0, 1.0, 0.0};
};
// The view of a camera choice (no camera: the default look down -z, orthographic).
SceneView computeSceneView(const CameraChoice& choice);

// Once per load, before the import: the scene's current camera into the
// fixed-function projection and modelview matrices. Also decides whether
// this load's debug drawing may touch GL.
void applySceneCamera();
// Whether the last applySceneCamera found a fixed-function context (and so
// drew); false with no context or a core profile.
bool sceneCameraUsedGl();

// Debug drawing of the walk; placements are global x geometric offset.
void traceSkeletonLink(const fbx::Node& node, const fbx::Node* parent, const fbx::Transform& parentPlacement,
                       const fbx::Transform& placement);
void drawSkeletonLine(const fbx::Transform& parentPlacement, const fbx::Transform& placement);
void visitCamera(const fbx::Transform& placement, const fbx::Node& node);
void drawCameraOutline(const fbx::Transform& transform, double rollDegrees);
void drawAxisCross(const fbx::Transform& transform);
