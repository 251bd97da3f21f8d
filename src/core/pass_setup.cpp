// Pass set-ups: the steps every depth or colour pass of the game core takes
// before it draws (see pass_setup.h).
#include "core/pass_setup.h"

#include "core/play_services.h"
#include "render/renderer.h"

void drawDepthPass(PlayServices& services, unsigned framebuffer, int side, bool setViewport,
                   const std::function<void()>& aimLight, const std::function<void()>& drawCasters) {
    services.bindFramebuffer(framebuffer);
    if (setViewport) services.setViewport(0, 0, side, side);
    services.clear(framebuffer, side, side, false, true);
    services.setColorMask(false);
    aimLight();
    // Front faces culled: the back faces write depth, so lit surfaces do not shadow themselves.
    services.cullFaces(CullSide::Front);
    drawCasters();
}

void drawMainShadowMap(PlayServices& services, const std::function<void()>& aimLight,
                       const std::function<void()>& drawCasters) {
    services.setShadowPolygonOffset(true);
    drawDepthPass(services, shadowFbo, shadowMapSize, true, aimLight, drawCasters);
    services.updateShadowMatrix();
    services.setShadowPolygonOffset(false);
}

void beginColorPass(PlayServices& services, unsigned framebuffer, int width, int height) {
    services.bindFramebuffer(framebuffer);
    services.setViewport(0, 0, width, height);
    services.setColorMask(true);
    services.clear(framebuffer, width, height, true, true);
    services.cullFaces(CullSide::Back);
}

void beginWindowPass(PlayServices& services) { beginColorPass(services, 0, gameWindowWidth, gameWindowHeight); }
