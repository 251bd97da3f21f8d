// The menu's machine hall (Common\\Presse): fourteen models and their
// textures. Each model is written in its own local coordinates; the game
// places it with the menu's placement table, whose numbers stand in
// core/menu_layout.h, so the placement each model is shaped for is noted
// beside it (world = placement x local).
//
// World layout the pieces agree on: hall floor y -12, ceiling y 45, walls at
// |x|, |z| = 50; the pod (radius 9) from the floor to y -5; the menu object
// (ball or crate, 3.9 across) resting on the disc under the big press, whose
// ram stops at y 5.4 and reaches the crate's top (y 1.3) at the middle of a
// move; the camera stops some 35 units out, looking at the rest look-at point.
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "core/menu_layout.h"
#include "datagen.h"
#include "levels.h"

using namespace datagen;

namespace {

const char* const folder = "Common\\Presse\\";

std::string presse(const char* name) { return std::string(folder) + name; }

// The level panel's lettering stays 32 texels clear of either edge: a line
// gets the largest scale up to `largest` at which it fits.
constexpr int panelTextWidth = 512 - 2 * 32;
int panelScale(int largest, const std::string& line) {
    int scale = largest;
    while (scale > 1 && textWidth(scale, line) > panelTextWidth) --scale;
    return scale;
}

// ---------------------------------------------------------------- mesh helpers

// A planar quad with explicit uvs, corners counter-clockwise seen from its front.
void quadUv(Mesh& mesh, const glm::vec3 (&p)[4], const glm::vec2 (&t)[4]) {
    mesh.addTriangle(p[0], p[1], p[2], t[0], t[1], t[2]);
    mesh.addTriangle(p[0], p[2], p[3], t[0], t[2], t[3]);
}

// A grid of square tiles from origin along u and v (unit vectors), each tile
// one copy of the uv rectangle [0,1] x [0, vSpan]; front faces along cross(u, v).
void tileGrid(Mesh& mesh, glm::vec3 origin, glm::vec3 u, glm::vec3 v, float width, float height, float tile,
              float vSpan) {
    for (float a = 0.0f; a < width - 0.001f; a += tile) {
        for (float b = 0.0f; b < height - 0.001f; b += tile) {
            const float a1 = std::fmin(a + tile, width), b1 = std::fmin(b + tile, height);
            const glm::vec3 p[4] = {origin + u * a + v * b, origin + u * a1 + v * b, origin + u * a1 + v * b1,
                                    origin + u * a + v * b1};
            const float du = (a1 - a) / tile, dv = (b1 - b) / tile * vSpan;
            const glm::vec2 t[4] = {{0.0f, 0.0f}, {du, 0.0f}, {du, dv}, {0.0f, dv}};
            quadUv(mesh, p, t);
        }
    }
}

Mesh box(glm::vec3 min, glm::vec3 max, float uvUnit = 4.0f) {
    Mesh mesh;
    mesh.addBox(min, max, uvUnit);
    return mesh;
}

glm::mat4 rotateY(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 1, 0)); }
glm::mat4 rotateZ(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 0, 1)); }

// ---------------------------------------------------------------- texture helpers

// A normal map of square panels: the texels on a seam lean their normal
// across it, which reads as a groove under the lit pass.
void writePanelNormalMap(const std::string& gamePath, int size, int cell) {
    writeRaw(gamePath, size, [cell](int x, int y) {
        const int sx = x % cell, sy = y % cell;
        if (sx < 2) return Rgb(70, 128, 230);
        if (sx >= cell - 2) return Rgb(186, 128, 230);
        if (sy < 2) return Rgb(128, 70, 230);
        if (sy >= cell - 2) return Rgb(128, 186, 230);
        return Rgb(128, 128, 255);
    });
}

