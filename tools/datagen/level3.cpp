// Level 3 ("Common\\Map03"), three buttons: the collision mesh and the
// scenery. World units; ground at y 0, slabs 2 thick. The seven scenery
// models are drawn moved by sceneryOffset (levels/level3_layout.h), so their
// files hold world minus that offset; the bridge model is drawn at each
// bridge actor's centre.
//
//   start plaza P   x -12..12     z -12..12      y 0
//   causeway        x -160..-12   z -6..6        y 0
//   hub H           x -240..-160  z -50..103.05  y 0, with the shaft's hole
//                   of 12 x 12 around button 1
//   shaft           walls from y 0 down to the pad at y -135; button 1
//                   in the middle of the pad; a 4 x 4 drain in its
//                   south-west corner drops a ball to the fall trigger,
//                   the way back up (pressed buttons survive the restart);
//                   a low curb round the drain keeps a ball that bounces
//                   or rolls about the pad out of it: it is left on purpose,
//                   with a run-up
//   ramp            x -343..-240  z 6..18        y 0 -> 5.2
//   dais D          x -362..-343  z 3..22        y 5.2, rail on its west
//                   edge; button 2
//   abutment N      x -229..-177  z 93..103.05   y 0 -> the bridges' top
//   bridge 1        (actor)       z 103.05..125.35
//   pier            x -229..-177  z 125.35..136.93 at the bridges' top
//   bridge 2        (actor)       z 136.93..159.23
//   abutment S      x -229..-177  z 159.23..169.23 the bridges' top -> y 0
//   far platform F  x -240..-170  z 169.23..200  y 0; button 3
// Rails line every outer edge (causeway, hub, ramp, dais, the bridges'
// sides, the far platform); the shaft and its drain are the only ways down
// to the fall plane's trigger. An
// inward box (x -402..52, y -160..45, z -90..240) encloses the level so the
// camera's obstacle ray always hits something; its floor lies below the
// fall trigger. Columns at the hub's corners and the crates on the far
// platform are solid.
#include <algorithm>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "datagen.h"
#include "levels/level3_layout.h"

using namespace datagen;
using level3_layout::bridgeHalfExtents;
using level3_layout::buttonTriggersAt;
using level3_layout::sceneryOffset;

