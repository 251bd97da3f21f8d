// Headerless RGB textures: width x height x 3 bytes, rows from texture row 0
// upwards, uploaded as mipmapped, repeating GL textures.
#include <GL/glew.h>

#include <cstdio>
#include <vector>

#include "models/models.h"
#include "platform/gl/gl_context.h"
#include "platform/paths/paths.h"

unsigned brickNormalTexture = 0;

namespace {

bool uploadEnabled = true;

// Largest side accepted (texels); the game's textures are 128 to 1024.
constexpr int maximumSide = 8192;

// GL is used only when the caller allows it and GLEW has resolved the
// entry points (a test without a context never gets that far).
bool canUpload() { return uploadEnabled && glGenerateMipmap != nullptr; }

enum class Filter { Mipmapped, Linear };

// Reads exactly width * height * 3 bytes (whatever follows them is never
// read). Returns false when the file cannot be opened (or the size is
// unusable); a short file is reported and its missing texels are black.
bool readTexels(const std::string& path, int width, int height, std::vector<unsigned char>& texels) {
    if (width <= 0 || height <= 0 || width > maximumSide || height > maximumSide) {
        std::printf("Texture %s: unusable size %d x %d\n", path.c_str(), width, height);
        return false;
    }
    std::FILE* file = openGameFile(path, "rb");
    if (!file) {
        // "Not found" only when it is not there; a file that is there but
        // cannot be opened (no permission, a pipe or folder in its place, no
        // descriptor left) is named with the cause.
        if (gameFileMissing())
            std::printf("Texture file not found: %s\n", path.c_str());
        else
            std::printf("Texture file %s not read: %s\n", path.c_str(), gameFileFailure().c_str());
        return false;
    }
    const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    texels.assign(expected, 0);
    const std::size_t got = std::fread(texels.data(), 1, expected, file);
    std::fclose(file);
    if (got < expected)
        std::printf("Texture file %s is short: %zu of %zu bytes, the rest is black\n", path.c_str(), got, expected);
    return true;
}

// Creates the GL texture for the texels into *target, deleting the texture
// that the target held before (levels reload their textures at every start).
void upload(unsigned* target, const std::vector<unsigned char>& texels, int width, int height, Filter filter) {
    if (!canUpload()) return;
    if (*target != 0) {
        const GLuint old = *target;
        glDeleteTextures(1, &old);
        *target = 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    *target = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // The texture environment is fixed-function state: it exists before 3.0,
    // in 3.x contexts that keep the compatibility features, and nowhere else.
    if (fixedFunctionContextCurrent()) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    filter == Filter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Rows of odd widths are not 4-byte aligned; the game's sizes are.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

void setTextureUploadEnabled(bool enabled) { uploadEnabled = enabled; }

void releaseModelTextures(Sphere* record) {
    if (!record) return;
    for (unsigned* name : {&record->colorTexture, &record->normalTexture}) {
        if (*name != 0 && canUpload()) {
            const GLuint texture = *name;
            glDeleteTextures(1, &texture);
        }
        *name = 0;
    }
    record->normalMapFlat = false;
}

void deleteModel(Sphere* record) {
    releaseModelTextures(record);
    delete record;
}

void loadColorTexture(Sphere* record, const std::string& path, int width, int height) {
    std::printf("Loading Texture from: %s \n", path.c_str());
    std::vector<unsigned char> texels;
    if (!readTexels(path, width, height, texels)) return;
    if (record) upload(&record->colorTexture, texels, width, height, Filter::Mipmapped);
    if (record) buildTangentSpace(record);
}

void loadNormalMap(Sphere* record, const std::string& path, int width, int height) {
    std::printf("Loading Texture from: %s \n", path.c_str());
    if (record) record->normalMapFlat = false;
    std::vector<unsigned char> texels;
    if (!readTexels(path, width, height, texels)) return;
    if (!record) return;
    upload(&record->normalTexture, texels, width, height, Filter::Mipmapped);
    record->normalMapFlat = normalMapTexelsAreFlat(texels.data(), texels.size() / 3);
}

bool normalMapTexelsAreFlat(const unsigned char* rgb, std::size_t texelCount) {
    if (rgb == nullptr || texelCount == 0) return false;
    auto nearMiddle = [](unsigned char value) { return value >= 127 && value <= 129; };
    for (std::size_t i = 0; i < texelCount * 3; i += 3)
        if (!nearMiddle(rgb[i]) || !nearMiddle(rgb[i + 1]) || rgb[i + 2] < 254) return false;
    return true;
}

void loadRawTexture(const std::string& path, int width, int height) {
    std::vector<unsigned char> texels;
    if (!readTexels(path, width, height, texels)) return;
    // Bound by no pass; filtered without mipmaps although the chain exists.
    upload(&brickNormalTexture, texels, width, height, Filter::Linear);
}