// Copies a square RGBA picture (row 0 at the bottom) into an RGB texture.
void writeImageRaw(const std::string& gamePath, const Image& image) {
    if (image.width != image.height)
        fail(gamePath + " is a square texture; the picture is " + std::to_string(image.width) + " x " +
             std::to_string(image.height));
    writeRaw(gamePath, image.width, [&image](int x, int y) {
        const Rgba c = image.pixels[static_cast<std::size_t>(y) * image.width + x];
        return Rgb(c.r, c.g, c.b);
    });
}

// ---------------------------------------------------------------- the wall atlas

// "wand.raw" (512): the lower half is a tile of riveted wall plates; the
// upper half holds four 64-texel label strips, one per menu stop.
constexpr int wallTextureSize = 512;
constexpr float wallPatternSpan = 0.5f;  // v range of the plate tile
const char* const stopLabels[4] = {"START", "LEVELS", "QUIT", "RESUME"};
// v range of label strip k.
glm::vec2 labelStripV(int k) {
    const float strip = 64.0f / wallTextureSize;
    return glm::vec2(0.5f + strip * static_cast<float>(k) + 2.0f / wallTextureSize,
                     0.5f + strip * static_cast<float>(k + 1) - 2.0f / wallTextureSize);
}

void writeWallTextures() {
    Image atlas(wallTextureSize, wallTextureSize, Rgba(0, 0, 0, 255));
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < wallTextureSize; ++x) {
            const int px = x % 128, py = y % 128;
            Rgb c = noisy(x, y, Rgb(96, 104, 116), 10);
            if (px < 3 || py < 3) c = Rgb(40, 44, 52);  // plate seams
            const int rx = px % 64 - 8, ry = py % 64 - 8;
            if (rx * rx + ry * ry < 10) c = Rgb(170, 176, 186);                         // rivets
            if (y >= 200 && y < 224 && ((x + y) / 16) % 2 == 0) c = Rgb(210, 170, 30);  // hazard band
            atlas.at(x, y) = Rgba(c.r, c.g, c.b, 255);
        }
    }
    for (int k = 0; k < 4; ++k) {
        const int base = 256 + 64 * k;
        atlas.fillRect(0, base, wallTextureSize, 64, Rgba(20, 24, 34, 255));
        atlas.fillRect(0, base + 2, wallTextureSize, 3, Rgba(230, 180, 40, 255));
        atlas.fillRect(0, base + 59, wallTextureSize, 3, Rgba(230, 180, 40, 255));
        atlas.textCentred(base + 8, 7, stopLabels[k], Rgba(240, 240, 235, 255));
    }
    writeImageRaw(presse("wand.raw"), atlas);
    writePanelNormalMap(presse("wandN.raw"), wallTextureSize, 128);
}

// ---------------------------------------------------------------- models

