// The shared models and textures under Common\\: the picture quad, the three
// balls and the glow core, the button disc and the crate.
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "datagen.h"

using namespace datagen;

namespace {

// A flat ring (annulus) of rectangular cross-section lying in the plane
// through the origin perpendicular to `axis` (0 x, 1 y, 2 z): a closed solid
// whose flat faces a light at the origin sees edge-on.
void addRing(Mesh& mesh, int axis, float innerRadius, float outerRadius, float halfThickness, int segments) {
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    auto at = [&](float radius, float angle, float offset) {
        glm::vec3 p(0.0f);
        p[a] = radius * std::cos(angle);
        p[b] = radius * std::sin(angle);
        p[axis] = offset;
        return p;
    };
    const float step = 2.0f * glm::pi<float>() / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const float u0 = static_cast<float>(i) / static_cast<float>(segments);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const float h = halfThickness;
        // Flat faces: +axis side and -axis side.
        mesh.addTriangle(at(innerRadius, a0, h), at(outerRadius, a0, h), at(outerRadius, a1, h), {u0, 0.0f}, {u0, 1.0f},
                         {u1, 1.0f});
        mesh.addTriangle(at(innerRadius, a0, h), at(outerRadius, a1, h), at(innerRadius, a1, h), {u0, 0.0f}, {u1, 1.0f},
                         {u1, 0.0f});
        mesh.addTriangle(at(innerRadius, a0, -h), at(outerRadius, a1, -h), at(outerRadius, a0, -h), {u0, 0.0f},
                         {u1, 1.0f}, {u0, 1.0f});
        mesh.addTriangle(at(innerRadius, a0, -h), at(innerRadius, a1, -h), at(outerRadius, a1, -h), {u0, 0.0f},
                         {u1, 0.0f}, {u1, 1.0f});
        // Outer band faces away from the axis, inner band towards it.
        mesh.addTriangle(at(outerRadius, a0, -h), at(outerRadius, a1, -h), at(outerRadius, a1, h), {u0, 0.0f},
                         {u1, 0.0f}, {u1, 0.1f});
        mesh.addTriangle(at(outerRadius, a0, -h), at(outerRadius, a1, h), at(outerRadius, a0, h), {u0, 0.0f},
                         {u1, 0.1f}, {u0, 0.1f});
        mesh.addTriangle(at(innerRadius, a0, -h), at(innerRadius, a1, h), at(innerRadius, a1, -h), {u0, 0.0f},
                         {u1, 0.1f}, {u1, 0.0f});
        mesh.addTriangle(at(innerRadius, a0, -h), at(innerRadius, a0, h), at(innerRadius, a1, h), {u0, 0.0f},
                         {u0, 0.1f}, {u1, 0.1f});
    }
}

void writeScreenQuad() {
    // Plane y = 0, x in +-0.512, z in +-0.384, facing +y; model +x is screen
    // right and model -z screen up, so v grows towards -z.
    const float hx = 0.512f, hz = 0.384f;
    auto uv = [&](glm::vec3 p) { return glm::vec2((p.x + hx) / (2.0f * hx), (hz - p.z) / (2.0f * hz)); };
    const glm::vec3 p0(-hx, 0.0f, hz), p1(hx, 0.0f, hz), p2(hx, 0.0f, -hz), p3(-hx, 0.0f, -hz);
    Mesh quad;
    quad.addTriangle(p0, p1, p2, uv(p0), uv(p1), uv(p2));
    quad.addTriangle(p0, p2, p3, uv(p0), uv(p2), uv(p3));
    writeFbx("Common\\planebb.fbx", quad);
}

void writeBalls() {
    Mesh gforce;
    gforce.addSphere(glm::vec3(0.0f), 1.5f, 16, 24);
    writeFbx("Common\\Gforce.fbx", gforce, "gforce.raw");

    Mesh sticky;
    sticky.addSphere(glm::vec3(0.0f), 0.5f, 12, 18);
    writeFbx("Common\\sticky.fbx", sticky, "sticky.raw");

    // The glowing ball's light sits at its centre: its shell is three thin
    // rings the light sees edge-on, with wide gaps between them.
    Mesh glow;
    for (int axis = 0; axis < 3; ++axis) addRing(glow, axis, 0.85f, 1.0f, 0.04f, 32);
    writeFbx("Common\\glowv1.fbx", glow, "glow.raw");

    // The core shines in the light-shaft image, where the rings are drawn
    // black in front of it; the bars that cross it there cut its glow into
    // rays. A ring of inner radius 0.85 crosses a core of radius 0.6 unless
    // it is seen within 45 degrees of face-on, so at least two rings cross
    // it from every side (a core of 0.3 is missed by all three rings from
    // most directions, and shines as a plain halo).
    Mesh core;
    core.addSphere(glm::vec3(0.0f), 0.6f, 12, 16);
    writeFbx("Common\\gkern.fbx", core);
}

void writeButtonAndCrate() {
    // A disc of radius 1.5 from y -0.8 to 0.2.
    Mesh button;
    button.addCylinder(glm::vec3(0.0f, -0.3f, 0.0f), 1.5f, 0.5f, 1, 32);
    writeFbx("Common\\button.fbx", button, "button.raw");

    // A cube of half-extent 2.1, one texture repeat per face.
    Mesh crate;
    crate.addBox(glm::vec3(-2.1f), glm::vec3(2.1f), 4.2f);
    writeFbx("Common\\kiste1.fbx", crate, "holzkiste.raw");
}

void writeTextures() {
    writeRaw("Common\\glow.raw", 128,
             [](int x, int y) { return noisy(x, y, stripes(x, y, 8, Rgb(255, 200, 60), Rgb(255, 150, 30)), 20); });
    writeFlatNormalMap("Common\\glowN.raw", 128);
    writeRaw("Common\\gforce.raw", 128,
             [](int x, int y) { return noisy(x, y, checker(x, y, 16, Rgb(70, 70, 90), Rgb(30, 30, 45)), 10); });
    writeRaw("Common\\sticky.raw", 128,
             [](int x, int y) { return noisy(x, y, stripes(x, y, 12, Rgb(90, 200, 70), Rgb(40, 140, 40)), 12); });
    writeFlatNormalMap("Common\\stickyN.raw", 128);
    writeRaw("Common\\button.raw", 128, [](int x, int y) {
        const int dx = x - 64, dy = y - 64;
        const bool centre = dx * dx + dy * dy < 40 * 40;
        return noisy(x, y, centre ? Rgb(220, 40, 30) : Rgb(120, 120, 120), 10);
    });
    // Planks: brown bands along x with darker seams every 64 texels.
    writeRaw("Common\\holzkiste.raw", 256, [](int x, int y) {
        const bool seam = (y % 64) < 3 || x < 4 || x > 251;
        const Rgb base = seam ? Rgb(70, 40, 20) : ((y / 64) % 2 ? Rgb(160, 110, 60) : Rgb(145, 98, 52));
        return noisy(x, y, base, 14);
    });
    writeFlatNormalMap("Common\\holzkisteN.raw", 256);
}

}  // namespace

void generateCommon() {
    writeScreenQuad();
    writeBalls();
    writeButtonAndCrate();
    writeTextures();
}