namespace {

constexpr float ground = 0.0f;
constexpr float bridgeTop = bridgeHalfExtents.y;  // the bridges stand with their centre at y 0
constexpr float daisTop = 5.2f;
constexpr float slabThickness = 2.0f;
constexpr float shaftBottom = -135.0f;

// Hole of the shaft in the hub, around button 1.
constexpr float holeHalfWidth = 6.0f;
constexpr float holeX0 = buttonTriggersAt[0].x - holeHalfWidth, holeX1 = buttonTriggersAt[0].x + holeHalfWidth;
constexpr float holeZ0 = buttonTriggersAt[0].z - holeHalfWidth, holeZ1 = buttonTriggersAt[0].z + holeHalfWidth;
// The drain in the pad's south-west corner (x -206..-202, z -33.5..-29.5):
// wide enough for the heavy ball to drop through cleanly; its curb stays
// clear of button 1's trigger.
constexpr float drainX1 = holeX0 + 4.0f, drainZ1 = holeZ0 + 4.0f;
// Rails stand above the heavy ball's centre, so that a fast ball cannot
// climb them.
constexpr float railHeight = 1.6f, railWidth = 0.5f;

const Slab groundSlabs[] = {
    {-12.0f, 12.0f, -12.0f, 12.0f, ground},  // start plaza
    {-160.0f, -12.0f, -6.0f, 6.0f, ground},  // causeway
    // The hub, in four pieces around the shaft's hole, and two beside the
    // abutment (x -229..-177) at its north edge.
    {-240.0f, holeX0, -50.0f, 93.0f, ground},
    {holeX1, -160.0f, -50.0f, 93.0f, ground},
    {holeX0, holeX1, -50.0f, holeZ0, ground},
    {holeX0, holeX1, holeZ1, 93.0f, ground},
    {-240.0f, -229.0f, 93.0f, 103.05f, ground},
    {-177.0f, -160.0f, 93.0f, 103.05f, ground},
    {-229.0f, -177.0f, 125.35f, 136.93f, bridgeTop},  // pier between the bridges
    {-240.0f, -170.0f, 169.23f, 200.0f, ground},      // far platform
};
const Slab daisSlab = {-362.0f, -343.0f, 3.0f, 22.0f, daisTop};

// A wedge whose top rises from topAtLow to topAtHigh: towards x0 when
// alongX, otherwise towards z1.
void addRamp(Mesh& mesh, float x0, float x1, float z0, float z1, float topAtLow, float topAtHigh, bool alongX) {
    const float bottom = std::min(topAtLow, topAtHigh) - slabThickness;
    // Corners 0..3 go around the footprint; the top height follows x or z.
    const glm::vec2 foot[4] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    glm::vec3 c[8];
    for (int i = 0; i < 4; ++i) {
        const bool high = alongX ? foot[i].x == x0 : foot[i].y == z1;
        c[i] = glm::vec3(foot[i].x, bottom, foot[i].y);
        c[i + 4] = glm::vec3(foot[i].x, high ? topAtHigh : topAtLow, foot[i].y);
    }
    mesh.addHexahedron(c);
}

void addFloors(Mesh& mesh) {
    for (const Slab& slab : groundSlabs) addSlab(mesh, slab, slabThickness);
    addSlab(mesh, daisSlab, slabThickness);
    // Ramp up to the dais: y 0 at x -240, 5.2 at x -343.
    addRamp(mesh, -343.0f, -240.0f, 6.0f, 18.0f, ground, daisTop, true);
    // Abutments: up to the bridge height towards the bridges.
    addRamp(mesh, -229.0f, -177.0f, 93.0f, 103.05f, ground, bridgeTop, false);
    addRamp(mesh, -229.0f, -177.0f, 159.23f, 169.23f, bridgeTop, ground, false);
}

// The shaft's walls from the ground down to the pad, and the pad itself.
void addShaft(Mesh& mesh) {
    const float t = 1.0f;
    mesh.addBox(glm::vec3(holeX0 - t, shaftBottom, holeZ0 - t), glm::vec3(holeX1 + t, ground, holeZ0), 4.0f);
    mesh.addBox(glm::vec3(holeX0 - t, shaftBottom, holeZ1), glm::vec3(holeX1 + t, ground, holeZ1 + t), 4.0f);
    mesh.addBox(glm::vec3(holeX0 - t, shaftBottom, holeZ0), glm::vec3(holeX0, ground, holeZ1), 4.0f);
    mesh.addBox(glm::vec3(holeX1, shaftBottom, holeZ0), glm::vec3(holeX1 + t, ground, holeZ1), 4.0f);
    // The pad, in two pieces around the drain in its south-west corner.
    const float padBottom = shaftBottom - 2.0f;
    mesh.addBox(glm::vec3(drainX1, padBottom, holeZ0), glm::vec3(holeX1, shaftBottom, holeZ1), 4.0f);
    mesh.addBox(glm::vec3(holeX0, padBottom, drainZ1), glm::vec3(drainX1, shaftBottom, holeZ1), 4.0f);
    // A curb along the drain's two open sides, so a ball crosses it only
    // when pushed at it with a run-up. Its faces are upright: a ball pushed
    // against a sloping face creeps up it.
    const float height = 0.5f, width = 0.4f;
    mesh.addBox(glm::vec3(holeX0, shaftBottom, drainZ1),
                glm::vec3(drainX1 + width, shaftBottom + height, drainZ1 + width), 2.0f);
    mesh.addBox(glm::vec3(drainX1, shaftBottom, holeZ0), glm::vec3(drainX1 + width, shaftBottom + height, drainZ1),
                2.0f);
}

// A rail of railWidth outside the edge x0..x1 or z0..z1 of a floor whose
// top is at `top`, from the floor's underside to railHeight above it.
void addEdgeRail(Mesh& mesh, float x0, float x1, float z0, float z1, float top) {
    mesh.addBox(glm::vec3(x0, top - slabThickness, z0), glm::vec3(x1, top + railHeight, z1), 2.0f);
}

// A rail along a ramp's side (z0..z1 across, x0..x1 along), following the
// ramp's top from topAtX0 to topAtX1.
void addRampRail(Mesh& mesh, float x0, float x1, float z0, float z1, float topAtX0, float topAtX1) {
    const glm::vec3 c[8] = {{x0, topAtX0 - slabThickness, z0}, {x1, topAtX1 - slabThickness, z0},
                            {x1, topAtX1 - slabThickness, z1}, {x0, topAtX0 - slabThickness, z1},
                            {x0, topAtX0 + railHeight, z0},    {x1, topAtX1 + railHeight, z0},
                            {x1, topAtX1 + railHeight, z1},    {x0, topAtX0 + railHeight, z1}};
    mesh.addHexahedron(c, 2.0f);
}

// Rails on every outer edge: the dais, the ramp, the causeway, the hub (open
// to the causeway, the ramp and the abutment), the bridges' sides from the
// hub to the far platform, and the far platform. Rails 1 high round the
// start plaza, open to the causeway: the balls start touching and roll
// apart.
void addRail(Mesh& mesh) {
    const float w = railWidth;
    // Dais: west, north, south, and a funnel on its east side that leads a
    // ball from anywhere on the dais into the ramp's mouth, so no corner
    // beside the mouth catches it.
    mesh.addBox(glm::vec3(-363.0f, daisTop, 3.0f), glm::vec3(-362.0f, daisTop + 1.5f, 22.0f), 2.0f);
    addEdgeRail(mesh, -363.0f, -343.0f + w, 22.0f, 22.0f + w, daisTop);
    addEdgeRail(mesh, -363.0f, -343.0f + w, 3.0f - w, 3.0f, daisTop);
    const float funnelFoot = daisTop - slabThickness, funnelTop = daisTop + railHeight;
    const glm::vec2 north[4] = {{-343.0f, 18.0f}, {-343.0f, 22.0f}, {-347.0f, 22.0f}, {-343.5f, 18.0f}};
    const glm::vec2 south[4] = {{-343.0f, 6.0f}, {-343.5f, 6.0f}, {-347.0f, 3.0f}, {-343.0f, 3.0f}};
    addBlockOnFoot(mesh, north, funnelFoot, funnelTop, 2.0f);
    addBlockOnFoot(mesh, south, funnelFoot, funnelTop, 2.0f);
    // Ramp sides, from the dais down to the hub.
    addRampRail(mesh, -343.0f, -240.0f, 6.0f - w, 6.0f, daisTop, ground);
    addRampRail(mesh, -343.0f, -240.0f, 18.0f, 18.0f + w, daisTop, ground);
    // Causeway sides.
    addEdgeRail(mesh, -160.0f, -12.0f, -6.0f - w, -6.0f, ground);
    addEdgeRail(mesh, -160.0f, -12.0f, 6.0f, 6.0f + w, ground);
    // Hub: south, west beside the ramp, east beside the causeway, north
    // beside the abutment.
    addEdgeRail(mesh, -240.0f - w, -160.0f + w, -50.0f - w, -50.0f, ground);
    addEdgeRail(mesh, -240.0f - w, -240.0f, -50.0f, 6.0f - w, ground);
    addEdgeRail(mesh, -240.0f - w, -240.0f, 18.0f + w, 103.05f + w, ground);
    addEdgeRail(mesh, -160.0f, -160.0f + w, -50.0f, -6.0f - w, ground);
    addEdgeRail(mesh, -160.0f, -160.0f + w, 6.0f + w, 103.05f + w, ground);
    addEdgeRail(mesh, -240.0f, -229.0f - w, 103.05f, 103.05f + w, ground);
    addEdgeRail(mesh, -177.0f + w, -160.0f, 103.05f, 103.05f + w, ground);
    // The bridges' sides: from the hub's edge over bridges and pier to the
    // far platform, standing on nothing but the level's own mesh.
    addEdgeRail(mesh, -229.0f - w, -229.0f, 103.05f, 169.23f, bridgeTop);
    addEdgeRail(mesh, -177.0f, -177.0f + w, 103.05f, 169.23f, bridgeTop);
    // Far platform: south beside the abutment, west, east, north.
    addEdgeRail(mesh, -240.0f - w, -229.0f - w, 169.23f - w, 169.23f, ground);
    addEdgeRail(mesh, -177.0f + w, -170.0f + w, 169.23f - w, 169.23f, ground);
    addEdgeRail(mesh, -240.0f - w, -240.0f, 169.23f, 200.0f + w, ground);
    addEdgeRail(mesh, -170.0f, -170.0f + w, 169.23f, 200.0f + w, ground);
    addEdgeRail(mesh, -240.0f, -170.0f, 200.0f, 200.0f + w, ground);
    // The start plaza.
    const float h = ground + 1.0f;
    mesh.addBox(glm::vec3(-12.0f, ground, 11.5f), glm::vec3(12.0f, h, 12.0f), 2.0f);
    mesh.addBox(glm::vec3(-12.0f, ground, -12.0f), glm::vec3(12.0f, h, -11.5f), 2.0f);
    mesh.addBox(glm::vec3(11.5f, ground, -11.5f), glm::vec3(12.0f, h, 11.5f), 2.0f);
    mesh.addBox(glm::vec3(-12.0f, ground, 6.0f), glm::vec3(-11.5f, h, 11.5f), 2.0f);
    mesh.addBox(glm::vec3(-12.0f, ground, -11.5f), glm::vec3(-11.5f, h, -6.0f), 2.0f);
}

// The enclosure, seen from inside: walls and roof some 40 units out, its
// floor below the fall trigger.
void addEnclosure(Mesh& mesh) {
    mesh.addInwardBox(glm::vec3(-402.0f, -160.0f, -90.0f), glm::vec3(52.0f, 45.0f, 240.0f), 8.0f);
}

// Columns at the hub's corners, solid and drawn.
const glm::vec2 columnSpots[] = {{-238.0f, -48.0f}, {-162.0f, -48.0f}, {-238.0f, 91.0f}, {-162.0f, 91.0f}};
void addColumns(Mesh& mesh) {
    for (const glm::vec2& c : columnSpots) mesh.addCylinder(glm::vec3(c.x, 6.0f, c.y), 1.2f, 6.0f, 1, 16);
}

// Crates stacked in the far platform's west corner against its far edge,
// solid and drawn.
void addCrates(Mesh& mesh) {
    mesh.addBox(glm::vec3(-238.0f, ground, 196.0f), glm::vec3(-234.0f, ground + 4.0f, 200.0f), 4.0f);
    mesh.addBox(glm::vec3(-233.5f, ground, 196.0f), glm::vec3(-229.5f, ground + 4.0f, 200.0f), 4.0f);
    mesh.addBox(glm::vec3(-236.0f, ground + 4.0f, 196.0f), glm::vec3(-232.0f, ground + 8.0f, 200.0f), 4.0f);
}

// Scenery files are drawn moved by sceneryOffset: store world minus it.
void writeScenery(const std::string& path, const Mesh& world, const std::string& texture) {
    Mesh shifted;
    shifted.append(world, glm::translate(glm::mat4(1.0f), -sceneryOffset));
    writeFbx(path, shifted, texture);
}

void writeModels() {
    Mesh collision;
    addFloors(collision);
    addShaft(collision);
    addRail(collision);
    addColumns(collision);
    addCrates(collision);
    addEnclosure(collision);
    writeFbx("Common\\Map03\\kollision.fbx", collision);

    Mesh floors;
    addFloors(floors);
    writeScenery("Common\\Map03\\boden.fbx", floors, "1024boden.raw");

    // Foundation blocks under the plaza and the far platform's corners.
    Mesh foundations;
    const glm::vec2 blocks[] = {{-12, -12}, {12, -12}, {-12, 12}, {12, 12}, {-240, 169.23f}, {-170, 200}};
    for (const glm::vec2& b : blocks)
        foundations.addBox(glm::vec3(b.x - 1.5f, -12.0f, b.y - 1.5f), glm::vec3(b.x + 1.5f, -2.0f, b.y + 1.5f), 4.0f);
    writeScenery("Common\\Map03\\grundsteine.fbx", foundations, "grundsteine.raw");

    Mesh walls;
    addShaft(walls);
    addRail(walls);
    writeScenery("Common\\Map03\\mauer.fbx", walls, "mauer.raw");

    Mesh columns;
    addColumns(columns);
    writeScenery("Common\\Map03\\saeule.fbx", columns, "saeule.raw");

    // The dais's plinth below its slab.
    Mesh plinth;
    plinth.addBox(glm::vec3(-361.5f, -6.0f, 3.5f), glm::vec3(-343.5f, daisTop - slabThickness, 21.5f), 4.0f);
    writeScenery("Common\\Map03\\sockel.fbx", plinth, "1024sockel.raw");

    // Planking over the pier.
    Mesh wood;
    wood.addBox(glm::vec3(-229.0f, bridgeTop, 125.35f), glm::vec3(-177.0f, bridgeTop + 0.05f, 136.93f), 4.0f);
    writeScenery("Common\\Map03\\holz.fbx", wood, "holz.raw");

    Mesh crates;
    addCrates(crates);
    writeScenery("Common\\Map03\\kisten.fbx", crates, "kisten.raw");

    // One bridge, drawn at each bridge actor's centre.
    Mesh bridge;
    bridge.addBox(-bridgeHalfExtents, bridgeHalfExtents, 4.0f);
    writeFbx("Common\\Map03\\bruecke.fbx", bridge, "holz.raw");
}

void writeTextures() {
    writeRaw("Common\\Map03\\1024boden.raw", 1024,
             [](int x, int y) { return noisy(x, y, checker(x, y, 128, Rgb(120, 130, 100), Rgb(95, 105, 80)), 10); });
    writeFlatNormalMap("Common\\Map03\\1024bodenN.raw", 1024);
    writeRaw("Common\\Map03\\grundsteine.raw", 512, [](int x, int y) {
        const bool seam = (y % 64) < 3 || ((x + (y / 64) * 32) % 64) < 3;
        return noisy(x, y, seam ? Rgb(50, 50, 50) : Rgb(125, 120, 110), 14);
    });
    writeFlatNormalMap("Common\\Map03\\grundsteineN.raw", 512);
    writeRaw("Common\\Map03\\mauer.raw", 512, [](int x, int y) {
        const bool seam = (y % 32) < 2 || ((x + (y / 32) * 32) % 64) < 2;
        return noisy(x, y, seam ? Rgb(70, 60, 55) : Rgb(165, 90, 70), 12);
    });
    writeFlatNormalMap("Common\\Map03\\mauerN.raw", 512);
    writeRaw("Common\\Map03\\saeule.raw", 512,
             [](int x, int y) { return noisy(x, y, stripes(x, 0, 24, Rgb(200, 195, 180), Rgb(170, 165, 150)), 8); });
    writeFlatNormalMap("Common\\Map03\\saeuleN.raw", 512);
    writeRaw("Common\\Map03\\1024sockel.raw", 1024,
             [](int x, int y) { return noisy(x, y, checker(x, y, 256, Rgb(150, 140, 120), Rgb(130, 120, 100)), 10); });
    writeFlatNormalMap("Common\\Map03\\1024sockelN.raw", 1024);
    writeRaw("Common\\Map03\\holz.raw", 512, [](int x, int y) {
        const bool seam = (x % 64) < 3;
        return noisy(x, y, seam ? Rgb(60, 35, 15) : Rgb(150, 100, 55), 16);
    });
    writeFlatNormalMap("Common\\Map03\\holzN.raw", 512);
    writeRaw("Common\\Map03\\kisten.raw", 512, [](int x, int y) {
        const bool frame = x < 24 || x > 487 || y < 24 || y > 487 || std::abs(x - y) < 16;
        return noisy(x, y, frame ? Rgb(110, 70, 35) : Rgb(170, 120, 70), 12);
    });
    writeFlatNormalMap("Common\\Map03\\kistenN.raw", 512);
}

}  // namespace

void generateLevel3() {
    writeModels();
    writeTextures();
}