// waende2: placed at T(podAt + wallsFromPod), the floor at -12. An inward-facing hall |x|, |z| <= 50,
// floor at local 0, ceiling at 57, tiled with the plate pattern; plus one
// sign per stop, standing between the stop and the hall's centre below the
// line of sight (above it at the level-panel stop, whose view tilts down).
Mesh hallWalls() {
    constexpr float half = 50.0f, height = 57.0f, tile = 10.0f;
    Mesh mesh;
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    tileGrid(mesh, {-half, 0, half}, -Z, Y, 2 * half, height, tile, wallPatternSpan);         // x = -50, faces +x
    tileGrid(mesh, {half, 0, -half}, Z, Y, 2 * half, height, tile, wallPatternSpan);          // x = +50, faces -x
    tileGrid(mesh, {-half, 0, -half}, X, Y, 2 * half, height, tile, wallPatternSpan);         // z = -50, faces +z
    tileGrid(mesh, {half, 0, half}, -X, Y, 2 * half, height, tile, wallPatternSpan);          // z = +50, faces -z
    tileGrid(mesh, {-half, 0, half}, X, -Z, 2 * half, 2 * half, tile, wallPatternSpan);       // floor, faces up
    tileGrid(mesh, {-half, height, -half}, X, Z, 2 * half, 2 * half, tile, wallPatternSpan);  // ceiling

    // Stop signs, in hall-local coordinates (world y + 12).
    const glm::vec3* stops = menu_layout::cameraStops;
    const glm::vec3 lookAt = menu_layout::restLookAt;
    for (int k = 0; k < 4; ++k) {
        const glm::vec3 eye = stops[k] + glm::vec3(0.0f, 12.0f, 0.0f);
        const glm::vec3 view = lookAt + glm::vec3(0.0f, 12.0f, 0.0f) - eye;
        const glm::vec3 level = glm::normalize(glm::vec3(view.x, 0.0f, view.z));
        const float pitch = std::atan2(view.y, glm::length(glm::vec2(view.x, view.z)));
        // 24 degrees below the view's centre (the floor in front of the pod);
        // hung 22 above it at the panel stop, out of the way of the tilt
        // down, and at the resume stop, whose lower view holds the title board.
        const bool hanging = k == 1 || k == 3;
        const float elevation = pitch + glm::radians(hanging ? 22.0f : -24.0f);
        const glm::vec3 toSign = std::cos(elevation) * level + std::sin(elevation) * Y;
        const glm::vec3 centre = eye + toSign * 9.0f;
        // The board faces the eye: 6 x 0.75, the label strip's 8 : 1.
        const glm::vec3 right = glm::normalize(glm::cross(toSign, Y));
        const glm::vec3 up = glm::cross(right, toSign);
        const float w = 3.0f, h = 0.375f;
        const glm::vec2 v = labelStripV(k);
        const glm::vec3 front[4] = {centre - right * w - up * h, centre + right * w - up * h,
                                    centre + right * w + up * h, centre - right * w + up * h};
        const glm::vec2 frontUv[4] = {{0.0f, v.x}, {1.0f, v.x}, {1.0f, v.y}, {0.0f, v.y}};
        quadUv(mesh, front, frontUv);
        // Back of the board: the plate pattern.
        const glm::vec3 back[4] = {front[1] + toSign * 0.1f, front[0] + toSign * 0.1f, front[3] + toSign * 0.1f,
                                   front[2] + toSign * 0.1f};
        const glm::vec2 backUv[4] = {{0, 0}, {1, 0}, {1, 0.1f}, {0, 0.1f}};
        quadUv(mesh, back, backUv);
        // A post to the floor, or a hanger to the ceiling.
        const glm::vec3 post = centre + toSign * 0.2f;
        if (hanging)
            mesh.addBox({post.x - 0.08f, centre.y, post.z - 0.08f}, {post.x + 0.08f, height, post.z + 0.08f}, 8.0f);
        else
            mesh.addBox({post.x - 0.12f, 0.0f, post.z - 0.12f}, {post.x + 0.12f, centre.y, post.z + 0.12f}, 8.0f);
    }
    return mesh;
}

// grossePresse: placed at T(bigPressAt) . T(bigPressStroke s), lowered mid-move.
// The ram's face sits 9.6 below the origin (world 5.4 at rest, 1.3 at full
// stroke, the crate's top); the rod reaches up into the upper pod at 20.
Mesh bigPress() {
    Mesh mesh;
    mesh.addBox({-2.4f, -9.6f, -2.4f}, {2.4f, -7.8f, 2.4f}, 2.0f);
    mesh.addBox({-1.9f, -7.8f, -1.9f}, {1.9f, -7.0f, 1.9f}, 2.0f);
    mesh.addCylinder({0.0f, -0.75f, 0.0f}, 0.9f, 6.25f, 1);
    mesh.addCylinder({0.0f, 4.3f, 0.0f}, 1.5f, 1.2f, 1);
    return mesh;
}

