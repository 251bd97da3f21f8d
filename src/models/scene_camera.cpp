// Loading-time scene camera and debug drawing. Nothing reads what these
// calls produce: the renderer draws with its own shaders and matrices. The
// calls exist for the fixed-function pipeline only and are skipped wherever
// it is missing, so a core-profile game never sees an error from them.
#include "models/scene_camera.h"

#include <GL/glew.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/gl_context.h"

std::vector<SceneCameraNode> sceneCameras;

namespace {

// Decided by applySceneCamera for the whole load (the context cannot change
// while a file loads).
bool drawingEnabled = false;

// The window the game always opens (pixels): the orthographic planes' aspect.
constexpr double viewWidth = 1024.0, viewHeight = 768.0;
// Half-size of the orthographic view (scene units).
constexpr double orthographicHalfSize = 178.0;

CameraProperties producer(const char* name, glm::dvec3 position, glm::dvec3 up, int projection) {
    CameraProperties camera;
    camera.name = name;
    camera.position = position;
    camera.upVector = up;
    camera.projectionType = projection;
    return camera;
}

glm::dvec3 translationOf(const fbx::Transform& transform) { return glm::dvec3(transform[3]); }

// The rotation part of a transform (its columns without their scale).
glm::dmat3 rotationOf(const fbx::Transform& transform) {
    glm::dmat3 rotation(transform);
    for (int c = 0; c < 3; ++c) {
        const double length = glm::length(rotation[c]);
        if (length > 0.0) rotation[c] /= length;
    }
    return rotation;
}

// A zero vector cannot be normalized; its fallback keeps the matrices finite.
glm::dvec3 normalizedOr(glm::dvec3 v, glm::dvec3 fallback) {
    const double length = glm::length(v);
    return length > 1e-12 ? v / length : fallback;
}

// The file format's field of view (degrees) of a focal length (millimetres)
// over the horizontal film aperture (inches).
double fieldOfViewOfFocalLength(const CameraProperties& camera) {
    if (camera.focalLength <= 0.0) return 0.0;
    return 2.0 * std::atan(camera.apertureWidth * 25.4 / (2.0 * camera.focalLength)) * 180.0 / 3.14159265358979323846;
}

void setPerspectiveView(double fieldOfViewY, double aspect, double nearPlane, double farPlane, const glm::dvec3& eye,
                        const glm::dvec3& centre, const glm::dvec3& up) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // gluPerspective leaves the matrix alone for a degenerate frustum.
    const double sine = std::sin(glm::radians(fieldOfViewY) / 2.0);
    if (farPlane != nearPlane && sine != 0.0 && aspect != 0.0)
        glMultMatrixd(glm::value_ptr(glm::perspective(glm::radians(fieldOfViewY), aspect, nearPlane, farPlane)));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixd(glm::value_ptr(glm::lookAt(eye, centre, up)));
}

void setOrthoView(double left, double right, double bottom, double top, double nearPlane, double farPlane,
                  const glm::dvec3& eye, const glm::dvec3& centre, const glm::dvec3& up) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (left != right && bottom != top && nearPlane != farPlane) glOrtho(left, right, bottom, top, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixd(glm::value_ptr(glm::lookAt(eye, centre, up)));
}

}  // namespace

