// Model and texture loading: FBX files into Sphere records (or the level's
// collision geometry), headerless RGB files into GL textures.
#pragma once

#include <string>

#include "models/sphere.h"

// Loader destinations: a caller sets exactly one, calls loadModelFile, and
// sets it back to null. The loader appends and never clears.
extern Sphere* loadDestModel;
extern LevelGeometry* loadDestLevelGeometry;

// Reads an FBX file (game path, backslashes allowed) and appends its polygon
// vertices to the destination. Never fails towards the caller.
void loadModelFile(const std::string& path);
// loadDestModel = record; loadModelFile; loadDestModel = null; buildMeshArrays.
void loadModel(Sphere* record, const char* path);
// Builds the draw arrays from the load result (padding short sources with zeros).
void buildMeshArrays(Sphere* record);

// Texture loaders: a width x height x 3 headerless RGB file into a mipmapped
// GL texture. The colour loader also builds the tangent space. Loading again
// into the same record deletes the old texture first. Without a GL context
// (tests) the file is read and the tangent space built, but nothing uploads.
void loadColorTexture(Sphere* record, const std::string& path, int width, int height);
void loadNormalMap(Sphere* record, const std::string& path, int width, int height);
void loadRawTexture(const std::string& path, int width, int height);
extern unsigned brickNormalTexture;
// Tells the texture loaders whether a GL context with its entry points exists.
void setTextureUploadEnabled(bool enabled);
// Deletes the record's two GL textures (while uploads are enabled, that is
// while their context exists) and sets both names to 0. A record does not
// release its textures by itself: whoever frees a record calls this first.
void releaseModelTextures(Sphere* record);
// Frees a record made with new, its GL textures first; null does nothing.
void deleteModel(Sphere* record);

// Per-triangle tangent space into the record's tangent, binormal and basis-normal arrays.
void buildTangentSpace(Sphere* record);

// One triangle's tangent-space vectors, shared by its three corners.
struct TriangleBasis {
    glm::vec3 tangent, binormal, basisNormal;
};
// Basis from corner positions and texture coordinates (s, t); the identity
// basis for a degenerate triangle (-1.5 < det < 0.5) or one whose vectors
// cannot be normalised.
TriangleBasis computeTriangleBasis(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec2 st0, glm::vec2 st1,
                                   glm::vec2 st2);
// Moves the vec3 scratch arrays into their float copies (padded with zeros
// to vertexCount) and empties the scratch; steps of buildTangentSpace.
void copyTangentArray(Sphere* record);
void copyBinormalArray(Sphere* record);
void copyBasisNormalArray(Sphere* record);