// kleinePresse2: placed at T(at) . T(stroke s) . Ry(turn) (smallPresses),
// about 7.3 out from the centre; local -z points at the centre. The head's face stands 5.6
// from the centre at rest and 2.8 at full stroke (the crate's corner).
Mesh smallPress() {
    Mesh mesh;
    mesh.addBox({-1.3f, -1.2f, 0.2f}, {1.3f, 1.6f, 3.6f}, 2.0f);    // housing
    mesh.addCylinder({0.0f, 0.2f, -0.5f}, 0.35f, 0.7f, 2, 16);      // piston rod
    mesh.addBox({-1.1f, -0.9f, -1.7f}, {1.1f, 1.3f, -1.2f}, 2.0f);  // head
    mesh.addBox({-0.6f, -5.2f, 0.4f}, {0.6f, -1.2f, 1.4f}, 2.0f);   // leg down to the pod's top
    return mesh;
}

// kleinesRad: placed at Ry(turn) . T(at) . Rz(spin t) (wheels); a spoked
// wheel of radius 2.3 in the local xy plane, turning about local z.
Mesh wheel() {
    Mesh mesh;
    mesh.addCylinder({0.0f, 0.0f, 0.0f}, 0.55f, 0.45f, 2, 16);  // hub
    mesh.addCylinder({0.0f, 0.0f, 0.0f}, 0.15f, 1.0f, 2, 8);    // axle
    for (int k = 0; k < 6; ++k)
        mesh.append(box({-0.15f, 0.4f, -0.15f}, {0.15f, 1.95f, 0.15f}, 1.0f), rotateZ(60.0f * static_cast<float>(k)));
    for (int k = 0; k < 16; ++k)
        mesh.append(box({-0.47f, 1.9f, -0.3f}, {0.47f, 2.3f, 0.3f}, 1.0f), rotateZ(22.5f * static_cast<float>(k)));
    return mesh;
}

// podest_innen: placed at S(pedestalScale) . T(pedestalAt) (top at world
// -2.72, just under the disc) and again upside down under the upper pod.
Mesh innerPedestal() {
    Mesh mesh;
    mesh.addCylinder({0.0f, 0.6f, 0.0f}, 4.6f, 0.6f, 1, 32);
    mesh.addCylinder({0.0f, 1.825f, 0.0f}, 3.6f, 0.625f, 1, 32);
    for (int k = 0; k < 8; ++k)
        mesh.append(box({3.4f, 1.2f, -0.25f}, {4.4f, 1.8f, 0.25f}, 1.0f),
                    rotateY(45.0f * static_cast<float>(k) + 22.5f));
    return mesh;
}

// pod: placed at T(podAt) (the floor, -12, to -5) and upside down at
// T(upperPodAt) (20 to 27, its column up into the ceiling).
Mesh pod() {
    Mesh mesh;
    mesh.addCylinder({0.0f, -3.5f, 0.0f}, 9.0f, 3.5f, 1, 40);
    mesh.addCylinder({0.0f, -0.35f, 0.0f}, 9.4f, 0.35f, 1, 40);  // rim
    mesh.addCylinder({0.0f, -20.0f, 0.0f}, 2.5f, 13.0f, 1, 20);  // column
    for (int k = 0; k < 12; ++k)
        mesh.append(box({8.8f, -6.4f, -0.6f}, {9.5f, -1.0f, 0.6f}, 1.0f),
                    rotateY(30.0f * static_cast<float>(k) + 15.0f));
    return mesh;
}

// engines: placed at T(at) . Rx(-90) . Rz(turn) (engines), so local z is up
// and local +y points away from the centre. A motor beside its upper wheel (whose hub
// lies 0.55 along local +y), hung from the upper pod 5.3 above.
Mesh engine() {
    Mesh mesh;
    mesh.addCylinder({1.6f, 0.55f, 0.0f}, 0.9f, 1.0f, 0, 20);      // motor
    mesh.addCylinder({0.3f, 0.55f, 0.0f}, 0.18f, 0.8f, 0, 8);      // shaft to the wheel
    mesh.addBox({1.0f, 0.05f, 0.6f}, {2.2f, 1.05f, 5.4f}, 2.0f);   // hanger
    mesh.addBox({0.8f, -0.2f, -1.1f}, {2.4f, 1.3f, -0.8f}, 2.0f);  // foot plate
    return mesh;
}

