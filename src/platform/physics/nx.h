// The rigid-body engine interface that the game's physics, levels, camera and
// drawing code call. It is ours: written for this game, backed by Bullet in
// engine.cpp. No Bullet type appears here.
//
// Conventions: world units are metres-ish game units, y is up, gravity is set
// by the scene descriptor. Rotations are 3x3 matrices stored row by row.
// All objects are owned by the engine: actors and shapes belong to their
// scene and die with it; the scene belongs to the SDK.
//
// Only what the game calls stands here; what tests and benchmarks read back
// (velocities, sub-step counts, parameters, ...) is in nx_testing.h.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

struct NxVec3 {
    float x = 0, y = 0, z = 0;
    NxVec3() = default;
    NxVec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

// 3x3 rotation, row by row: m[row][column].
struct NxMat33 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// Rigid pose: rotation then translation.
struct NxMat34 {
    NxMat33 M;
    NxVec3 t;
};

// Shape type codes (what NxShape::getType answers).
enum NxShapeType : int {
    NxShapePlane = 0,
    NxShapeSphere = 1,
    NxShapeBox = 2,
    NxShapeCapsule = 3,
    NxShapeConvex = 5,
    NxShapeMesh = 6,
};

// Event bits of contact reports and of actor pair flags.
enum NxContactEvent : unsigned {
    NxContactStartTouch = 2,
    NxContactEndTouch = 4,
    NxContactTouch = 8,
};
// Actor pair flags that report every touch event of the pair: its start, its
// end and the ongoing touch (14).
constexpr unsigned NxContactAllTouchEvents = NxContactStartTouch | NxContactEndTouch | NxContactTouch;

// Trigger status bits; also the trigger bits of NxShapeDesc::shapeFlags.
enum NxTriggerStatus : unsigned {
    NxTriggerEnter = 1,
    NxTriggerLeave = 2,
    NxTriggerStay = 4,
};

// Default shape flags of every shape descriptor (bits 3, 17 and 20).
constexpr unsigned NxDefaultShapeFlags = 0x120008;
// Default body flags of NxBodyDesc.
constexpr unsigned NxDefaultBodyFlags = 0x900;
// Body flag: the actor is moved only by the game (kinematic).
constexpr unsigned NxBodyKinematic = 0x80;
// The version word the game hands to the loader entry points.
constexpr unsigned NxSdkVersion = 0x02080300;

enum NxForceMode : int { NxForcePlain = 0 };
enum NxShapesType : int { NxStaticShapes = 1, NxDynamicShapes = 2, NxAllShapes = 3 };
// fetchResults status: rigid bodies finished.
constexpr unsigned NxRigidBodyFinished = 1;

class NxActor;
class NxShape;
class NxScene;
class NxTriangleMesh;

// ---------------------------------------------------------------------------
// Streams: the cooking writes through one, mesh creation reads through one.
class NxStream {
public:
    virtual ~NxStream() = default;
    virtual std::uint8_t readU8() const = 0;
    virtual std::uint16_t readU16() const = 0;
    virtual std::uint32_t readU32() const = 0;
    virtual float readF32() const = 0;
    virtual double readF64() const = 0;
    virtual void readBlock(void* buffer, std::uint32_t size) const = 0;
    virtual NxStream& writeU8(std::uint8_t value) = 0;
    virtual NxStream& writeU16(std::uint16_t value) = 0;
    virtual NxStream& writeU32(std::uint32_t value) = 0;
    virtual NxStream& writeF32(float value) = 0;
    virtual NxStream& writeF64(double value) = 0;
    virtual NxStream& writeBlock(const void* buffer, std::uint32_t size) = 0;
    // True once any transfer moved less than asked (our addition: lets the
    // engine refuse a damaged stream instead of reading garbage).
    virtual bool failed() const { return false; }
};

// ---------------------------------------------------------------------------
// Reports: called on the game thread while results are fetched (contacts,
// triggers) or inside raycastAllShapes (hits). Never inside simulate.
struct NxContactPair {
    NxActor* actors[2] = {nullptr, nullptr};
};

class NxUserContactReport {
public:
    virtual void handleContact(NxContactPair& pair, unsigned events) = 0;
    virtual ~NxUserContactReport() = default;
};

class NxUserTriggerReport {
public:
    // status: NxTriggerEnter, NxTriggerStay or NxTriggerLeave (one per call).
    // Reports come once per fixed sub-step (the scene's maxTimestep, 1/60 s),
    // not once per simulate call: a body resting in a trigger for one second
    // gives 60 stay reports at 30 frames a second as at 60 (down to the rate
    // at which a frame outlasts maxIter sub-steps, 7.5 frames a second). What
    // a level does per stay report (a bridge sliding 0.05) therefore runs at
    // the same speed in game time on a slow machine as on a fast one.
    virtual void handleTrigger(NxShape& triggerShape, NxShape& otherShape, unsigned status) = 0;
    virtual ~NxUserTriggerReport() = default;
};

struct NxRaycastHit {
    NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    float distance = 0;  // from the ray origin
};

class NxUserRaycastReport {
public:
    // Return true to be given the next hit (nearest first), false to stop.
    virtual bool handleHit(const NxRaycastHit& hit) = 0;
    virtual ~NxUserRaycastReport() = default;
};

struct NxRay {
    NxVec3 orig;
    NxVec3 dir;  // unit length
};

// ---------------------------------------------------------------------------
// Descriptors. Each starts from the engine defaults; callers change only
// what their level or ball needs. isValid() is a real check.
class NxShapeDesc {
public:
    explicit NxShapeDesc(NxShapeType shapeType) : type(shapeType) {}
    virtual ~NxShapeDesc() = default;
    virtual bool isValid() const;
    NxShapeType type;
    NxMat34 localPose;
    unsigned shapeFlags = NxDefaultShapeFlags;
    unsigned group = 0;
    unsigned materialIndex = 0;
    float density = 1.0f;
    float mass = -1.0f;
    float skinWidth = -1.0f;
    const char* name = nullptr;
};

class NxSphereShapeDesc : public NxShapeDesc {
public:
    NxSphereShapeDesc() : NxShapeDesc(NxShapeSphere) {}
    bool isValid() const override;
    float radius = 1.0f;
};

class NxBoxShapeDesc : public NxShapeDesc {
public:
    NxBoxShapeDesc() : NxShapeDesc(NxShapeBox) {}
    bool isValid() const override;
    NxVec3 dimensions{1, 1, 1};  // half-extents
};

class NxCapsuleShapeDesc : public NxShapeDesc {
public:
    NxCapsuleShapeDesc() : NxShapeDesc(NxShapeCapsule) {}
    bool isValid() const override;
    float radius = 1.0f;
    float height = 1.0f;  // length of the axis segment (local y), caps excluded
    unsigned flags = 0;
};

class NxTriangleMeshShapeDesc : public NxShapeDesc {
public:
    NxTriangleMeshShapeDesc() : NxShapeDesc(NxShapeMesh) {}
    bool isValid() const override;
    NxTriangleMesh* meshData = nullptr;
};

class NxBodyDesc {
public:
    bool isValid() const;
    NxMat34 massLocalPose;
    NxVec3 massSpaceInertia;
    float mass = 0;  // 0: computed from the actor density
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    float wakeUpCounter = 0.4f;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    float maxAngularVelocity = -1;
    float CCDMotionThreshold = 0;
    unsigned flags = NxDefaultBodyFlags;
    float sleepLinearVelocity = -1;
    float sleepAngularVelocity = -1;
    unsigned solverIterationCount = 4;
    float sleepEnergyThreshold = -1;
    float sleepDamping = 0;
    float contactReportThreshold = FLT_MAX;
};

class NxActorDesc {
public:
    bool isValid() const;
    NxMat34 globalPose;
    const NxBodyDesc* body = nullptr;  // null: a static actor
    float density = 0;
    unsigned flags = 0;
    unsigned group = 0;
    const char* name = nullptr;
    std::vector<NxShapeDesc*> shapes;  // not owned
};

// A scene's default stepping: fixed sub-steps of this many seconds, and at
// most this many of them per simulate call (the rest of a longer time is
// dropped). A scene reports its own values through NxScene::getTiming.
constexpr float NxDefaultMaxTimestep = 1.0f / 60.0f;
constexpr unsigned NxDefaultMaxIter = 8;

class NxSceneDesc {
public:
    bool isValid() const;
    NxVec3 gravity;
    int simType = 0;                           // 0 software, 1 hardware
    float maxTimestep = NxDefaultMaxTimestep;  // seconds per sub-step
    unsigned maxIter = NxDefaultMaxIter;       // sub-steps per simulate call, at most
};

class NxTriangleMeshDesc {
public:
    bool isValid() const;
    unsigned numVertices = 0;
    unsigned numTriangles = 0;
    unsigned pointStrideBytes = 0;
    unsigned triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    unsigned flags = 0;  // 0: 32-bit indices, the only layout read (others are refused)
    unsigned heightFieldVerticalAxis = 0xFF;
    float heightFieldVerticalExtent = 0;
    float convexEdgeThreshold = 0.001f;
};

// ---------------------------------------------------------------------------
// Live objects.
class NxShape {
public:
    virtual ~NxShape() = default;
    virtual NxActor& getActor() const = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxShapeType getType() const = 0;
};

class NxActor {
public:
    virtual ~NxActor() = default;
    // The engine keeps the very pointer given (no copy); getName returns it.
    virtual void setName(const char* name) = 0;
    virtual const char* getName() const = 0;
    virtual NxVec3 getGlobalPosition() const = 0;
    // Teleports the actor; a static actor moved this way carries what rests
    // on it from the next step on. A later getGlobalPosition returns exactly
    // the floats written.
    virtual void setGlobalPosition(const NxVec3& position) = 0;
    virtual void moveGlobalOrientation(const NxMat33& rotation) = 0;  // kinematic
    virtual unsigned getNbShapes() const = 0;
    virtual NxShape* const* getShapes() const = 0;
    virtual float getMass() const = 0;
    // Accumulated and applied once in the next simulation sub-step that runs.
    // A non-finite force is dropped.
    virtual void addForce(const NxVec3& force, NxForceMode mode = NxForcePlain, bool wakeup = true) = 0;
    virtual void raiseBodyFlag(unsigned flag) = 0;
};

class NxMaterial {
public:
    virtual ~NxMaterial() = default;
    virtual void setRestitution(float value) = 0;
    virtual void setStaticFriction(float value) = 0;
    virtual void setDynamicFriction(float value) = 0;
};

class NxScene {
public:
    virtual ~NxScene() = default;
    virtual NxActor* createActor(const NxActorDesc& desc) = 0;  // null on failure
    virtual void setActorPairFlags(NxActor& a, NxActor& b, unsigned flags) = 0;
    virtual unsigned getNbActors() const = 0;
    virtual NxActor** getActors() = 0;                             // creation order
    virtual NxMaterial* getMaterialFromIndex(unsigned index) = 0;  // 0: default material
    virtual void setUserContactReport(NxUserContactReport* report) = 0;
    virtual void setUserTriggerReport(NxUserTriggerReport* report) = 0;
    // Casts against every shape (triggers excluded), nearest hit first, until
    // the report answers false. maxDist may be FLT_MAX. Returns the hit count.
    virtual unsigned raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType shapeTypes,
                                      unsigned groups = 0xFFFFFFFF, float maxDist = FLT_MAX,
                                      unsigned hintFlags = 0xFFFFFFFF, const void* groupsMask = nullptr) = 0;
    // Starts a step of elapsed seconds; it runs (in whole sub-steps of
    // maxTimestep, at most maxIter) when results are fetched.
    virtual void simulate(float elapsedSeconds) = 0;
    virtual void flushStream() = 0;
    // Runs the pending step and delivers its reports. Returns true when the
    // step is finished (always, for this engine).
    virtual bool fetchResults(unsigned status = NxRigidBodyFinished, bool block = false,
                              unsigned* errorState = nullptr) = 0;
    // The scene's stepping: seconds per fixed sub-step and the most sub-steps
    // one simulate call runs (so the longest time one step simulates is
    // maxTimestep * maxIter).
    virtual void getTiming(float& maxTimestep, unsigned& maxIter) const = 0;
};

