// Pixels read back from the game's GL targets for the GL tests: the window's
// frame and the light-shaft image.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "render/renderer.h"

namespace frame_capture {

constexpr int kWidth = gameWindowWidth, kHeight = gameWindowHeight;

// One RGBA frame as read from the window, rows bottom-up.
struct Frame {
    std::vector<unsigned char> rgba;
    void read() {
        rgba.assign(size_t(kWidth) * kHeight * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    bool empty() const { return rgba.empty(); }
    // Mean of one channel over the square of pixels around (x, y) that
    // reaches `reach` pixels out (0: the pixel alone).
    double channel(int x, int y, int c, int reach) const {
        double sum = 0;
        int n = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                int px = std::clamp(x + dx, 0, kWidth - 1), py = std::clamp(y + dy, 0, kHeight - 1);
                sum += rgba[(size_t(py) * kWidth + size_t(px)) * 4 + size_t(c)];
                ++n;
            }
        return sum / n;
    }
};

// Pixels (RGB alike) that differ between two frames of the same size.
inline size_t differingPixels(const Frame& a, const Frame& b) {
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        differing += !std::equal(&a.rgba[i], &a.rgba[i] + 3, &b.rgba[i]);
    return differing;
}

// The light-shaft image as the last frame left it, RGB, rows bottom-up.
inline std::vector<unsigned char> lightShaftImage() {
    std::vector<unsigned char> rgb(size_t(lightShaftImageSize) * lightShaftImageSize * 3, 0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, rayTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return rgb;
}

// Texels that differ between two light-shaft images.
inline size_t differingTexels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t differing = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) differing += !std::equal(&a[i], &a[i] + 3, &b[i]);
    return differing;
}

}  // namespace frame_capture