// engineoben1: placed at T(floorEngineAt) . S(floorEngineScale). The floor machinery:
// a ring around the pod, four arms along the diagonals and the bearing
// stands of the four lower wheels. Built in world space, then taken back.
Mesh floorEngine() {
    Mesh world;
    world.addCylinder({0.0f, -11.6f, 0.0f}, 11.5f, 0.4f, 1, 40);
    for (int k = 0; k < 4; ++k) {
        const glm::mat4 turn = rotateY(45.0f + 90.0f * static_cast<float>(k));
        world.append(box({9.0f, -12.0f, -0.9f}, {17.5f, -10.8f, 0.9f}, 2.0f), turn);
    }
    // The lower wheels: Ry(turn) . T(at), axle along the turned local z.
    for (int k = 0; k < menu_layout::lowerWheelCount; ++k) {
        const menu_layout::Wheel& w = menu_layout::wheels[k];
        const glm::mat4 place = glm::translate(rotateY(w.turn), w.at);
        for (float side : {-1.0f, 1.0f}) {
            // A stand of 0.6 x 0.6 in the wheel's own frame, just outside the axle's end.
            const glm::mat4 local = place * glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, side * 0.8f));
            world.append(box({-0.35f, -11.0f, -0.15f}, {0.35f, 0.45f, 0.15f}, 2.0f), local);
        }
    }
    Mesh local;
    const glm::mat4 toLocal = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / menu_layout::floorEngineScale)) *
                              glm::translate(glm::mat4(1.0f), glm::vec3(0.0f) - menu_layout::floorEngineAt);
    local.append(world, toLocal);
    return local;
}

// textlol: placed at T(titleBoardAt), between the centre and the resume
// stop; a title board facing +z on two posts down to the floor (local -4).
Mesh titleBoard() {
    Mesh mesh;
    // Frame, edges and posts take one texel of the plain border (uv near 0).
    mesh.addBox({-3.9f, -0.6f, -0.25f}, {3.9f, 2.7f, 0.2f}, 400.0f);
    const glm::vec3 front[4] = {{-3.8f, -0.5f, 0.22f}, {3.8f, -0.5f, 0.22f}, {3.8f, 2.6f, 0.22f}, {-3.8f, 2.6f, 0.22f}};
    // The lettering band of the texture (rows 77..179 of 256) fills the board.
    const glm::vec2 uv[4] = {{0.0f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.7f}, {0.0f, 0.7f}};
    quadUv(mesh, front, uv);
    mesh.addBox({-3.1f, -4.0f, -0.15f}, {-2.7f, -0.6f, 0.15f}, 400.0f);
    mesh.addBox({2.7f, -4.0f, -0.15f}, {3.1f, -0.6f, 0.15f}, 400.0f);
    return mesh;
}

// energy: placed at T(energyAt), unturned and turned by energyTurns. A feed
// pipe out of the pod's side along local +x into a transformer on the floor
// (world -12) with three insulators on top, all low enough to leave the
// view of the menu object free from the stops on the x axis.
Mesh energyFeed() {
    Mesh mesh;
    mesh.addCylinder({10.1f, -1.2f, 0.0f}, 0.55f, 1.5f, 0, 16);
    mesh.addBox({11.0f, -5.5f, -1.3f}, {13.4f, -0.4f, 1.3f}, 2.0f);
    for (float x : {11.6f, 12.2f, 12.8f}) mesh.addCylinder({x, 0.15f, 0.0f}, 0.22f, 0.55f, 1, 10);
    return mesh;
}

// scheibe: placed at T(discAt) . Ry(discTurn); the disc the menu object rests on.
Mesh disc() {
    Mesh mesh;
    mesh.addCylinder({0.0f, -0.015f, 0.0f}, 3.4f, 0.065f, 1, 48);
    return mesh;
}

