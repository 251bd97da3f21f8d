// Level 2 ("Common\\middleMap"), the machine hall: the collision mesh and the
// scenery. World units throughout; floor tops at y -0.15 (the landing and
// the exit beside the roller at y -0.7), slabs 1 thick. The moving parts
// (platforms, lift, wall, roller, bridge; levels/level2_layout.h) are actors
// of the level and are not in the collision mesh; the floor plan leaves
// their gaps, and their models sit at their own origin.
//
// The route, as the headless playthrough drives it (the buttons and
// switches are the level's triggers):
//   start pad S -> west corridor -> lift-button room, rest on the lift
//   button (in its seat) until the lift in the shaft south of S is up (584
//   steps; a ball that dropped into the shaft before rides up with it)
//   -> back over S and the lift -> K1 -> link -> east hall: the switch
//   unlocks the platforms; the pair button raises platform A to the floor
//   (and B above it, 600 steps); the see-saw button brings B down and C up
//   (600 steps); both buttons sit in seats, and the ball leaves each when
//   its platform is level -> west over A, B, south over C (walls line the
//   platforms' shafts) -> connector P -> walkway,
//   keeping to its north lane past the wall (which shuttles across the
//   walkway's middle and knocks a ball off the open south edge) -> the wall
//   stop -> the bridge (it sinks some 6 s after a ball reaches it, between
//   the walls of its trench) -> landing, whose funnel leads onto the top of
//   the roller (a drum turning about z at x 0, between guide rails) -> exit,
//   ramp -> goal room and its goal trigger.
// Everything else is open down to the fall plane's trigger. An inward box
// some 40 units out (x -102..120, y -160..40, z -340..48) encloses the
// level so the camera's obstacle ray always hits something; its floor lies
// below the fall trigger, so falls still end there.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "datagen.h"
#include "levels/level2_layout.h"

using namespace datagen;
using namespace level2_layout;

