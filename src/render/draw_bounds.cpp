// Where each draw lands on its target, worked out on the CPU from the
// drawn vertices' bounding box, so that the software rasteriser is spared
// work whose result nobody sees:
//   - a draw whose box lies wholly outside the clip volume is skipped;
//   - a depth-only target, and the light-shaft image, remember the
//     rectangle their draws wrote since their last clear, and the next
//     clear clears that rectangle only (everything outside it still holds
//     the clear value);
//   - the light-shaft image remembers where its bright (non-black) draws
//     landed, and the overlay that smears it towards the core is drawn only
//     where that smear can reach: elsewhere it would add exactly zero;
//   - the light-shaft image itself is black but where the core shows, so
//     its scenery (drawn black over a black clear) is drawn only where the
//     core lands: elsewhere it would write the black that is there;
//   - the main shadow map is read only where the camera sees a lit draw,
//     so its casters are drawn only into the part of the map that the seen
//     parts of the lit draws' boxes project to.
// Every bound is conservative (a pixel of margin, whole target when a box
// reaches behind the eye), so the pictures are those of full clears and
// full draws. Each has its own switch (DrawBound, render_internal.h).
//
// What each buys on this machine (8 cores shared with other work, load
// average 8 to 20 while measured), from one run of quorvane_bounds_ab
// through the end-to-end benchmark's tour (BENCH_SECONDS=40): one second
// with every bound on, the next with the one bound alone off, in turn, so
// both sides of each pair come from the same run, scene and few seconds.
// Gain of a pair: fps on / fps off - 1. Per scene the median of its pairs
// (3 or 4 a scene; a scene's first pair, which may have begun in the scene
// before, is left out, and so are the intro, where the hall loads, and the
// rolls, too short for 3 pairs); below, the median of those per-scene
// medians and their lowest..highest, by kind of scene; last, all pairs in
// the levels pooled (median, quartiles, share above zero).
//                        menu (5-6)       levels (9)      glow light (3)  level pairs pooled
//   skip off-target      -2 (-5..+10)%    +5 (-27..+20)%   +4 (-1..+10)%   +7 (-7..+14)%, 32 of 47
//   partial clears       +6 (-9..+13)%   +14 (+4..+22)%   +12 (+8..+17)%  +17 (+7..+26)%, 43 of 47
//   overlay scissor      +8 (+3..+17)%    +5 (-15..+14)%  +17 (+13..+20)%  +8 (-1..+17)%, 35 of 47
//   light-shaft to core  +7 (-16..+9)%    -2 (-20..+18)%   -6 (-16..+9)%   -3 (-16..+14)%, 21 of 46
//   shadow map to seen   +2 (-7..+17)%   +16 (+14..+47)%  +19 (+17..+28)%  +23 (+14..+38)%, 42 of 46
//   all of them          +8 (-6..+18)%   +31 (+7..+64)%   +55 (+48..+61)%  +35 (+16..+51)%, 43 of 46
// (That run put the on second first in every pair; now the order turns
// round every round.) A single pair swings by some 20% either way under
// that load, and a bound that does nothing in the menu (the overlay's)
// still read +6% pooled there: pooled figures within some 6% of zero tell
// nothing. The two bounds whose figures sat near zero were measured again
// alone (BOUNDS_AB_ONLY, 40 s a level, load 5 to 9), gain median
// (quartiles, pairs above zero) in levels 1, 2 and 3:
//   light-shaft image to core, ball glowing:
//                        +5% (+4..+7%, 19 of 19), +3% (+3..+5%, 18 of 19),
//                        +5% (+4..+6%, 19 of 19)
//   skip off-target, start view:
//                        +3% (-3..+7%, 13 of 19), +3% (-1..+11%, 13 of 18),
//                        +0% (-1..+1%, 9 of 19)
// The light-shaft bound, at -16, -6 and +9% in the glow-light scenes of
// the tour run (and -3% pooled over the levels), pays on the quieter
// machine; skipping off-target draws gains a little and costs nothing, the
// placement being worked out for the other bounds anyway. None of them
// costs anything where it does not act, so all five stay.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

const DrawPlacement nothingPlaced{Cover::Nothing};
const DrawPlacement wholeTarget{Cover::Whole};

// A rectangle whose corners have crossed (cut to the target, or to a limit,
// until nothing was left) covers nothing.
DrawPlacement uncrossed(const DrawPlacement& placement) {
    const bool crossed = placement.min.x > placement.max.x || placement.min.y > placement.max.y;
    return placement.cover == Cover::Part && crossed ? nothingPlaced : placement;
}