// select: placed at T(levelPanelAt) . Ry(levelPanelTurn); the level panel, seen from
// the level-panel stop when its view tilts down to (1, -30, 1). Built in
// world space, facing that stop, then taken back to local.
Mesh levelPanel() {
    const glm::vec3 eye = menu_layout::cameraStops[1];
    const glm::vec3 centre(-4.0f, -8.0f, -24.0f);
    const glm::vec3 normal = glm::normalize(eye - centre);
    const glm::vec3 right = glm::normalize(glm::cross(-normal, glm::vec3(0, 1, 0)));
    const glm::vec3 up = glm::cross(right, -normal);
    const float w = 6.5f, h = 4.0f;
    Mesh world;
    const glm::vec3 front[4] = {centre - right * w - up * h, centre + right * w - up * h, centre + right * w + up * h,
                                centre - right * w + up * h};
    // The texture's text block (rows 97..415 of 512) keeps square letters on a 13 x 8 board.
    const glm::vec2 uv[4] = {{0.0f, 0.19f}, {1.0f, 0.19f}, {1.0f, 0.81f}, {0.0f, 0.81f}};
    quadUv(world, front, uv);
    // A closed back: the four edges and the rear face, 0.3 behind.
    const glm::vec3 d = -normal * 0.3f;
    const glm::vec2 plain[4] = {{0.0f, 0.0f}, {0.05f, 0.0f}, {0.05f, 0.05f}, {0.0f, 0.05f}};
    const glm::vec3 rear[4] = {front[1] + d, front[0] + d, front[3] + d, front[2] + d};
    quadUv(world, rear, plain);
    for (int e = 0; e < 4; ++e) {
        const glm::vec3 a = front[e], b = front[(e + 1) % 4];
        const glm::vec3 side[4] = {b, a, a + d, b + d};
        quadUv(world, side, plain);
    }
    // A stand from the floor up to just behind the board's back, under its middle.
    const glm::vec3 foot = centre - normal * 1.5f;
    const float boardY = centre.y - (normal.x * (foot.x - centre.x) + normal.z * (foot.z - centre.z)) / normal.y;
    world.addBox({foot.x - 0.5f, -12.0f, foot.z - 0.5f}, {foot.x + 0.5f, boardY - 0.6f, foot.z + 0.5f}, 2.0f);

    Mesh local;
    const glm::mat4 place =
        glm::translate(glm::mat4(1.0f), menu_layout::levelPanelAt) * rotateY(menu_layout::levelPanelTurn);
    local.append(world, glm::inverse(place));
    return local;
}

// ---------------------------------------------------------------- textures