namespace {

constexpr float floorTop = -0.15f;  // main floor height
constexpr float lowTop = -0.7f;     // landing and exit, level with the roller's top
constexpr float slabThickness = 1.0f;
// Rails stand above the heavy ball's centre, so that a fast ball cannot
// climb them.
constexpr float railHeight = 1.6f;  // above the floor it stands on

// The seats: a square pit seatDepth deep around each button that must be
// held (lift, platform pair, see-saw). A slow ball drops in and stays on the
// button; its walls stop a ball that rolls about in it (every bounce loses
// most of its speed), and a push across the seat takes any ball but the
// sticky one out again (that one lifts itself out). From seatHalfWidth, a
// resting ball of any size overlaps its button's trigger.
constexpr float seatHalfWidth = 2.3f, seatDepth = 0.2f;
const glm::vec3 seatCentres[] = {liftButtonAt, pairButtonAt, seeSawButtonAt};

// Walkable slabs; the gaps between them are closed by the level's actors
// (lift, platforms, bridge, roller) or are drops.
const std::vector<Slab> floorSlabs = {
    {-8.0f, 8.0f, -2.62f, 8.0f, floorTop},        // start pad S
    {-62.0f, -8.0f, 0.0f, 8.0f, floorTop},        // west corridor
    {-62.0f, -50.0f, -26.0f, 0.0f, floorTop},     // lift-button room
    {-4.0f, 4.0f, -30.0f, -12.14f, floorTop},     // K1, south of the lift shaft
    {-4.0f, 43.5f, -42.0f, -30.0f, floorTop},     // link to the east hall
    {43.5f, 80.0f, -62.5f, 0.0f, floorTop},       // east hall: switch and buttons
    {-24.0f, -12.0f, -84.0f, -79.63f, floorTop},  // connector P after platform C
    {-24.0f, 44.0f, -100.2f, -84.0f, floorTop},   // walkway with the moving wall
    {33.0f, 44.0f, -108.09f, -100.2f, floorTop},  // bridge connector
    {-9.0f, 44.0f, -144.64f, -136.09f, lowTop},   // landing before the roller
    {-10.0f, 10.0f, -215.0f, -199.4f, lowTop},    // exit after the roller
    {-15.0f, 15.0f, -300.0f, -225.0f, floorTop},  // goal room
};

// Rails 1 high on the edges a ball should not leave by, the lift shaft's
// side walls and the goal room's walls. Each is {x0, x1, z0, z1, bottom, top}.
struct Block {
    float x0, x1, z0, z1, y0, y1;
};
constexpr float railTop = floorTop + railHeight;
constexpr float lowRailTop = lowTop + railHeight;
const std::vector<Block> railBlocks = {
    // Start pad: north, east, west beside the corridor's mouth, and the
    // south edge beside the shaft. The balls start touching and roll apart,
    // and the heavy ball bumps the others on its way: the rails keep them
    // on the pad.
    {-8.0f, 8.0f, 7.5f, 8.0f, floorTop, railTop},
    {7.5f, 8.0f, -2.62f, 7.5f, floorTop, railTop},
    {-8.0f, -3.6f, -2.62f, -2.12f, floorTop, railTop},
    {3.6f, 7.5f, -2.62f, -2.12f, floorTop, railTop},
    {-8.0f, -7.5f, -2.62f, 0.0f, floorTop, railTop},
    // Lift shaft: side walls from below the lowered lift up to rail height,
    // so a ball on the raised lift cannot roll off sideways, and end walls
    // under the start pad and K1, so a ball that drops into the shaft while
    // the lift is down waits on it and rides up with it.
    {-3.6f, -3.31f, -12.14f, -2.62f, -9.3f, railTop},
    {3.31f, 3.6f, -12.14f, -2.62f, -9.3f, railTop},
    {-3.6f, 3.6f, -2.62f, -1.62f, -9.3f, floorTop - slabThickness},
    {-3.6f, 3.6f, -13.14f, -12.14f, -9.3f, floorTop - slabThickness},
    // West corridor and the lift-button room.
    {-62.0f, -8.0f, 7.5f, 8.0f, floorTop, railTop},
    {-50.0f, -8.0f, 0.0f, 0.5f, floorTop, railTop},
    {-62.0f, -61.5f, -26.0f, 7.5f, floorTop, railTop},
    {-50.5f, -50.0f, -26.0f, 0.0f, floorTop, railTop},
    {-61.5f, -50.5f, -26.0f, -25.5f, floorTop, railTop},
    // K1 and the link.
    {-4.0f, -3.6f, -30.0f, -12.14f, floorTop, railTop},
    {3.6f, 4.0f, -30.5f, -12.14f, floorTop, railTop},
    {-4.0f, -3.5f, -42.0f, -30.0f, floorTop, railTop},
    {4.0f, 43.5f, -30.5f, -30.0f, floorTop, railTop},
    {-3.5f, 43.5f, -42.0f, -41.5f, floorTop, railTop},
    // East hall: north, east, south, and the west edge beside the link and
    // beside platform A's opening.
    {43.5f, 80.0f, -0.5f, 0.0f, floorTop, railTop},
    {79.5f, 80.0f, -62.5f, -0.5f, floorTop, railTop},
    {43.5f, 79.5f, -62.5f, -62.0f, floorTop, railTop},
    {43.5f, 44.0f, -30.0f, -0.5f, floorTop, railTop},
    {43.5f, 44.0f, -51.65f, -42.0f, floorTop, railTop},
    // The platforms' shafts: walls beside A and B (north and south) and
    // beside C (west, and east south of B), from below the platforms' lowest
    // place up to rail height, so that a ball crossing them stays on them.
    {-24.03f, 43.5f, -51.6f, -51.1f, -13.0f, railTop},
    {-12.655f, 43.5f, -63.0f, -62.51f, -13.0f, railTop},
    {-24.03f, -23.535f, -79.63f, -51.6f, -13.0f, railTop},
    {-12.655f, -12.155f, -79.63f, -63.0f, -13.0f, railTop},
    // Connector P: its sides.
    {-24.0f, -23.5f, -84.0f, -79.63f, floorTop, railTop},
    {-12.5f, -12.0f, -84.0f, -79.63f, floorTop, railTop},
    // Walkway: north rail east of P, west and east rails, and the south edge
    // except beside the wall (the wall knocks balls off there).
    {-12.0f, 43.5f, -84.5f, -84.0f, floorTop, railTop},
    {-24.0f, -23.5f, -100.2f, -84.0f, floorTop, railTop},
    {43.5f, 44.0f, -108.09f, -84.5f, floorTop, railTop},
    {-23.5f, -4.0f, -100.2f, -99.7f, floorTop, railTop},
    {24.5f, 33.0f, -100.2f, -99.7f, floorTop, railTop},
    // Bridge connector: narrowed to the bridge's width.
    {33.0f, 33.95f, -108.09f, -100.2f, floorTop, railTop},
    {42.86f, 43.5f, -108.09f, -100.2f, floorTop, railTop},
    // The bridge's trench: walls beside the bridge from below its lowest
    // place, between the connector's rails and the landing's.
    {33.45f, 33.95f, -136.09f, -108.09f, -8.0f, railTop},
    {42.86f, 43.36f, -136.09f, -108.09f, -8.0f, railTop},
    // Landing: north beside the bridge, west, east, south beside the roller.
    {-9.0f, 33.95f, -136.59f, -136.09f, lowTop, lowRailTop},
    {42.86f, 44.0f, -136.59f, -136.09f, lowTop, lowRailTop},
    {-9.0f, -8.5f, -144.64f, -136.59f, lowTop, lowRailTop},
    {43.5f, 44.0f, -144.64f, -136.59f, lowTop, lowRailTop},
    {-8.5f, -3.8f, -144.64f, -144.14f, lowTop, lowRailTop},
    {3.8f, 43.5f, -144.64f, -144.14f, lowTop, lowRailTop},
    // Exit and ramp sides.
    {-10.0f, -9.5f, -225.0f, -199.4f, lowTop, railTop},
    {9.5f, 10.0f, -225.0f, -199.4f, lowTop, railTop},
    // Goal room: the walls, and rails beside the ramp's mouth.
    {-16.0f, 16.0f, -301.0f, -300.0f, floorTop, 20.0f},
    {-16.0f, -15.0f, -300.0f, -225.0f, floorTop, 20.0f},
    {15.0f, 16.0f, -300.0f, -225.0f, floorTop, 20.0f},
    {-15.0f, -10.0f, -225.5f, -225.0f, floorTop, railTop},
    {10.0f, 15.0f, -225.5f, -225.0f, floorTop, railTop},
};

// The roller: a kinematic capsule of rollerRadius about z through
// rollerCentre; rollerZ0..rollerZ1 are the ends of its straight part
// (rollerCentre.z -+ rollerHeight / 2), rounded to the edges of the exit and
// the landing. The drum drags a ball off its crest sideways (a ball pushed
// only along z falls off within some 25 units), so two fixed guide rails
// hang just clear of its surface, 3.4 either side of the crest: a ball may
// wobble but not fall.
constexpr float rollerAxisY = rollerCentre.y;
constexpr float rollerZ0 = -199.4f, rollerZ1 = -144.64f;
constexpr float guideInner = 3.4f, guideWidth = 0.4f, guideTop = 1.3f;

const glm::vec3 enclosureMin(-102.0f, -160.0f, -340.0f);
const glm::vec3 enclosureMax(120.0f, 40.0f, 48.0f);

// A slab without the seats that lie in it: columns between the x edges of
// slab and seats, each cut in z around the seats that cross it; every seat
// gets its own floor seatDepth lower.
void addSlabAroundSeats(Mesh& mesh, const Slab& slab, float thickness) {
    std::vector<Slab> holes;
    for (const glm::vec3& c : seatCentres) {
        const Slab hole{c.x - seatHalfWidth, c.x + seatHalfWidth, c.z - seatHalfWidth, c.z + seatHalfWidth,
                        slab.top - seatDepth};
        if (hole.x0 > slab.x0 && hole.x1 < slab.x1 && hole.z0 > slab.z0 && hole.z1 < slab.z1) holes.push_back(hole);
    }
    std::vector<float> cuts = {slab.x0, slab.x1};
    for (const Slab& hole : holes) {
        cuts.push_back(hole.x0);
        cuts.push_back(hole.x1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const float x0 = cuts[i], x1 = cuts[i + 1];
        std::vector<std::pair<float, float>> blocked;
        for (const Slab& hole : holes)
            if (hole.x0 < x1 && hole.x1 > x0) blocked.push_back({hole.z0, hole.z1});
        std::sort(blocked.begin(), blocked.end());
        float z = slab.z0;
        for (const auto& [z0, z1] : blocked) {
            if (z0 > z) addSlab(mesh, {x0, x1, z, z0, slab.top}, thickness);
            z = std::max(z, z1);
        }
        if (z < slab.z1) addSlab(mesh, {x0, x1, z, slab.z1, slab.top}, thickness);
    }
    for (const Slab& hole : holes) addSlab(mesh, hole, thickness);
}

void addFloorSlabs(Mesh& mesh, float thickness) {
    for (const Slab& slab : floorSlabs) addSlabAroundSeats(mesh, slab, thickness);
    // Ramp from the exit (y -0.7) up to the goal room (y -0.15).
    const float bottom = lowTop - thickness;
    const glm::vec3 ramp[8] = {{-10.0f, bottom, -215.0f},  {10.0f, bottom, -215.0f},   {10.0f, bottom, -225.0f},
                               {-10.0f, bottom, -225.0f},  {-10.0f, lowTop, -215.0f},  {10.0f, lowTop, -215.0f},
                               {10.0f, floorTop, -225.0f}, {-10.0f, floorTop, -225.0f}};
    mesh.addHexahedron(ramp);
}

void addRails(Mesh& mesh) {
    for (const Block& b : railBlocks) mesh.addBox(glm::vec3(b.x0, b.y0, b.z0), glm::vec3(b.x1, b.y1, b.z1), 2.0f);
}

// The guide rails over the roller: their undersides follow the drum's
// surface at their inner edge with a small clearance. The landing's rails
// and the funnel below end at their outer faces.
void addRollerGuides(Mesh& mesh) {
    const float clearance = 0.08f;
    const float x = guideInner;
    const float surface = rollerAxisY + std::sqrt(rollerRadius * rollerRadius - x * x);
    const float bottom = surface + clearance;
    mesh.addBox(glm::vec3(-x - guideWidth, bottom, rollerZ0), glm::vec3(-x, guideTop, rollerZ1), 2.0f);
    mesh.addBox(glm::vec3(x, bottom, rollerZ0), glm::vec3(x + guideWidth, guideTop, rollerZ1), 2.0f);
    // The funnel on the landing that leads a ball onto the crest between the
    // guides: a slanted block either side of the gap whose faces slope
    // towards it. The west one closes the landing beyond the gap; the east
    // one leaves the landing open to the bridge side, its face running from
    // the east guide's end to a point 3 north and 3 east of it.
    const float throatZ = rollerZ1 + 3.5f;
    const glm::vec2 west[4] = {{-x, rollerZ1}, {-9.0f, rollerZ1}, {-9.0f, rollerZ1 + 8.05f}, {-x - 0.5f, throatZ}};
    const glm::vec2 east[4] = {
        {x, rollerZ1}, {x + 4.0f, rollerZ1}, {x + 4.0f, rollerZ1 + 0.5f}, {x + 3.0f, rollerZ1 + 3.0f}};
    addBlockOnFoot(mesh, west, lowTop, guideTop, 2.0f);
    addBlockOnFoot(mesh, east, lowTop, guideTop, 2.0f);
}

Mesh collisionMesh() {
    Mesh mesh;
    addFloorSlabs(mesh, slabThickness);
    addRails(mesh);
    addRollerGuides(mesh);
    mesh.addInwardBox(enclosureMin, enclosureMax, 8.0f);
    return mesh;
}

void writeModels() {
    writeFbx("Common\\middleMap\\schinyPhisx.fbx", collisionMesh());

    // Floors: the slabs as they are.
    Mesh floors;
    addFloorSlabs(floors, slabThickness);
    writeFbx("Common\\middleMap\\schiny-boden-textur.fbx", floors, "schiny-boden-c.raw");

    // Edges: the rails and the roller guides, in hazard stripes.
    Mesh edges;
    addRails(edges);
    addRollerGuides(edges);
    writeFbx("Common\\middleMap\\rander.fbx", edges, "rander-c.raw");

    // Outer walls: pillars under the main slabs, down into the dark.
    Mesh pillars;
    const glm::vec2 pillarSpots[] = {
        {-6.0f, 6.0f},    {6.0f, 6.0f},      {-56.0f, 4.0f},   {-56.0f, -22.0f}, {0.0f, -26.0f},   {40.0f, -36.0f},
        {62.0f, -30.0f},  {76.0f, -4.0f},    {76.0f, -58.0f},  {-18.0f, -82.0f}, {-20.0f, -96.0f}, {40.0f, -96.0f},
        {38.0f, -106.0f}, {-6.0f, -140.0f},  {40.0f, -140.0f}, {-7.0f, -207.0f}, {7.0f, -207.0f},  {-12.0f, -240.0f},
        {12.0f, -240.0f}, {-12.0f, -296.0f}, {12.0f, -296.0f}};
    for (const glm::vec2& spot : pillarSpots)
        pillars.addBox(glm::vec3(spot.x - 0.8f, -40.0f, spot.y - 0.8f), glm::vec3(spot.x + 0.8f, -1.2f, spot.y + 0.8f),
                       4.0f);
    writeFbx("Common\\middleMap\\ausenwand.fbx", pillars, "ausenwand-c.raw");

    // The hall seen from inside, just within the collision enclosure. No
    // roof: the level's light stands above the hall, and a roof would put
    // the whole level in its shadow.
    Mesh hall;
    const glm::vec3 a = enclosureMin + glm::vec3(0.5f), b = enclosureMax - glm::vec3(0.5f);
    const glm::vec2 uv(8.0f);
    hall.addQuad({a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}, uv);  // floor, facing up
    hall.addQuad({a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}, uv);  // west, facing +x
    hall.addQuad({b.x, a.y, b.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, uv);  // east, facing -x
    hall.addQuad({b.x, a.y, a.z}, {a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, uv);  // south, facing +z
    hall.addQuad({a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}, uv);  // north, facing -z
    writeFbx("Common\\middleMap\\schinyraum.fbx", hall, "schinyraum-c.raw");

    // Bridge deck in world coordinates over the bridge's footprint, 0.087
    // below the bridge actor's top until the first sinking step lifts the
    // model by the actor's offset.
    Mesh deck;
    deck.addBox(glm::vec3(bridgeCentre.x - bridgeHalfExtents.x, -0.75f, bridgeCentre.z - bridgeHalfExtents.z),
                glm::vec3(bridgeCentre.x + bridgeHalfExtents.x, -0.25f, bridgeCentre.z + bridgeHalfExtents.z), 4.0f);
    writeFbx("Common\\middleMap\\platte.fbx", deck, "platte-c.raw");

    // The roller's picture: the drum about the model z axis (the level moves
    // it by rollerPictureOffset and turns it about z); the straight part
    // only, its rounded ends lie under the landing and the exit.
    Mesh roller;
    roller.addCylinder(glm::vec3(0.0f, 0.0f, (rollerZ0 + rollerZ1) * 0.5f), rollerRadius, (rollerZ1 - rollerZ0) * 0.5f,
                       2, 32);
    writeFbx("Common\\middleMap\\valzer.fbx", roller, "valzer.raw");

    struct Part {
        const char* path;
        glm::vec3 halfExtent;
    };
    const Part parts[] = {
        {"Common\\middleMap\\bwTeil1.fbx", platformHalfExtents},   // platforms A and B
        {"Common\\middleMap\\bwTeil3.fbx", platformCHalfExtents},  // platform C (see-saw)
        {"Common\\middleMap\\bwTeil5.fbx", liftHalfExtents},       // the lift
        {"Common\\middleMap\\bwTeil6.fbx", wallHalfExtents},       // the moving wall
    };
    for (const Part& part : parts) {
        Mesh box;
        box.addBox(-part.halfExtent, part.halfExtent, 4.0f);
        writeFbx(part.path, box, "schiny-boden-c.raw");
    }
}

void writeTextures() {
    writeRaw("Common\\middleMap\\schiny-boden-c.raw", 512,
             [](int x, int y) { return noisy(x, y, checker(x, y, 64, Rgb(150, 155, 165), Rgb(110, 115, 125)), 8); });
    writeFlatNormalMap("Common\\middleMap\\schiny-boden-n.raw", 512);
    writeRaw("Common\\middleMap\\rander-c.raw", 512, [](int x, int y) {
        return stripes(x + y, 0, 32, Rgb(230, 190, 40), Rgb(30, 30, 30));  // hazard stripes
    });
    writeFlatNormalMap("Common\\middleMap\\rander-n.raw", 512);
    writeRaw("Common\\middleMap\\ausenwand-c.raw", 512, [](int x, int y) {
        const bool seam = (y % 128) < 4 || ((x + (y / 128) * 64) % 128) < 4;
        return noisy(x, y, seam ? Rgb(60, 50, 45) : Rgb(140, 100, 80), 12);
    });
    writeFlatNormalMap("Common\\middleMap\\ausenwand-n.raw", 512);
    writeRaw("Common\\middleMap\\schinyraum-c.raw", 1024,
             [](int x, int y) { return noisy(x, y, checker(x, y, 128, Rgb(70, 75, 90), Rgb(55, 60, 72)), 6); });
    writeFlatNormalMap("Common\\middleMap\\schinyraum-n.raw", 1024);
    writeRaw("Common\\middleMap\\platte-c.raw", 512,
             [](int x, int y) { return noisy(x, y, stripes(x, 0, 48, Rgb(120, 80, 50), Rgb(100, 65, 40)), 10); });
    writeFlatNormalMap("Common\\middleMap\\platte-n.raw", 512);
    writeRaw("Common\\middleMap\\valzer.raw", 512,
             [](int x, int y) { return noisy(x, y, stripes(x, 0, 32, Rgb(180, 60, 40), Rgb(90, 90, 95)), 8); });
    writeFlatNormalMap("Common\\middleMap\\valzer-n.raw", 512);
}

}  // namespace

void generateLevel2() {
    writeModels();
    writeTextures();
}
