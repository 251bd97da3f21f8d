// Level 1 ("Common\\Map01"): the collision mesh and the scenery. The bridge
// and the triggers are the level's actors (levels/level1_layout.h); the
// floor plan here is built around them.
//
// Layout (world units, floor tops at y 0, slabs 1 thick):
//   start pad S       x slot..12    z -8..8, rails 2 high on its north and east
//                     edges, 1 high on its south edge (open to the spur
//                     and the bridge slot)
//   button spur Rb    x -30..slot   z -66..8, the button near its south end,
//                     rails 2 high on its west, north and south edges; a
//                     curb 2 high on its east edge (the slot's west side)
//                     for z -66..-8 holds a ball resting on the button and
//                     keeps balls from jumping the bridge slot; its north
//                     end narrows towards the slot
//   bridge slot       as wide as the bridge, z -76.4..-8 (void; the bridge
//                     slides in it from its start to bridgeEndZ)
//   G1                x slot..80    z -40..-20 (meets the slid-out bridge)
//   G2                x -3..80      z -90..-40, with the goal hole
//   goal pit          x 64.5..75.5  z -81.5..-70.5, floor y -14; the hole is
//                     no wider than the goal trigger's reach, so a ball at
//                     rest anywhere on the pit floor is inside the trigger
// Everything else is open down to the fall plane's trigger. An inward box
// some 40 units out (x -70..120, y -45..60, z -130..48) encloses the level
// so that the camera's obstacle ray always hits something; its floor lies
// below the fall trigger, so falls still end there.
#include <vector>

#include "datagen.h"
#include "levels/level1_layout.h"

using datagen::Mesh;
using datagen::Rgb;
using namespace level1_layout;