void writeHallTextures() {
    // The presses: hazard stripes over worn steel.
    writeRaw(presse("grossepresse.raw"), 1024, [](int x, int y) {
        const Rgb steel = noisy(x, y, Rgb(150, 150, 140), 14);
        if ((y / 128) % 2 == 0) return ((x + y) / 48) % 2 == 0 ? Rgb(225, 180, 20) : Rgb(30, 30, 30);
        return steel;
    });
    writePanelNormalMap(presse("grossepresseN2.raw"), 1024, 256);
    writeRaw(presse("rad.raw"), 512,
             [](int x, int y) { return stripes(x, y, 32, Rgb(180, 40, 30), Rgb(230, 210, 200)); });
    writeFlatNormalMap(presse("radN.raw"), 512);
    writeRaw(presse("podest_innen.raw"), 512,
             [](int x, int y) { return checker(x, y, 64, Rgb(170, 175, 185), Rgb(110, 115, 130)); });
    writePanelNormalMap(presse("podest_innenN2.raw"), 512, 64);
    writeRaw(presse("podest.raw"), 1024, [](int x, int y) {
        const Rgb base = noisy(x, y, Rgb(60, 80, 120), 12);
        return (x / 64 + y / 64) % 5 == 0 ? Rgb(200, 160, 40) : base;
    });
    writePanelNormalMap(presse("podestN.raw"), 1024, 128);
    writeRaw(presse("engine.raw"), 1024, [](int x, int y) {
        const Rgb base = noisy(x, y, Rgb(80, 120, 70), 16);
        return (y % 96) < 12 ? Rgb(40, 50, 40) : base;
    });
    writeFlatNormalMap(presse("engineN2.raw"), 1024);
    writeRaw(presse("scheibe2.raw"), 1024, [](int x, int y) {
        const float dx = static_cast<float>(x) - 512.0f, dy = static_cast<float>(y) - 512.0f;
        const int ring = static_cast<int>(std::sqrt(dx * dx + dy * dy)) / 48;
        const int sector = static_cast<int>((std::atan2(dy, dx) + glm::pi<float>()) / (glm::pi<float>() / 8.0f));
        return (ring + sector) % 2 == 0 ? Rgb(40, 200, 230) : Rgb(220, 245, 250);
    });
    writeFlatNormalMap(presse("scheibeN2.raw"), 1024);
    writeRaw(presse("crushed.raw"), 512, [](int x, int y) {
        return noisy(x, y, (x / 64 + y / 64) % 2 == 0 ? Rgb(210, 110, 30) : Rgb(150, 70, 20), 20);
    });
    writeFlatNormalMap(presse("crushedN.raw"), 512);

    // The title board: lettering in the middle band (rows 77..179).
    Image title(256, 256, Rgba(25, 30, 45, 255));
    title.fillRect(0, 77, 256, 4, Rgba(230, 180, 40, 255));
    title.fillRect(0, 175, 256, 4, Rgba(230, 180, 40, 255));
    title.textCentred(118, 5, "QUORVANE", Rgba(245, 245, 240, 255));
    title.textCentred(92, 2, "A D MOVE   ENTER", Rgba(200, 200, 200, 255));
    writeImageRaw(presse("lol.raw"), title);
    writeFlatNormalMap(presse("lolN.raw"), 256);

    // The level panel: text block in rows 97..415, one key for each level
    // of the generator's table. A line too wide for the panel comes smaller.
    Image panel(512, 512, Rgba(20, 26, 40, 255));
    const int levels = static_cast<int>(generatedLevels().size());
    panel.fillRect(0, 97, 512, 6, Rgba(230, 180, 40, 255));
    panel.fillRect(0, 409, 512, 6, Rgba(230, 180, 40, 255));
    panel.textCentred(340, 6, "LEVEL SELECT", Rgba(240, 240, 235, 255));
    panel.textCentred(200, panelScale(14, levelKeysLine(levels)), levelKeysLine(levels), Rgba(60, 220, 250, 255));
    panel.textCentred(130, panelScale(4, levelKeysPrompt(levels)), levelKeysPrompt(levels), Rgba(210, 210, 210, 255));
    writeImageRaw(presse("selectLVL1.raw"), panel);
}

}  // namespace

void generateMenu() {
    writeFbx(presse("grossePresse.fbx"), bigPress());
    writeFbx(presse("kleinePresse2.fbx"), smallPress());
    writeFbx(presse("kleinesRad.fbx"), wheel());
    writeFbx(presse("waende2.fbx"), hallWalls());
    writeFbx(presse("podest_innen.fbx"), innerPedestal());
    writeFbx(presse("pod.fbx"), pod());
    writeFbx(presse("engines.fbx"), engine());
    writeFbx(presse("engineoben1.fbx"), floorEngine());
    writeFbx(presse("textlol.fbx"), titleBoard());
    writeFbx(presse("energy.fbx"), energyFeed());
    writeFbx(presse("scheibe.fbx"), disc());
    writeFbx(presse("select.fbx"), levelPanel());
    Mesh crate;
    crate.addBox({-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}, 3.0f);
    writeFbx(presse("kiste1.fbx"), crate);
    Mesh ball;
    ball.addSphere({0.0f, 0.0f, 0.0f}, 1.5f, 16, 24);
    writeFbx(presse("kugel1.fbx"), ball);

    writeWallTextures();
    writeHallTextures();
}
