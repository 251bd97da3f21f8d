// Level 2, "the machine hall": a placeholder layout after the level table
// (floor at y -0.15, a lift shaft, a walkway, a sinking bridge and a roller
// between the landing and the goal room). Coordinates are world units; the
// moving parts are separate models centred at their own origin.
#include "datagen.h"

using namespace datagen;

namespace {

constexpr float floorTop = -0.15f;    // main floor height
constexpr float lowerTop = -0.7f;     // landing and exit height
constexpr float slabThickness = 1.0f;

struct Slab {
    float x0, x1, z0, z1, top;
};

// The walkable slabs; the gaps between them (shaft, platforms, bridge,
// roller) are bridged by actors.
const Slab slabs[] = {
    {-8.0f, 8.0f, -2.62f, 8.0f, floorTop},          // start pad
    {-62.0f, -8.0f, 0.0f, 8.0f, floorTop},          // west corridor
    {-62.0f, -50.0f, -26.0f, 0.0f, floorTop},       // lift-button room
    {-4.0f, 4.0f, -30.0f, -12.14f, floorTop},       // beyond the lift shaft
    {-4.0f, 43.5f, -42.0f, -30.0f, floorTop},       // link
    {43.5f, 80.0f, -62.5f, 0.0f, floorTop},         // east hall: switch and buttons
    {-24.0f, -12.0f, -87.5f, -79.63f, floorTop},    // connector after platform C
    {-24.0f, 44.0f, -100.2f, -87.5f, floorTop},     // walkway with the moving wall
    {33.0f, 44.0f, -108.09f, -100.2f, floorTop},    // bridge connector
    {-9.0f, 44.0f, -144.64f, -136.09f, lowerTop},   // landing
    {-10.0f, 10.0f, -215.0f, -199.4f, lowerTop},    // exit after the roller
    {-15.0f, 15.0f, -300.0f, -225.0f, floorTop},    // goal room
};

// The level's bounds, walled and roofed some 40 units out so the camera's
// obstacle ray always meets something.
constexpr float boundsX0 = -102.0f, boundsX1 = 120.0f, boundsZ0 = -340.0f, boundsZ1 = 48.0f;
constexpr float wallBottom = -60.0f, ceiling = 40.0f, wallThickness = 2.0f;

void addSlabs(Mesh& mesh) {
    for (const Slab& s : slabs)
        mesh.addBox(glm::vec3(s.x0, s.top - slabThickness, s.z0), glm::vec3(s.x1, s.top, s.z1), 4.0f);
    // Ramp from the exit (y -0.7) up to the goal room (y -0.15).
    const float rampBottom = lowerTop - slabThickness;
    const glm::vec3 ramp[8] = {{-10.0f, rampBottom, -215.0f}, {10.0f, rampBottom, -215.0f},
                               {10.0f, rampBottom, -225.0f},  {-10.0f, rampBottom, -225.0f},
                               {-10.0f, lowerTop, -215.0f},   {10.0f, lowerTop, -215.0f},
                               {10.0f, floorTop, -225.0f},    {-10.0f, floorTop, -225.0f}};
    mesh.addHexahedron(ramp);
}

// Thin walls beside the lift shaft, and the goal room's three walls.
void addInnerWalls(Mesh& mesh) {
    mesh.addBox(glm::vec3(-3.5f, -9.3f, -12.14f), glm::vec3(-3.31f, floorTop, -2.62f), 4.0f);
    mesh.addBox(glm::vec3(3.31f, -9.3f, -12.14f), glm::vec3(3.5f, floorTop, -2.62f), 4.0f);
    mesh.addBox(glm::vec3(-16.0f, floorTop, -301.0f), glm::vec3(16.0f, 20.0f, -300.0f), 4.0f);
    mesh.addBox(glm::vec3(-16.0f, floorTop, -300.0f), glm::vec3(-15.0f, 20.0f, -225.0f), 4.0f);
    mesh.addBox(glm::vec3(15.0f, floorTop, -300.0f), glm::vec3(16.0f, 20.0f, -225.0f), 4.0f);
}

void addEnclosure(Mesh& mesh) {
    const float t = wallThickness;
    mesh.addBox(glm::vec3(boundsX0 - t, wallBottom, boundsZ0), glm::vec3(boundsX0, ceiling, boundsZ1), 8.0f);
    mesh.addBox(glm::vec3(boundsX1, wallBottom, boundsZ0), glm::vec3(boundsX1 + t, ceiling, boundsZ1), 8.0f);
    mesh.addBox(glm::vec3(boundsX0, wallBottom, boundsZ0 - t), glm::vec3(boundsX1, ceiling, boundsZ0), 8.0f);
    mesh.addBox(glm::vec3(boundsX0, wallBottom, boundsZ1), glm::vec3(boundsX1, ceiling, boundsZ1 + t), 8.0f);
    mesh.addBox(glm::vec3(boundsX0 - t, ceiling, boundsZ0 - t), glm::vec3(boundsX1 + t, ceiling + t, boundsZ1 + t),
                8.0f);
}

// Low curbs along the outer edges of the start pad and the walkway.
void addEdges(Mesh& mesh) {
    const float h = 0.4f, w = 0.3f;
    mesh.addBox(glm::vec3(-8.0f, floorTop, 8.0f - w), glm::vec3(8.0f, floorTop + h, 8.0f), 2.0f);
    mesh.addBox(glm::vec3(-62.0f, floorTop, 8.0f - w), glm::vec3(-8.0f, floorTop + h, 8.0f), 2.0f);
    mesh.addBox(glm::vec3(-24.0f, floorTop, -100.2f), glm::vec3(33.0f, floorTop + h, -100.2f + w), 2.0f);
    mesh.addBox(glm::vec3(79.7f, floorTop, -62.5f), glm::vec3(80.0f, floorTop + h, 0.0f), 2.0f);
}

void writeModels() {
    Mesh collision;
    addSlabs(collision);
    addInnerWalls(collision);
    addEnclosure(collision);
    addEdges(collision);
    writeFbx("Common\\middleMap\\schinyPhisx.fbx", collision);

    Mesh floors;
    addSlabs(floors);
    writeFbx("Common\\middleMap\\schiny-boden-textur.fbx", floors, "schiny-boden-c.raw");

    Mesh edges;
    addEdges(edges);
    writeFbx("Common\\middleMap\\rander.fbx", edges, "rander-c.raw");

    Mesh outerWalls;
    addInnerWalls(outerWalls);
    writeFbx("Common\\middleMap\\ausenwand.fbx", outerWalls, "ausenwand-c.raw");

    // The hall seen from inside, just within the collision enclosure.
    Mesh hall;
    hall.addInwardBox(glm::vec3(boundsX0 + 0.5f, wallBottom, boundsZ0 + 0.5f),
                      glm::vec3(boundsX1 - 0.5f, ceiling - 0.5f, boundsZ1 - 0.5f), 16.0f);
    writeFbx("Common\\middleMap\\schinyraum.fbx", hall, "schinyraum-c.raw");

    // Bridge deck in world coordinates; the level lowers it as it sinks.
    Mesh deck;
    deck.addBox(glm::vec3(38.405f - 4.45f, -0.75f, -122.085f - 14.0f), glm::vec3(38.405f + 4.45f, -0.25f, -122.085f + 14.0f),
                4.0f);
    writeFbx("Common\\middleMap\\platte.fbx", deck, "platte-c.raw");

    // The roller: radius 9 about the model z axis, raised by the level.
    Mesh roller;
    roller.addCylinder(glm::vec3(0.0f, 0.0f, -172.0f), 9.0f, 36.4f, 2, 32);
    writeFbx("Common\\middleMap\\valzer.fbx", roller, "valzer.raw");

    struct Part {
        const char* path;
        glm::vec3 halfExtent;
    };
    const Part parts[] = {
        {"Common\\middleMap\\bwTeil1.fbx", {14.0045f, 3.041f, 5.426f}},   // platforms A and B
        {"Common\\middleMap\\bwTeil3.fbx", {5.431f, 3.041f, 14.0045f}},   // platform C (see-saw)
        {"Common\\middleMap\\bwTeil5.fbx", {3.309f, 1.6105f, 4.7585f}},   // the lift
        {"Common\\middleMap\\bwTeil6.fbx", {13.028f, 4.0f, 0.3495f}},     // the moving wall
    };
    for (const Part& part : parts) {
        Mesh box;
        box.addBox(-part.halfExtent, part.halfExtent, 4.0f);
        writeFbx(part.path, box, "schiny-boden-c.raw");
    }
}

void writeTextures() {
    writeRaw("Common\\middleMap\\schiny-boden-c.raw", 512, [](int x, int y) {
        return noisy(x, y, checker(x, y, 64, Rgb(150, 155, 165), Rgb(110, 115, 125)), 8);
    });
    writeFlatNormalMap("Common\\middleMap\\schiny-boden-n.raw", 512);
    writeRaw("Common\\middleMap\\rander-c.raw", 512, [](int x, int y) {
        return stripes(x, y, 32, Rgb(230, 190, 40), Rgb(30, 30, 30));  // hazard stripes
    });
    writeFlatNormalMap("Common\\middleMap\\rander-n.raw", 512);
    writeRaw("Common\\middleMap\\ausenwand-c.raw", 512, [](int x, int y) {
        const bool seam = (y % 128) < 4 || ((x + (y / 128) * 64) % 128) < 4;
        return noisy(x, y, seam ? Rgb(60, 50, 45) : Rgb(140, 100, 80), 12);
    });
    writeFlatNormalMap("Common\\middleMap\\ausenwand-n.raw", 512);
    writeRaw("Common\\middleMap\\schinyraum-c.raw", 1024, [](int x, int y) {
        return noisy(x, y, checker(x, y, 128, Rgb(70, 75, 90), Rgb(55, 60, 72)), 6);
    });
    writeFlatNormalMap("Common\\middleMap\\schinyraum-n.raw", 1024);
    writeRaw("Common\\middleMap\\platte-c.raw", 512, [](int x, int y) {
        return noisy(x, y, stripes(x, 0, 48, Rgb(120, 80, 50), Rgb(100, 65, 40)), 10);
    });
    writeFlatNormalMap("Common\\middleMap\\platte-n.raw", 512);
    writeRaw("Common\\middleMap\\valzer.raw", 512, [](int x, int y) {
        return noisy(x, y, stripes(x, 0, 32, Rgb(180, 60, 40), Rgb(90, 90, 95)), 8);
    });
    writeFlatNormalMap("Common\\middleMap\\valzer-n.raw", 512);
}

}  // namespace

void generateLevel2() {
    writeModels();
    writeTextures();
}
