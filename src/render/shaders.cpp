// The five GLSL programs, built once at start-up from the ten source files at
// the root of the run-time tree (the working directory). Failures print the
// driver's info log and the file it came from, and start-up goes on with the
// broken program stored.
#include <GL/glew.h>

#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl/gl_context.h"
#include "platform/paths/paths.h"
#include "render/render_internal.h"
#include "render/renderer.h"

unsigned simpleProgram = 0, menuProgram = 0, shadowProgram = 0, rayProgram = 0, rayRenderProgram = 0;
unsigned rayRenderVertexShader = 0, rayRenderFragmentShader = 0, rayVertexShader = 0, rayFragmentShader = 0,
         shadowVertexShader = 0, shadowFragmentShader = 0, menuVertexShader = 0, menuFragmentShader = 0,
         simpleVertexShader = 0, simpleFragmentShader = 0;

namespace {

struct ShaderSource {
    const char* file;   // bare name, relative to the working directory
    GLenum kind;        // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER
    unsigned* name;     // global that keeps the shader object
    const char* label;  // used in the console messages
};

// Read and compiled in this order.
const ShaderSource shaderSources[] = {
    {"ray_render.vert", GL_VERTEX_SHADER, &rayRenderVertexShader, "Ray Render Shader"},
    {"ray_render.frag", GL_FRAGMENT_SHADER, &rayRenderFragmentShader, "Ray Render Fragment-shader"},
    {"ray.vert", GL_VERTEX_SHADER, &rayVertexShader, "Ray Shader"},
    {"ray.frag", GL_FRAGMENT_SHADER, &rayFragmentShader, "Ray Fragment-shader"},
    {"shadowmap.vert", GL_VERTEX_SHADER, &shadowVertexShader, "ShadowMap Shader"},
    {"shadowmap.frag", GL_FRAGMENT_SHADER, &shadowFragmentShader, "Shadow Fragment-shader"},
    {"menu_shader.vert", GL_VERTEX_SHADER, &menuVertexShader, "menu Shader"},
    {"menu_shader.frag", GL_FRAGMENT_SHADER, &menuFragmentShader, "Menu Fragment-shader"},
    {"simple_shader.vert", GL_VERTEX_SHADER, &simpleVertexShader, "Vertex-shader"},
    {"simple_shader.frag", GL_FRAGMENT_SHADER, &simpleFragmentShader, "Fragment-shader"},
};

struct ProgramLink {
    unsigned* name;
    const unsigned* vertexShader;
    const unsigned* fragmentShader;
    bool bindsVtan;  // attribute "vtan" at location 3 (the lit program only)
    const char* label;
};

// Linked in this order.
const ProgramLink programLinks[] = {
    {&simpleProgram, &simpleVertexShader, &simpleFragmentShader, true, "Shader-program"},
    {&menuProgram, &menuVertexShader, &menuFragmentShader, false, "menu-Shader-program"},
    {&shadowProgram, &shadowVertexShader, &shadowFragmentShader, false, "Shadow-Shader-program"},
    {&rayProgram, &rayVertexShader, &rayFragmentShader, false, "Ray-Shader-program"},
    {&rayRenderProgram, &rayRenderVertexShader, &rayRenderFragmentShader, false, "Ray-Render-Shader-program"},
};

const char* stageName(GLenum kind) { return kind == GL_VERTEX_SHADER ? "vertex shader" : "fragment shader"; }

const ShaderSource* sourceOf(const unsigned* name) {
    for (const ShaderSource& source : shaderSources)
        if (source.name == name) return &source;
    return nullptr;
}

// The whole source into text; false, with why in a few words, when the file
// is missing, not a regular file, larger than shaderSourceLimit or empty.
bool readShaderSource(const char* file, std::string& text, std::string& why) {
    std::vector<unsigned char> bytes;
    if (!readGameFile(file, shaderSourceLimit, bytes)) {
        why = gameFileFailure();
        return false;
    }
    if (bytes.empty()) {
        why = "empty file";
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

void printInfoLog(GLint length, bool isProgram, GLuint object) {
    // A text of exactly the reported length, blank-filled; printed up to its terminating zero.
    std::string log(static_cast<size_t>(length > 0 ? length : 0), ' ');
    if (length > 0) {
        if (isProgram)
            glGetProgramInfoLog(object, length, nullptr, &log[0]);
        else
            glGetShaderInfoLog(object, length, nullptr, &log[0]);
    }
    std::cout << log.c_str() << std::endl;
}

// One of the ten shaders into its global, with its console lines; returns
// the text it compiled (the file, version-adapted). A source that cannot be
// read is one line naming the file, and is not handed to the compiler: its
// shader object stays uncompiled, so its program reports a link error.
std::string compileShader(const ShaderSource& source, int glslVersion) {
    std::string text, why;
    if (!readShaderSource(source.file, text, why)) {
        *source.name = glCreateShader(source.kind);
        std::cout << source.label << ": cannot read " << stageName(source.kind) << " \"" << source.file << "\": " << why
                  << std::endl;
        return std::string();
    }
    text = adaptShaderSourceVersion(text, glslVersion);
    if (compileShaderObject(source.kind, text, *source.name)) {
        std::cout << source.label << " loaded and compiled successfully." << std::endl;
        return text;
    }
    GLint length = 0;
    glGetShaderiv(*source.name, GL_INFO_LOG_LENGTH, &length);
    std::cout << source.label << " compile error:\n\n";
    printInfoLog(length, false, *source.name);
    std::cout << source.label << ": " << stageName(source.kind) << " \"" << source.file << "\" did not compile."
              << std::endl;
    return text;
}

void linkProgram(const ProgramLink& link) {
    if (linkProgramObject(*link.vertexShader, *link.fragmentShader, link.bindsVtan, *link.name)) {
        std::cout << link.label << " linked successfully.\n" << std::endl;
        return;
    }
    GLint length = 0;
    glGetProgramiv(*link.name, GL_INFO_LOG_LENGTH, &length);
    std::cout << link.label << " link error:\n\n";
    printInfoLog(length, true, *link.name);
    const ShaderSource* vertex = sourceOf(link.vertexShader);
    const ShaderSource* fragment = sourceOf(link.fragmentShader);
    std::cout << link.label << ": the program of \"" << (vertex != nullptr ? vertex->file : "?") << "\" and \""
              << (fragment != nullptr ? fragment->file : "?") << "\" did not link." << std::endl;
}

}  // namespace

bool compileShaderObject(GLenum kind, const std::string& text, GLuint& shader) {
    shader = glCreateShader(kind);
    const char* sources[] = {text.c_str()};
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status != 0 && glIsShader(shader);
}

bool linkProgramObject(GLuint vertexShader, GLuint fragmentShader, bool bindsVtan, GLuint& program) {
    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glBindFragDataLocation(program, 0, "fragColor");
    if (bindsVtan) glBindAttribLocation(program, 3, "vtan");
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status != 0 && glIsProgram(program);
}

std::string adaptShaderSourceVersion(const std::string& source, int glslVersion) {
    // The sources are written as GLSL 1.50 within the subset that 1.30 also
    // accepts, so a 3.0 context (GLSL 1.30, no 1.50) compiles them once the
    // directive names a version it knows.
    static const std::string directive = "#version 150";
    if (glslVersion == 0 || glslVersion >= 150) return source;
    size_t at = source.find(directive);
    if (at == std::string::npos) return source;
    std::string adapted = source;
    adapted.replace(at, directive.size(), "#version 130");
    return adapted;
}

std::vector<const char*> shaderSourceFiles() {
    std::vector<const char*> files;
    for (const ShaderSource& source : shaderSources) files.push_back(source.file);
    return files;
}

void buildShaderPrograms() {
    int glslVersion = contextGlslVersion();
    std::string litFragmentText;  // the lean copies start from the same text
    for (const ShaderSource& source : shaderSources) {
        std::string text = compileShader(source, glslVersion);
        if (source.name == &simpleFragmentShader) litFragmentText = std::move(text);
    }
    for (const ProgramLink& link : programLinks) linkProgram(link);
    buildLitVariants(litFragmentText);
    // The renderer's per-program caches belong to the programs just replaced.
    forgetRendererGpuState();
}