bool finite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Window-pixel rectangle of a device rectangle on a viewport, one pixel of
// margin each side, clipped to the viewport.
struct PixelRect {
    GLint x = 0, y = 0;
    GLsizei width = 0, height = 0;
};

PixelRect pixelsOf(const DrawPlacement& rect, const GLint viewport[4]) {
    PixelRect pixels;
    pixels.x = viewport[0];
    pixels.y = viewport[1];
    pixels.width = std::max(0, int(viewport[2]));
    pixels.height = std::max(0, int(viewport[3]));
    // Every rectangle here comes from finite placements; one that does not
    // is taken as the whole viewport rather than turned into pixels.
    if (rect.cover == Cover::Whole || !finite(rect.min) || !finite(rect.max)) return pixels;
    const float left = (rect.min.x * 0.5f + 0.5f) * float(viewport[2]);
    const float right = (rect.max.x * 0.5f + 0.5f) * float(viewport[2]);
    const float bottom = (rect.min.y * 0.5f + 0.5f) * float(viewport[3]);
    const float top = (rect.max.y * 0.5f + 0.5f) * float(viewport[3]);
    const int x0 = std::max(0, int(std::floor(left)) - 1);
    const int y0 = std::max(0, int(std::floor(bottom)) - 1);
    const int x1 = std::min(int(viewport[2]), int(std::ceil(right)) + 1);
    const int y1 = std::min(int(viewport[3]), int(std::ceil(top)) + 1);
    pixels.x = viewport[0] + x0;
    pixels.y = viewport[1] + y0;
    pixels.width = std::max(0, x1 - x0);
    pixels.height = std::max(0, y1 - y0);
    return pixels;
}

// The part of a target written since its last clear, in its pixels.
struct WrittenPart {
    Cover cover = Cover::Nothing;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1) when Part

    void add(const PixelRect& pixels) {
        if (cover == Cover::Whole || pixels.width <= 0 || pixels.height <= 0) return;
        const int right = pixels.x + pixels.width, top = pixels.y + pixels.height;
        if (cover == Cover::Nothing) {
            x0 = pixels.x, y0 = pixels.y, x1 = right, y1 = top;
        } else {
            x0 = std::min(x0, int(pixels.x)), y0 = std::min(y0, int(pixels.y));
            x1 = std::max(x1, right), y1 = std::max(y1, top);
        }
        cover = Cover::Part;
    }
};

struct BoundsState {
    unsigned enabled = AllDrawBounds;  // DrawBound values
    // The shadow targets and the light-shaft image, by framebuffer: what
    // their draws wrote since the last clear. A target not listed yet is
    // taken as written all over.
    std::unordered_map<unsigned, WrittenPart> writtenSinceClear;
    // The light-shaft image: where its non-black draws landed since its clear.
    DrawPlacement brightInRayImage = nothingPlaced;
    // While a limited pass draws: where a draw can still change what is
    // seen of its target (Whole: no limit).
    DrawPlacement drawLimit = wholeTarget;
};

BoundsState& bounds() {
    static BoundsState instance;
    return instance;
}

// Slack on the clip tests: the GPU transforms the same vertices with the
// same matrices, but in its own order of operations.
constexpr float clipSlack = 1e-4f;

}  // namespace

DrawPlacement placeDraw(const glm::mat4& modelViewProjection, const glm::vec3& boxMin, const glm::vec3& boxMax) {
    // Count the corners outside each of the six clip planes (x >= -w,
    // x <= w, and so on); all eight outside one plane: the box, and all
    // that lies in it, cannot be drawn.
    int outside[6] = {};
    bool behindEye = false, first = true;
    glm::vec2 low(0.0f), high(0.0f);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 point((corner & 1) ? boxMax.x : boxMin.x, (corner & 2) ? boxMax.y : boxMin.y,
                              (corner & 4) ? boxMax.z : boxMin.z);
        const glm::vec4 clip = modelViewProjection * glm::vec4(point, 1.0f);
        const float slack = clipSlack * (std::fabs(clip.w) + 1.0f);
        outside[0] += clip.x + clip.w < -slack;
        outside[1] += clip.w - clip.x < -slack;
        outside[2] += clip.y + clip.w < -slack;
        outside[3] += clip.w - clip.y < -slack;
        outside[4] += clip.z + clip.w < -slack;
        outside[5] += clip.w - clip.z < -slack;
        if (clip.w <= clipSlack) {
            behindEye = true;  // projects without bound
            continue;
        }
        const glm::vec2 device(clip.x / clip.w, clip.y / clip.w);
        if (!finite(device)) {
            behindEye = true;  // no finite point: no bound either
            continue;
        }
        low = first ? device : glm::min(low, device);
        high = first ? device : glm::max(high, device);
        first = false;
    }
    DrawPlacement placement;
    if (std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; })) return nothingPlaced;
    if (behindEye) return wholeTarget;
    placement.min = glm::max(low, glm::vec2(-1.0f));
    placement.max = glm::min(high, glm::vec2(1.0f));
    return placement;
}