const std::vector<CameraProperties>& producerCameras() {
    // The producer cameras every scene of the file format carries, with
    // their standard placements.
    static const std::vector<CameraProperties> cameras = {
        producer("Producer Perspective", {0.0, 71.3, 287.5}, {0.0, 1.0, 0.0}, 0),
        producer("Producer Top", {0.0, 4000.0, 0.0}, {0.0, 0.0, -1.0}, 1),
        producer("Producer Bottom", {0.0, -4000.0, 0.0}, {0.0, 0.0, -1.0}, 1),
        producer("Producer Front", {0.0, 0.0, 4000.0}, {0.0, 1.0, 0.0}, 1),
        producer("Producer Back", {0.0, 0.0, -4000.0}, {0.0, 1.0, 0.0}, 1),
        producer("Producer Right", {4000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 1),
        producer("Producer Left", {-4000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 1),
    };
    return cameras;
}

bool isStandardViewCamera(const CameraProperties* camera) {
    const auto& cameras = producerCameras();
    return camera && camera >= cameras.data() && camera < cameras.data() + cameras.size();
}

void refreshCameraFromNode(SceneCameraNode& node) {
    // The reader gives no animation curves for camera properties, so roll,
    // field of view and focal length keep their stored values.
    node.camera.position = translationOf(node.globalTransform);
}

CameraChoice findCurrentCamera(const std::string& defaultCameraName) {
    const CameraProperties* perspective = &producerCameras()[0];
    for (const CameraProperties& camera : producerCameras())
        if (camera.name == defaultCameraName) return {&camera, nullptr};

    SceneCameraNode* node = nullptr;
    if (defaultCameraName == "Camera Switcher") {
        // The reader has no camera switcher, so no index curve: the first camera.
        if (sceneCameras.empty()) return {perspective, nullptr};
        node = &sceneCameras.front();
    } else {
        for (SceneCameraNode& candidate : sceneCameras)
            if (candidate.name == defaultCameraName) {
                node = &candidate;
                break;
            }
        if (!node) return {perspective, nullptr};
    }
    refreshCameraFromNode(*node);
    return {&node->camera, node};
}

SceneView computeSceneView(const CameraChoice& choice) {
    SceneView view;
    const CameraProperties* camera = choice.camera;
    if (camera) {
        view.eye = camera->position;
        view.up = camera->upVector;
    }
    // No camera node has a target: the reader does not give look-at targets.
    if (!choice.node || isStandardViewCamera(camera)) {
        if (camera) view.centre = camera->interestPosition;
    } else {
        const glm::dmat3 rotation = rotationOf(choice.node->globalTransform);
        const double length = glm::distance(camera->interestPosition, translationOf(choice.node->globalTransform));
        view.centre = view.eye + rotation * glm::dvec3(1.0, 0.0, 0.0) * length;
        view.up = rotation * glm::dvec3(0.0, 1.0, 0.0);
    }

    const glm::dvec3 forward = normalizedOr(view.centre - view.eye, glm::dvec3(0.0, 0.0, -1.0));
    if (view.centre == view.eye) view.centre = view.eye + forward;
    const glm::dvec3 right = normalizedOr(glm::cross(forward, view.up), glm::dvec3(1.0, 0.0, 0.0));
    view.up = normalizedOr(glm::cross(right, forward), glm::dvec3(0.0, 1.0, 0.0));
    const double roll = (camera ? camera->roll : 0.0) * 3.1416 / 180.0;
    view.up = view.up * std::cos(roll) + right * std::sin(roll);

    view.nearPlane = camera ? camera->nearPlane : 0.01;
    view.farPlane = camera ? camera->farPlane : 1000.0;

    if (camera && camera->projectionType == 0) {
        view.perspective = true;
        view.aspect =
            camera->apertureHeight != 0.0 ? camera->apertureWidth * camera->squeezeRatio / camera->apertureHeight : 0.0;
        const double aspect = view.aspect;
        switch (camera->apertureMode) {
            case 1:
                view.fieldOfViewY = aspect != 0.0 ? camera->fieldOfView / aspect : 0.0;
                break;
            case 2:
                view.fieldOfViewY = camera->fieldOfView;
                break;
            case 3:
                view.fieldOfViewY = aspect != 0.0 ? fieldOfViewOfFocalLength(*camera) / aspect : 0.0;
                break;
            case 0:
                view.fieldOfViewY = camera->fieldOfViewY;
                break;
            default:
                view.fieldOfViewY = 0.0;
                break;
        }
    } else {
        view.perspective = false;
        const double pixelRatio = camera ? camera->pixelRatio : 1.0;
        double width = viewWidth;
        const double height = viewHeight;
        if (width < height) {
            view.left = -orthographicHalfSize * pixelRatio;
            view.right = orthographicHalfSize * pixelRatio;
            view.bottom = -orthographicHalfSize * height / width;
            view.top = orthographicHalfSize * height / width;
        } else {
            width *= static_cast<int>(pixelRatio);
            view.left = -orthographicHalfSize * width / height;
            view.right = orthographicHalfSize * width / height;
            view.bottom = -orthographicHalfSize;
            view.top = orthographicHalfSize;
        }
    }
    return view;
}

bool sceneCameraUsedGl() { return drawingEnabled; }

void applySceneCamera() {
    drawingEnabled = fixedFunctionContextCurrent();
    // The new scene is still empty at this point: its global settings name
    // the file format's default camera, so the choice is the producer
    // perspective camera unless that name matches an earlier scene's camera.
    const CameraChoice choice = findCurrentCamera("Producer Perspective");
    const SceneView view = computeSceneView(choice);
    if (!drawingEnabled) return;
    if (view.perspective)
        setPerspectiveView(view.fieldOfViewY, view.aspect, view.nearPlane, view.farPlane, view.eye, view.centre,
                           view.up);
    else
        setOrthoView(view.left, view.right, view.bottom, view.top, view.nearPlane, view.farPlane, view.eye, view.centre,
                     view.up);
}

void traceSkeletonLink(const fbx::Node& node, const fbx::Node* parent, const fbx::Transform& parentPlacement,
                       const fbx::Transform& placement) {
    if (node.kind != fbx::NodeKind::Skeleton || !parent || parent->kind != fbx::NodeKind::Skeleton) return;
    drawSkeletonLine(parentPlacement, placement);
}

void drawSkeletonLine(const fbx::Transform& parentPlacement, const fbx::Transform& placement) {
    if (!drawingEnabled) return;
    const glm::dvec3 from = translationOf(parentPlacement), to = translationOf(placement);
    glColor3d(1.0, 0.0, 0.0);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glVertex3d(from.x, from.y, from.z);
    glVertex3d(to.x, to.y, to.z);
    glEnd();
}

void visitCamera(const fbx::Transform& placement, const fbx::Node&) {
    // Cameras have no look-at target through the reader, so the placement
    // keeps its own rotation; the stored roll is 0 (the reader gives none).
    drawCameraOutline(placement, 0.0);
}

void drawCameraOutline(const fbx::Transform& transform, double rollDegrees) {
    if (!drawingEnabled) return;
    // Side profile of a camera body and lens (scene units), extruded by 4.5 both ways.
    static const double profile[10][2] = {{0.0, 5.5},    {-3.0, 4.5},   {-3.0, 7.5},  {-6.0, 10.5}, {-23.0, 10.5},
                                          {-23.0, -4.5}, {-20.0, -7.5}, {-3.0, -7.5}, {-3.0, -4.5}, {0.0, -5.5}};
    glColor3d(1.0, 1.0, 1.0);
    glLineWidth(1.0f);
    glPushMatrix();
    glMultMatrixd(glm::value_ptr(transform));
    glRotated(rollDegrees, 1.0, 0.0, 0.0);
    for (const double z : {4.5, -4.5}) {
        glBegin(GL_LINE_LOOP);
        for (const auto& point : profile) glVertex3d(point[0], point[1], z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const auto& point : profile) {
        glVertex3d(point[0], point[1], -4.5);
        glVertex3d(point[0], point[1], 4.5);
    }
    glEnd();
    glPopMatrix();
}

void drawAxisCross(const fbx::Transform& transform) {
    if (!drawingEnabled) return;
    glColor3d(1.0, 1.0, 1.0);
    glLineWidth(1.0f);
    glPushMatrix();
    glMultMatrixd(glm::value_ptr(transform));
    glBegin(GL_LINES);
    glVertex3d(-3.0, 0.0, 0.0);
    glVertex3d(3.0, 0.0, 0.0);
    glVertex3d(0.0, -3.0, 0.0);
    glVertex3d(0.0, 3.0, 0.0);
    glVertex3d(0.0, 0.0, -3.0);
    glVertex3d(0.0, 0.0, 3.0);
    glEnd();
    glPopMatrix();
}