namespace {

// The bridge slot's west and east edges (x): the bridge's own.
constexpr float slotWest = bridgeStart.x - bridgeHalfExtents.x;
constexpr float slotEast = bridgeStart.x + bridgeHalfExtents.x;

struct Slab {
    glm::vec3 min, max;
};

// Floor slabs (collision and scenery): tops at y 0, 1 thick.
const std::vector<Slab> floorSlabs = {
    {{slotWest, -1.0f, -8.0f}, {12.0f, 0.0f, 8.0f}},     // start pad
    {{-30.0f, -1.0f, -66.0f}, {slotWest, 0.0f, 8.0f}},   // button spur
    {{slotEast, -1.0f, -40.0f}, {80.0f, 0.0f, -20.0f}},  // G1
    {{-3.0f, -1.0f, -70.5f}, {80.0f, 0.0f, -40.0f}},     // G2 north of the hole
    {{-3.0f, -1.0f, -90.0f}, {80.0f, 0.0f, -81.5f}},     // G2 south of the hole
    {{-3.0f, -1.0f, -81.5f}, {64.5f, 0.0f, -70.5f}},     // G2 west of the hole
    {{75.5f, -1.0f, -81.5f}, {80.0f, 0.0f, -70.5f}},     // G2 east of the hole
    {{63.5f, -15.0f, -82.5f}, {76.5f, -14.0f, -69.5f}},  // goal pit floor
};

// Walls and curbs (collision and the white scenery).
const std::vector<Slab> wallSlabs = {
    // The curb along the slot, from the spur's south end to the start of
    // its narrowing end (wallEnds).
    {{slotWest - railWidth, 0.0f, spurSouthZ}, {slotWest, railHeight, startPadSouthZ - chamferLength}},
    // The spur's rails: west, north (meeting the start pad's), south (up to the curb).
    {{spurWestX, 0.0f, spurSouthZ}, {spurWestX + railWidth, railHeight, spurNorthZ}},
    {{spurWestX + railWidth, 0.0f, spurNorthZ - railWidth}, {slotWest, railHeight, spurNorthZ}},
    {{spurWestX + railWidth, 0.0f, spurSouthZ}, {slotWest - railWidth, railHeight, spurSouthZ + railWidth}},
    // Rails on the start pad's open edges: the balls start touching each
    // other and roll apart; without rails the waiting balls drift off the
    // pad and restart the level. The west side (to the spur) and the bridge
    // gap (the slot, on the south edge) stay open.
    {{slotWest, 0.0f, 7.5f}, {12.0f, railHeight, 8.0f}},  // north
    {{11.5f, 0.0f, -8.0f}, {12.0f, railHeight, 7.5f}},    // east
    // south, east of the bridge gap, up to its rounded end (railPost)
    {{slotEast + 0.5f * railWidth, 0.0f, -8.0f}, {11.5f, 1.0f, -7.5f}},  // 1 high: a ball brushing its end rolls on
    {{63.5f, -14.0f, -82.5f}, {64.5f, -1.0f, -69.5f}},                   // pit wall west
    {{75.5f, -14.0f, -82.5f}, {76.5f, -1.0f, -69.5f}},                   // pit wall east
    {{64.5f, -14.0f, -70.5f}, {75.5f, -1.0f, -69.5f}},                   // pit wall north
    {{64.5f, -14.0f, -82.5f}, {75.5f, -1.0f, -81.5f}},                   // pit wall south
};

// The curb's end at the slot's north end, narrowing towards the slot: a
// six-sided solid, bottom corners then the top corners above them, in the
// same order around.
struct WallEnd {
    glm::vec2 corners[4];  // (x, z) on the floor
};
const std::vector<WallEnd> wallEnds = {
    // The curb's end: full width 2 from the pad, down to a tenth of it at the pad's edge.
    {{{slotWest - railWidth, startPadSouthZ - chamferLength},
      {slotWest, startPadSouthZ - chamferLength},
      {slotWest - 0.8f * railWidth, startPadSouthZ},
      {slotWest - railWidth, startPadSouthZ}}},
};

// The start pad's south rail ends at the slot in a round post as thick as
// the rail: a ball rolling onto the bridge that brushes it is turned aside
// rather than stopped.
const glm::vec3 railPostCentre(slotEast + 0.5f * railWidth, 0.5f, startPadSouthZ + 0.5f * railWidth);
constexpr float railPostHalfHeight = 0.5f;

void addWallEnd(Mesh& mesh, const WallEnd& end) { addBlockOnFoot(mesh, end.corners, 0.0f, railHeight); }

const glm::vec3 enclosureMin(-70.0f, -45.0f, -130.0f);
const glm::vec3 enclosureMax(120.0f, 60.0f, 48.0f);

// Pillars under the slabs, down to y -28 (above the fall trigger).
const std::vector<glm::vec2> pillarSpots = {
    {-10.0f, 5.0f},   {9.0f, 5.0f},     {9.0f, -5.0f},   {-27.0f, 5.0f},  {-27.0f, -30.0f},
    {-27.0f, -63.0f}, {-16.5f, -63.0f}, {-6.0f, -37.0f}, {30.0f, -23.0f}, {77.0f, -23.0f},
    {0.0f, -87.0f},   {40.0f, -87.0f},  {77.0f, -87.0f}, {77.0f, -50.0f},
};

Rgb metallDark(int x, int y) {
    return datagen::noisy(x, y, datagen::checker(x, y, 64, Rgb(70, 72, 78), Rgb(52, 54, 60)), 10);
}
Rgb metallWhite(int x, int y) {
    return datagen::noisy(x, y, datagen::stripes(x, y, 32, Rgb(210, 212, 216), Rgb(180, 184, 190)), 8);
}
Rgb rohre(int x, int y) {
    return datagen::noisy(x, y, datagen::stripes(y, x, 24, Rgb(190, 120, 40), Rgb(120, 110, 100)), 12);
}

Mesh collisionMesh() {
    Mesh mesh;
    for (const Slab& slab : floorSlabs) mesh.addBox(slab.min, slab.max);
    for (const Slab& slab : wallSlabs) mesh.addBox(slab.min, slab.max);
    for (const WallEnd& end : wallEnds) addWallEnd(mesh, end);
    mesh.addCylinder(railPostCentre, 0.5f * railWidth, railPostHalfHeight, 1);
    mesh.addInwardBox(enclosureMin, enclosureMax);
    return mesh;
}

// Floor tops: the upper 0.3 of every floor slab.
Mesh floorTops() {
    Mesh mesh;
    for (const Slab& slab : floorSlabs) mesh.addBox({slab.min.x, slab.max.y - 0.3f, slab.min.z}, slab.max);
    return mesh;
}

// Slab undersides, the rails, the curb and the pit walls.
Mesh edgesAndWalls() {
    Mesh mesh;
    for (const Slab& slab : floorSlabs) mesh.addBox(slab.min, {slab.max.x, slab.max.y - 0.3f, slab.max.z});
    for (const Slab& slab : wallSlabs) mesh.addBox(slab.min, slab.max);
    for (const WallEnd& end : wallEnds) addWallEnd(mesh, end);
    mesh.addCylinder(railPostCentre, 0.5f * railWidth, railPostHalfHeight, 1);
    return mesh;
}

Mesh pillars() {
    Mesh mesh;
    const float top = -1.0f, bottom = -28.0f;
    for (const glm::vec2& spot : pillarSpots)
        mesh.addCylinder({spot.x, (top + bottom) * 0.5f, spot.y}, 0.8f, (top - bottom) * 0.5f, 1);
    return mesh;
}

// A four-bladed fan around its own origin, turning about +y when drawn.
Mesh fan() {
    Mesh mesh;
    mesh.addCylinder({0.0f, 0.0f, 0.0f}, 1.0f, 0.6f, 1);
    mesh.addBox({1.0f, -0.15f, -0.5f}, {5.0f, 0.15f, 0.5f});
    mesh.addBox({-5.0f, -0.15f, -0.5f}, {-1.0f, 0.15f, 0.5f});
    mesh.addBox({-0.5f, -0.15f, 1.0f}, {0.5f, 0.15f, 5.0f});
    mesh.addBox({-0.5f, -0.15f, -5.0f}, {0.5f, 0.15f, -1.0f});
    return mesh;
}

// The bridge deck around its own origin: the half-extents of the bridge actor.
Mesh bridge() {
    Mesh mesh;
    mesh.addBox(-bridgeHalfExtents, bridgeHalfExtents, 2.0f);
    return mesh;
}

}  // namespace

void generateLevel1() {
    datagen::writeFbx("Common\\Map01\\testK.fbx", collisionMesh());
    datagen::writeFbx("Common\\Map01\\metall_dark.fbx", floorTops());
    datagen::writeFbx("Common\\Map01\\metall_white.fbx", edgesAndWalls());
    datagen::writeFbx("Common\\Map01\\sauele.fbx", pillars());
    datagen::writeFbx("Common\\Map01\\lol.fbx", fan());
    datagen::writeFbx("Common\\Map01\\bruecke.fbx", bridge());

    // Every level-1 texture is 512 x 512 (the size Map1 loads them at).
    const int size = 512;
    datagen::writeRaw("Common\\Map01\\metall_dark.raw", size, metallDark);
    datagen::writeFlatNormalMap("Common\\Map01\\metall_darkN.raw", size);
    datagen::writeRaw("Common\\Map01\\metall_white.raw", size, metallWhite);
    datagen::writeFlatNormalMap("Common\\Map01\\metall_whiteN.raw", size);
    datagen::writeRaw("Common\\Map01\\rohre.raw", size, rohre);
    datagen::writeFlatNormalMap("Common\\Map01\\rohreN.raw", size);
}