DrawPlacement wholeTargetPlacement() { return wholeTarget; }

namespace {

// A point of a clipped polygon: camera clip coordinates and the model-space
// point they came from (both are affine in the point, so both interpolate).
struct ClipPoint {
    glm::vec4 clip;
    glm::vec3 point;
};

// A convex polygon cut by up to six planes: a quad gains at most one corner
// per plane. Rounding on a face seen edge-on could add more; the polygon
// then says so and the caller gives up its bound.
struct ClipPolygon {
    ClipPoint corners[10];
    int count = 0;
    bool overflowed = false;

    void add(const ClipPoint& point) {
        if (count < int(sizeof(corners) / sizeof(corners[0])))
            corners[count++] = point;
        else
            overflowed = true;
    }
};

// Cuts the polygon to the side of a clip plane where distance >= 0.
ClipPolygon clipByPlane(const ClipPolygon& polygon, const glm::vec4& plane) {
    ClipPolygon kept;
    kept.overflowed = polygon.overflowed;
    for (int i = 0; i < polygon.count; ++i) {
        const ClipPoint& a = polygon.corners[i];
        const ClipPoint& b = polygon.corners[(i + 1) % polygon.count];
        const float da = glm::dot(plane, a.clip), db = glm::dot(plane, b.clip);
        if (da >= 0.0f) kept.add(a);
        if ((da >= 0.0f) != (db >= 0.0f)) {
            const float t = da / (da - db);
            kept.add({a.clip + (b.clip - a.clip) * t, a.point + (b.point - a.point) * t});
        }
    }
    return kept;
}

// The rectangle on a target that a set of points covers.
class TargetRect {
public:
    explicit TargetRect(const glm::mat4& targetClip) : targetClip_(targetClip) {}
    void add(const glm::vec3& point) {
        const glm::vec4 clip = targetClip_ * glm::vec4(point, 1.0f);
        if (clip.w <= clipSlack * (std::fabs(clip.w) + 1.0f)) {
            behindEye_ = true;  // projects without bound
            return;
        }
        const glm::vec2 device = glm::vec2(clip) / clip.w;
        low_ = points_ == 0 ? device : glm::min(low_, device);
        high_ = points_ == 0 ? device : glm::max(high_, device);
        ++points_;
    }
    DrawPlacement placement() const {
        if (behindEye_) return wholeTarget;
        if (points_ == 0) return nothingPlaced;
        DrawPlacement placement;
        placement.min = glm::max(low_, glm::vec2(-1.0f));
        placement.max = glm::min(high_, glm::vec2(1.0f));
        return uncrossed(placement);
    }

private:
    glm::mat4 targetClip_;
    glm::vec2 low_{0.0f}, high_{0.0f};
    int points_ = 0;
    bool behindEye_ = false;
};

}  // namespace

