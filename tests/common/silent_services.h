// Play services with the GL state, the drawing, the texture loads and the
// sound calls dropped, over any services to derive from: the bare interface
// (everything else is for the deriving class to give) or forwarding services
// (everything else goes on to the game's own).
#pragma once

#include <glm/glm.hpp>

#include "core/play_services.h"

template <class Base>
class WithoutGlOrSound : public Base {
public:
    using Base::Base;

    // GL state.
    void bindFramebuffer(unsigned) override {}
    void setViewport(int, int, int, int) override {}
    void clear(unsigned, int, int, bool, bool) override {}
    void setColorMask(bool) override {}
    void cullFaces(CullSide) override {}
    void setShadowPolygonOffset(bool) override {}
    void setAdditiveBlend(bool) override {}
    void bindTexture(int, unsigned, bool) override {}
    void setWireframe(bool) override {}
    void reportGlError() override {}
    void flush() override {}

    // Drawing and textures.
    void drawAllActors(FrameDraws&, int) override {}
    void drawMesh(const Sphere&, int) override {}
    void setLightView(glm::vec3, glm::vec3) override {}
    void updateShadowMatrix() override {}
    void updateGlowShadowMatrix(unsigned) override {}
    void shutdownGraphics() override {}
    void loadColorTexture(Sphere*, const char*, int) override {}
    void loadNormalMap(Sphere*, const char*, int) override {}

    // Sound: no sources.
    unsigned loadSound(const char*) override { return 0; }
    void playLooped(unsigned) override {}
    void pauseSource(unsigned) override {}
    void setSourceGain(unsigned, float) override {}
    void setSourcePosition(unsigned, glm::vec3) override {}
};