// A mesh the SDK made (from a cooked stream or a descriptor); it lives as
// long as the SDK.
class NxTriangleMesh {
public:
    virtual ~NxTriangleMesh() = default;
};

class NxPhysicsSDK {
public:
    virtual ~NxPhysicsSDK() = default;
    virtual bool setParameter(int parameter, float value) = 0;
    virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
    virtual void releaseScene(NxScene& scene) = 0;
    // Reads a cooked mesh; null (and a console line) when the stream is damaged.
    virtual NxTriangleMesh* createTriangleMesh(const NxStream& stream) = 0;
    // Builds a mesh straight from a descriptor (used when the cooked file
    // cannot be written or read back).
    virtual NxTriangleMesh* createTriangleMeshFromDesc(const NxTriangleMeshDesc& desc) = 0;
    // Why the last of the two calls above made no mesh of a sound stream or
    // descriptor, in a few words for a console line: none of its triangles
    // has an area, or they crowd together so that preparing the mesh would
    // take too long for its size. Null when that call made its mesh or
    // found its input damaged (it then printed its own line).
    virtual const char* getMeshRefusal() const { return nullptr; }
    // Remote debugger: only the local machine; never blocks a frame.
    virtual void connectRemoteDebugger(const char* host, int port, unsigned eventMask) = 0;
    virtual void release() = 0;
};

class NxCookingInterface {
public:
    virtual ~NxCookingInterface() = default;
    virtual bool initCooking() = 0;
    virtual bool cookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) = 0;
};

// Loader entry points. Both answer null for a version word they do not know.
NxPhysicsSDK* NxCreatePhysicsSDK(unsigned sdkVersion);
NxCookingInterface* NxGetCookingLib(unsigned sdkVersion);