DrawPlacement placeSeenPart(const glm::mat4& cameraClip, const glm::mat4& targetClip, const glm::vec3& boxMin,
                            const glm::vec3& boxMax) {
    // The seen part (the box within the camera's view volume) is convex;
    // its corners are those of the box's faces cut to the volume and the
    // volume's corners that lie in the box. Its rectangle on the target is
    // theirs.
    TargetRect onTarget(targetClip);
    auto corner = [&](int n) {
        return glm::vec3((n & 1) ? boxMax.x : boxMin.x, (n & 2) ? boxMax.y : boxMin.y, (n & 4) ? boxMax.z : boxMin.z);
    };
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // x >= -w, x <= w, y >= -w, y <= w, z >= -w, z <= w.
    static const glm::vec4 planes[6] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
                                        {0, -1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
    for (const auto& face : faces) {
        ClipPolygon polygon;
        for (int n : face) polygon.add({cameraClip * glm::vec4(corner(n), 1.0f), corner(n)});
        for (const glm::vec4& plane : planes) polygon = clipByPlane(polygon, plane);
        if (polygon.overflowed) return wholeTarget;
        for (int i = 0; i < polygon.count; ++i) onTarget.add(polygon.corners[i].point);
    }
    const glm::mat4 toBox = glm::inverse(cameraClip);
    const glm::vec3 slack = glm::max(boxMax - boxMin, glm::vec3(1.0f)) * 1e-4f;
    for (int n = 0; n < 8; ++n) {
        const glm::vec4 at =
            toBox * glm::vec4((n & 1) ? 1.0f : -1.0f, (n & 2) ? 1.0f : -1.0f, (n & 4) ? 1.0f : -1.0f, 1.0f);
        if (std::fabs(at.w) < 1e-20f) continue;
        const glm::vec3 point = glm::vec3(at) / at.w;
        if (glm::all(glm::greaterThanEqual(point, boxMin - slack)) &&
            glm::all(glm::lessThanEqual(point, boxMax + slack)))
            onTarget.add(point);
    }
    return onTarget.placement();
}

DrawPlacement unitePlacements(const DrawPlacement& a, const DrawPlacement& b) {
    if (a.cover == Cover::Nothing) return b;
    if (b.cover == Cover::Nothing) return a;
    if (a.cover == Cover::Whole || b.cover == Cover::Whole) return wholeTarget;
    DrawPlacement both;
    both.min = glm::min(a.min, b.min);
    both.max = glm::max(a.max, b.max);
    return both;
}

void setDrawBoundEnabled(DrawBound bound, bool enabled) {
    BoundsState& state = bounds();
    state.enabled = enabled ? state.enabled | bound : state.enabled & ~unsigned(bound);
    // Draws made while a bound was off were not all noted.
    forgetDrawBounds();
}

bool drawBoundEnabled(DrawBound bound) { return (bounds().enabled & bound) != 0; }

void setDrawBoundsEnabled(bool enabled) { setDrawBoundEnabled(AllDrawBounds, enabled); }

bool drawPlacementWanted() {
    const BoundsState& state = bounds();
    return (state.enabled & (BoundSkipOffTarget | BoundPartialClears | BoundOverlayScissor)) != 0 ||
           state.drawLimit.cover != Cover::Whole;
}

void forgetDrawBounds() {
    bounds().writtenSinceClear.clear();
    bounds().brightInRayImage = wholeTarget;
}

void limitDraws(const DrawPlacement& region) { bounds().drawLimit = uncrossed(region); }

void clearDrawLimit() { bounds().drawLimit = wholeTarget; }

void beginDrawLimit(const DrawPlacement& region) {
    limitDraws(region);
    const DrawPlacement& limit = bounds().drawLimit;
    if (limit.cover != Cover::Part) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const PixelRect pixels = pixelsOf(limit, viewport);
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixels.x, pixels.y, pixels.width, pixels.height);
}

void endDrawLimit() {
    if (bounds().drawLimit.cover == Cover::Part) glDisable(GL_SCISSOR_TEST);
    clearDrawLimit();
}

bool drawWithinLimit(const DrawPlacement& placement) {
    const DrawPlacement& limit = bounds().drawLimit;
    if (limit.cover != Cover::Part) return limit.cover == Cover::Whole;
    if (placement.cover != Cover::Part) return placement.cover == Cover::Whole;
    return placement.min.x <= limit.max.x && placement.max.x >= limit.min.x && placement.min.y <= limit.max.y &&
           placement.max.y >= limit.min.y;
}

void noteDrawPlaced(int pass, const DrawPlacement& placement, bool bright) {
    DrawPlacement rect = uncrossed(placement);
    BoundsState& state = bounds();
    // Under a limit the scissor keeps a draw inside it.
    if (state.drawLimit.cover != Cover::Whole && rect.cover != Cover::Nothing) {
        if (rect.cover == Cover::Whole || state.drawLimit.cover == Cover::Nothing) {
            rect = state.drawLimit;
        } else {
            rect.min = glm::max(rect.min, state.drawLimit.min);
            rect.max = glm::min(rect.max, state.drawLimit.max);
            rect = uncrossed(rect);
        }
    }
    if ((pass == PassShadow || pass == PassRay) && rect.cover != Cover::Nothing && !state.writtenSinceClear.empty()) {
        // The target and viewport GL draws into, asked of GL itself: no
        // copy of its state kept here can go stale.
        GLint framebuffer = 0, viewport[4];
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        auto found = state.writtenSinceClear.find(unsigned(framebuffer));
        if (found != state.writtenSinceClear.end()) {
            glGetIntegerv(GL_VIEWPORT, viewport);
            found->second.add(pixelsOf(rect, viewport));
        }
    }
    if (pass == PassRay && bright) state.brightInRayImage = unitePlacements(state.brightInRayImage, rect);
}

void clearTarget(unsigned framebuffer, int width, int height, bool color, bool depth) {
    bindFramebuffer(framebuffer);
    GLbitfield mask = 0;
    if (color) mask |= GL_COLOR_BUFFER_BIT;
    // The window's depth buffer is packed with an 8-bit stencil the game
    // never uses: clearing both lets the rasteriser fill the buffer instead
    // of rewriting every depth value around the stencil bits.
    if (depth) mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (mask == 0) return;
    BoundsState& state = bounds();
    if (framebuffer == rayFbo && color) state.brightInRayImage = nothingPlaced;
    // Only targets whose every draw is noted are cleared in part: the shadow
    // targets (depth alone, on a framebuffer of our own) and the light-shaft
    // image (its colour and depth together).
    const bool notedTarget = (state.enabled & BoundPartialClears) != 0 && framebuffer != 0 && depth &&
                             (!color || framebuffer == rayFbo) && width > 0 && height > 0;
    if (!notedTarget) {
        glClear(mask);
        return;
    }
    auto found = state.writtenSinceClear.find(framebuffer);
    const WrittenPart written = found != state.writtenSinceClear.end() ? found->second : WrittenPart{Cover::Whole};
    state.writtenSinceClear[framebuffer] = WrittenPart{};
    if (written.cover == Cover::Nothing) return;  // nothing drawn since the last clear
    const bool whole = written.cover == Cover::Whole;
    const int x0 = std::max(0, written.x0), y0 = std::max(0, written.y0);
    const int x1 = std::min(width, written.x1), y1 = std::min(height, written.y1);
    if (!whole && (x1 <= x0 || y1 <= y0)) return;  // written only off the target
    // The rasteriser clears a whole target faster than it fills a large part
    // of one: past a share of the target, clear all of it.
    if (whole || double(x1 - x0) * (y1 - y0) > partialClearLargestShare * double(width) * height) {
        glClear(mask);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
}

// The overlay's sample i of a pixel at uv reads the image at
// uv - i (uv - c) d / n for i = 0 .. n-1 (c the core, d the density, n
// the sample count): all of them lie between uv and c, the last at
// c + (uv - c) (1 - d (n-1)/n). A pixel whose samples all miss the bright
// rectangle (grown by a texel for the linear filter) adds nothing. That
// holds for every pixel farther than h / (1 - d (n-1)/n) from c along
// either axis, h being the rectangle's farthest reach from c: the square
// of that half-size around c bounds where the overlay can add light.
OverlayRegion lightShaftOverlayRegion(glm::vec2 center, float density, int sampleCount, int imageSize) {
    OverlayRegion region;
    const DrawPlacement& bright = bounds().brightInRayImage;
    if (!drawBoundEnabled(BoundOverlayScissor) || bright.cover == Cover::Whole) return region;  // whole screen
    if (bright.cover == Cover::Nothing) {
        region.cover = Cover::Nothing;  // the image is black: the overlay adds nothing
        return region;
    }
    // Texture coordinates 0..1 of the bright rectangle, a texel wider.
    const float texel = 1.0f / float(imageSize);
    const glm::vec2 low = bright.min * 0.5f + 0.5f - glm::vec2(texel);
    const glm::vec2 high = bright.max * 0.5f + 0.5f + glm::vec2(texel);
    // Near the image's edge the sampler wraps round to the other side, and
    // with the core off the image the samples leave it: draw it all then.
    const bool inside = low.x > texel && low.y > texel && high.x < 1.0f - texel && high.y < 1.0f - texel &&
                        center.x > 0.0f && center.x < 1.0f && center.y > 0.0f && center.y < 1.0f;
    if (!inside) return region;
    const float reach = std::max({center.x - low.x, high.x - center.x, center.y - low.y, high.y - center.y, 0.0f});
    const float nearest = 1.0f - density * float(sampleCount - 1) / float(sampleCount);
    if (nearest <= 0.0f) return region;
    const float half = reach / nearest;
    region.cover = Cover::Part;
    region.min = center - glm::vec2(half);
    region.max = center + glm::vec2(half);
    region.brightMin = low;
    region.brightMax = high;
    return region;
}

void beginOverlayScissor(const OverlayRegion& region) {
    if (region.cover != Cover::Part) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    DrawPlacement rect;
    rect.min = region.min * 2.0f - 1.0f;
    rect.max = region.max * 2.0f - 1.0f;
    const PixelRect pixels = pixelsOf(rect, viewport);
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixels.x, pixels.y, pixels.width, pixels.height);
}

void endOverlayScissor(const OverlayRegion& region) {
    if (region.cover == Cover::Part) glDisable(GL_SCISSOR_TEST);
}
