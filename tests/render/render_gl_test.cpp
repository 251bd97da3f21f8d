// The renderer against a real context (Mesa under Xvfb): the shader files of
// the run-time tree against the draw routine's contract, the render targets,
// drawMesh's state rules, a whole play frame without a GL error, and pixels
// (shadows fall where the light is blocked, pictures stand upright).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "render/render_internal.h"
#include "render_scene.h"
#include "unopenable_files.h"

namespace {

using namespace render_test;

std::vector<std::string> glErrors;  // errors reported by the debug output

void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                               const void*) {
    if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH) glErrors.push_back(message);
}

GLFWwindow* window = nullptr;
std::string buildOutput;    // console text of buildShaderPrograms at start-up
std::string targetsOutput;  // console text of creating the render targets

class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(glfwInit());
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        window = glfwCreateWindow(gameWindowWidth, gameWindowHeight, "renderer test", nullptr, nullptr);
        if (window == nullptr) {
            // The game's second choice: a 3.0 forward-compatible context
            // (GLFW 3 takes no profile below 3.2).
            glfwDefaultWindowHints();
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
            window = glfwCreateWindow(gameWindowWidth, gameWindowHeight, "renderer test", nullptr, nullptr);
        }
        ASSERT_NE(window, nullptr);
        glfwMakeContextCurrent(window);
        glewExperimental = GL_TRUE;
        ASSERT_EQ(glewInit(), GLenum(GLEW_OK));
        while (glGetError() != GL_NO_ERROR) {
        }
        if (glDebugMessageCallback != nullptr) {
            glEnable(GL_DEBUG_OUTPUT);
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDebugMessageCallback(onDebugMessage, nullptr);
        }
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glViewport(0, 0, gameWindowWidth, gameWindowHeight);

        testing::internal::CaptureStdout();
        buildShaderPrograms();
        buildOutput = testing::internal::GetCapturedStdout();

        testing::internal::CaptureStdout();
        loadFramebufferEntryPoints();
        createCubeShadowTarget();
        createShadowTarget();
        for (int face = 0; face < 6; ++face) createGlowShadowTarget(face);
        createRayTarget();
        targetsOutput = testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        // No glfwTerminate: it unloads Mesa's driver, and the leak checker
        // can then no longer tell the driver's own leftovers from ours.
        if (window != nullptr) glfwDestroyWindow(window);
    }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        glErrors.clear();
        modelMatrix = glm::mat4(1.0f);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        for (const std::string& error : glErrors) ADD_FAILURE() << "GL error: " << error;
        currentMap = nullptr;
        physicsScene = nullptr;
        gforceBall = stickyBall = glowBall = nullptr;
        glowMode = false;
        modelMatrix = glm::mat4(1.0f);
    }
};

// ---- Shader programs -------------------------------------------------------

TEST_F(GlTest, ContextIsTheOneAskedFor) {
    // Under MESA_GL_VERSION_OVERRIDE=3.0 the suite runs on the fallback
    // context, where the shaders are compiled as GLSL 1.30.
    const char* override = std::getenv("MESA_GL_VERSION_OVERRIDE");
    int major = 0, minor = 0;
    std::sscanf(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "%d.%d", &major, &minor);
    if (override != nullptr && std::string(override) == "3.0")
        EXPECT_EQ(major * 10 + minor, 30);
    else
        EXPECT_GE(major * 10 + minor, 32);
}

TEST_F(GlTest, TenCompileLinesThenFiveLinkLinesInOrder) {
    const char* shaders[] = {"Ray Render Shader",   "Ray Render Fragment-shader", "Ray Shader",
                             "Ray Fragment-shader", "ShadowMap Shader",           "Shadow Fragment-shader",
                             "menu Shader",         "Menu Fragment-shader",       "Vertex-shader",
                             "Fragment-shader"};
    const char* programs[] = {"Shader-program", "menu-Shader-program", "Shadow-Shader-program", "Ray-Shader-program",
                              "Ray-Render-Shader-program"};
    std::string expected;
    for (const char* label : shaders) expected += std::string(label) + " loaded and compiled successfully.\n";
    for (const char* label : programs) expected += std::string(label) + " linked successfully.\n\n";
    EXPECT_EQ(buildOutput, expected);
}

struct ProgramContract {
    const char* label;
    unsigned* program;
    std::map<std::string, GLenum> uniforms;
    std::map<std::string, GLenum> attributes;
    std::vector<std::string> optionalUniforms;  // the renderer's own extras
};

std::vector<ProgramContract> contracts() {
    std::map<std::string, GLenum> camera = {
        {"perspective", GL_FLOAT_MAT4}, {"view", GL_FLOAT_MAT4}, {"model", GL_FLOAT_MAT4}};
    auto with = [&](std::map<std::string, GLenum> extra) {
        extra.insert(camera.begin(), camera.end());
        return extra;
    };
    std::map<std::string, GLenum> lit = with({{"light_position", GL_FLOAT_VEC3},
                                              {"eye_position", GL_FLOAT_VEC3},
                                              {"light_color", GL_FLOAT_VEC4},
                                              {"ambient_color", GL_FLOAT_VEC4},
                                              {"TexSampler", GL_SAMPLER_2D},
                                              {"normalMapSampler", GL_SAMPLER_2D},
                                              {"ShadowMap", GL_SAMPLER_2D},
                                              {"light_position_glow", GL_FLOAT_VEC3},
                                              {"light_color_glow", GL_FLOAT_VEC4},
                                              {"ambient_color_glow", GL_FLOAT_VEC4},
                                              {"color", GL_FLOAT_VEC4},
                                              {"texture_matrix", GL_FLOAT_MAT4}});
    for (int face = 0; face < 6; ++face) {
        lit["ShadowMap" + std::to_string(face)] = GL_SAMPLER_2D;
        lit["glow_texture_matrix" + std::to_string(face)] = GL_FLOAT_MAT4;
    }
    return {
        {"shadow", &shadowProgram, camera, {{"vertex", GL_FLOAT_VEC4}}, {}},
        {"lit",
         &simpleProgram,
         lit,
         {{"vertex", GL_FLOAT_VEC4},
          {"normal", GL_FLOAT_VEC3},
          {"TexCoord0", GL_FLOAT_VEC2},
          {"tangent", GL_FLOAT_VEC3},
          {"binormal", GL_FLOAT_VEC3},
          {"vnormal", GL_FLOAT_VEC3}},
         {"use_color_texture", "use_normal_map"}},
        {"ray", &rayProgram, with({{"color", GL_FLOAT_VEC4}}), {{"vertex", GL_FLOAT_VEC4}}, {}},
        {"overlay",
         &rayRenderProgram,
         with({{"TexSamplerRay", GL_SAMPLER_2D}}),
         {{"vertex", GL_FLOAT_VEC4}, {"TexCoord0", GL_FLOAT_VEC2}},
         {"ray_center", "ray_bright_min", "ray_bright_max"}},
        {"picture",
         &menuProgram,
         with({{"color", GL_FLOAT_VEC4}, {"TexSampler", GL_SAMPLER_2D}}),
         {{"vertex", GL_FLOAT_VEC4}, {"TexCoord0", GL_FLOAT_VEC2}},
         {}},
    };
}

TEST_F(GlTest, EveryProgramDeclaresExactlyWhatItsPassFeedsWithTheRightTypes) {
    for (const ProgramContract& contract : contracts()) {
        SCOPED_TRACE(contract.label);
        GLuint program = *contract.program;
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked);
        EXPECT_EQ(glGetFragDataLocation(program, "fragColor"), 0);

        std::map<std::string, GLenum> uniforms;
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[128];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
            uniforms[name] = type;
        }
        for (const auto& [name, type] : contract.uniforms) {
            ASSERT_TRUE(uniforms.count(name)) << "uniform " << name << " is not active";
            EXPECT_EQ(uniforms[name], type) << "uniform " << name;
        }
        for (const auto& [name, type] : uniforms) {
            bool known = contract.uniforms.count(name) != 0;
            for (const std::string& extra : contract.optionalUniforms) known = known || extra == name;
            EXPECT_TRUE(known) << "uniform " << name << " is never set by the draw routine";
        }

        std::map<std::string, GLenum> attributes;
        glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[128];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
            attributes[name] = type;
        }
        EXPECT_EQ(attributes, contract.attributes);
    }
}

// The ten sources copied into a scratch folder, one of them broken by the
// case; buildShaderPrograms run there, with its console text.
struct BrokenSource {
    const char* name;
    const char* file;
    enum { Missing, Empty, Folder, TooLarge, SyntaxError, NoPermission } damage;
    // Lines expected in the output, each whole and in this order (the info
    // logs between them are the driver's own).
    std::vector<std::string> lines;
    const char* brokenProgramLabel;
};

const BrokenSource brokenSources[] = {
    {"MissingFragment",
     "ray.frag",
     BrokenSource::Missing,
     {"Ray Fragment-shader: cannot read fragment shader \"ray.frag\": no such file", "Ray-Shader-program link error:",
      "", "Ray-Shader-program: the program of \"ray.vert\" and \"ray.frag\" did not link."},
     "Ray-Shader-program"},
    {"MissingVertex",
     "shadowmap.vert",
     BrokenSource::Missing,
     {"ShadowMap Shader: cannot read vertex shader \"shadowmap.vert\": no such file",
      "Shadow-Shader-program link error:", "",
      "Shadow-Shader-program: the program of \"shadowmap.vert\" and \"shadowmap.frag\" did not link."},
     "Shadow-Shader-program"},
    {"EmptyFile",
     "menu_shader.frag",
     BrokenSource::Empty,
     {"Menu Fragment-shader: cannot read fragment shader \"menu_shader.frag\": empty file",
      "menu-Shader-program link error:", "",
      "menu-Shader-program: the program of \"menu_shader.vert\" and \"menu_shader.frag\" did not link."},
     "menu-Shader-program"},
    {"AFolder",
     "ray_render.vert",
     BrokenSource::Folder,
     {"Ray Render Shader: cannot read vertex shader \"ray_render.vert\": not a regular file",
      "Ray-Render-Shader-program link error:", "",
      "Ray-Render-Shader-program: the program of \"ray_render.vert\" and \"ray_render.frag\" did not link."},
     "Ray-Render-Shader-program"},
    {"LargerThanOneMebibyte",
     "simple_shader.vert",
     BrokenSource::TooLarge,
     {"Vertex-shader: cannot read vertex shader \"simple_shader.vert\": larger than 1048576 bytes",
      "Shader-program link error:", "",
      "Shader-program: the program of \"simple_shader.vert\" and \"simple_shader.frag\" did not link."},
     "Shader-program"},
    // There, but not readable: the cause is named, not taken for a missing file.
    {"NoPermission",
     "ray.vert",
     BrokenSource::NoPermission,
     {"Ray Shader: cannot read vertex shader \"ray.vert\": Permission denied", "Ray-Shader-program link error:", "",
      "Ray-Shader-program: the program of \"ray.vert\" and \"ray.frag\" did not link."},
     "Ray-Shader-program"},
    {"SyntaxError",
     "simple_shader.frag",
     BrokenSource::SyntaxError,
     {"Fragment-shader compile error:", "", "Fragment-shader: fragment shader \"simple_shader.frag\" did not compile.",
      "Shader-program link error:", "",
      "Shader-program: the program of \"simple_shader.vert\" and \"simple_shader.frag\" did not link."},
     "Shader-program"},
};

void PrintTo(const BrokenSource& broken, std::ostream* os) { *os << broken.name; }

class BrokenSources : public GlTest, public ::testing::WithParamInterface<BrokenSource> {};

// Each line of text, without its line end.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

TEST_P(BrokenSources, NameTheFileAndTheOthersStillBuild) {
    namespace fs = std::filesystem;
    const BrokenSource& broken = GetParam();
    fs::path original = fs::current_path();
    fs::path scratch = fs::temp_directory_path() / ("qv-render-shaders-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const char* files[] = {"ray_render.vert",    "ray_render.frag",   "ray.vert",         "ray.frag",
                           "shadowmap.vert",     "shadowmap.frag",    "menu_shader.vert", "menu_shader.frag",
                           "simple_shader.vert", "simple_shader.frag"};
    for (const char* file : files) fs::copy_file(original / file, scratch / file);
    fs::path target = scratch / broken.file;
    std::string source;
    {
        std::ifstream in(target);
        source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove(target);
    switch (broken.damage) {
        case BrokenSource::Missing:
            break;
        case BrokenSource::Empty:
            std::ofstream(target).flush();
            break;
        case BrokenSource::Folder:
            fs::create_directory(target);
            break;
        case BrokenSource::TooLarge:
            // Still valid GLSL: only its size refuses it.
            std::ofstream(target) << source << std::string(1024 * 1024 - source.size() + 1, '\n');
            break;
        case BrokenSource::SyntaxError: {
            std::string text = source;
            text.insert(text.find('\n') + 1, "this is not GLSL;\n");
            std::ofstream(target) << text;
            break;
        }
        case BrokenSource::NoPermission:
            std::ofstream(target) << source;
            fs::permissions(target, fs::perms::none);
            break;
    }
    fs::current_path(scratch);
    glDisable(GL_DEBUG_OUTPUT);  // the failed compile and link are expected here
    testing::internal::CaptureStdout();
    {
        // Read as an ordinary user reads, also when the test runs as root.
        std::optional<UnopenableScope> scope;
        if (broken.damage == BrokenSource::NoPermission) scope.emplace(unopenableCase(Unopenable::NoPermission));
        buildShaderPrograms();
    }
    std::string output = testing::internal::GetCapturedStdout();
    fs::current_path(original);
    fs::remove_all(scratch);

    // The expected lines, in order, each a whole line of the output.
    std::vector<std::string> lines = linesOf(output);
    auto at = lines.begin();
    for (const std::string& line : broken.lines) {
        at = std::find(at, lines.end(), line);
        ASSERT_NE(at, lines.end()) << "missing or out of order: " << line << "\n" << output;
        ++at;
    }
    // Four programs still link; the broken one prints no success line, and
    // an unreadable source no compile log of an empty text.
    int linked = 0;
    const std::string success = " linked successfully.";
    for (const std::string& line : lines)
        linked +=
            line.size() > success.size() && line.compare(line.size() - success.size(), success.size(), success) == 0;
    EXPECT_EQ(linked, 4) << output;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(broken.brokenProgramLabel) + " linked successfully."),
              0);
    if (broken.damage != BrokenSource::SyntaxError) {
        EXPECT_EQ(output.find("compile error"), std::string::npos) << output;
    }
    for (unsigned* name :
         {&rayRenderVertexShader, &rayRenderFragmentShader, &rayVertexShader, &rayFragmentShader, &shadowVertexShader,
          &shadowFragmentShader, &menuVertexShader, &menuFragmentShader, &simpleVertexShader, &simpleFragmentShader,
          &simpleProgram, &menuProgram, &shadowProgram, &rayProgram, &rayRenderProgram})
        EXPECT_NE(*name, 0u);

    // Drawing with the broken program produces nothing but must not crash.
    Sphere box;
    addBox(box, glm::vec3(0), glm::vec3(1));
    for (int pass : {PassShadow, PassLit, PassRay, PassRayOverlay, PassPicture}) drawMesh(box, pass);
    while (glGetError() != GL_NO_ERROR) {
    }
    // Back to the real programs for the tests that follow.
    testing::internal::CaptureStdout();
    buildShaderPrograms();
    testing::internal::GetCapturedStdout();
    glEnable(GL_DEBUG_OUTPUT);
}

INSTANTIATE_TEST_SUITE_P(Shaders, BrokenSources, ::testing::ValuesIn(brokenSources),
                         [](const ::testing::TestParamInfo<BrokenSource>& info) {
                             return std::string(info.param.name);
                         });

TEST(ShaderVersion, OnlyContextsWithoutGlsl150GetTheDirectiveRewritten) {
    std::string source = "#version 150\nvoid main() {}\n";
    EXPECT_EQ(adaptShaderSourceVersion(source, 450), source);
    EXPECT_EQ(adaptShaderSourceVersion(source, 150), source);
    EXPECT_EQ(adaptShaderSourceVersion(source, 0), source);
    EXPECT_EQ(adaptShaderSourceVersion(source, 130), "#version 130\nvoid main() {}\n");
    EXPECT_EQ(adaptShaderSourceVersion("", 130), "");
}

// ---- Render targets --------------------------------------------------------

TEST_F(GlTest, AllTargetsAreCompleteDistinctAndCreatedSilently) {
    EXPECT_EQ(targetsOutput, "");
    std::vector<unsigned> textures = {shadowTexture, rayTexture, cubeShadowTexture};
    for (unsigned texture : glowShadowTexture) textures.push_back(texture);
    for (size_t i = 0; i < textures.size(); ++i) {
        EXPECT_NE(textures[i], 0u);
        for (size_t j = i + 1; j < textures.size(); ++j) EXPECT_NE(textures[i], textures[j]);
    }
    std::vector<unsigned> framebuffers = {shadowFbo, rayFbo, cubeShadowFbo};
    for (unsigned framebuffer : glowShadowFbo) framebuffers.push_back(framebuffer);
    for (unsigned framebuffer : framebuffers) {
        bindFramebuffer(framebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << framebuffer;
    }
    bindFramebuffer(0);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // Both families of entry points work after the load.
    ASSERT_NE(glBindFramebufferEXT, nullptr);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, rayFbo);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(unsigned(bound), rayFbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    createGlowShadowTarget(6);  // no seventh face: nothing happens
    createGlowShadowTarget(-1);
}

// A driver that finds every framebuffer incomplete.
GLenum GLAPIENTRY everyFramebufferIncomplete(GLenum) { return GL_FRAMEBUFFER_UNSUPPORTED_EXT; }

TEST_F(GlTest, IncompleteTargetsPrintTheirLinesAndStartUpGoesOn) {
    const unsigned savedTextures[] = {shadowTexture, cubeShadowTexture, rayTexture};
    const unsigned savedFbos[] = {shadowFbo, cubeShadowFbo, rayFbo};
    unsigned savedGlowTextures[6], savedGlowFbos[6];
    std::copy(std::begin(glowShadowTexture), std::end(glowShadowTexture), savedGlowTextures);
    std::copy(std::begin(glowShadowFbo), std::end(glowShadowFbo), savedGlowFbos);
    const PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC realCheck = glCheckFramebufferStatusEXT;
    glCheckFramebufferStatusEXT = everyFramebufferIncomplete;

    testing::internal::CaptureStdout();
    createCubeShadowTarget();
    createShadowTarget();
    for (int face = 0; face < 6; ++face) createGlowShadowTarget(face);
    createRayTarget();
    const std::string output = testing::internal::GetCapturedStdout();
    glCheckFramebufferStatusEXT = realCheck;

    // Cube, main shadow, glow face 0 (faces 1 to 5 are not tested), light shafts.
    EXPECT_EQ(output,
              "GL_FRAMEBUFFER_COMPLETE_EXT failed, CANNOT use CUBEMAP FBO\n"
              "GL_FRAMEBUFFER_COMPLETE_EXT failed, CANNOT use FBO\n"
              "GL_FRAMEBUFFER_COMPLETE_EXT failed, CANNOT use FBO\n"
              "RAY FAILES \n RAY FAILED \n RAY FAILED\n");
    // Every target was made all the same.
    for (unsigned name : {shadowTexture, cubeShadowTexture, rayTexture}) EXPECT_TRUE(glIsTexture(name));
    for (unsigned name : glowShadowTexture) EXPECT_TRUE(glIsTexture(name));
    for (unsigned name : {shadowFbo, cubeShadowFbo, rayFbo}) EXPECT_TRUE(glIsFramebuffer(name));
    for (unsigned name : glowShadowFbo) EXPECT_TRUE(glIsFramebuffer(name));

    // Back to the targets made at start-up.
    bindFramebuffer(0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    for (unsigned name : {shadowTexture, cubeShadowTexture, rayTexture}) glDeleteTextures(1, &name);
    glDeleteTextures(6, glowShadowTexture);
    for (unsigned name : {shadowFbo, cubeShadowFbo, rayFbo}) glDeleteFramebuffers(1, &name);
    glDeleteFramebuffers(6, glowShadowFbo);
    shadowTexture = savedTextures[0], cubeShadowTexture = savedTextures[1], rayTexture = savedTextures[2];
    shadowFbo = savedFbos[0], cubeShadowFbo = savedFbos[1], rayFbo = savedFbos[2];
    std::copy(std::begin(savedGlowTextures), std::end(savedGlowTextures), glowShadowTexture);
    std::copy(std::begin(savedGlowFbos), std::end(savedGlowFbos), glowShadowFbo);
}

// Side of a 2-D texture's level 0 (or of one cube face), in texels.
glm::ivec2 textureSize(GLenum bindTarget, GLenum levelTarget, unsigned texture) {
    glm::ivec2 size(0);
    glBindTexture(bindTarget, texture);
    glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_WIDTH, &size.x);
    glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_HEIGHT, &size.y);
    glBindTexture(bindTarget, 0);
    return size;
}

TEST_F(GlTest, TargetsHaveTheirSizes) {
    EXPECT_EQ(textureSize(GL_TEXTURE_2D, GL_TEXTURE_2D, shadowTexture), glm::ivec2(4096, 4096));
    for (unsigned texture : glowShadowTexture)
        EXPECT_EQ(textureSize(GL_TEXTURE_2D, GL_TEXTURE_2D, texture), glm::ivec2(512, 512));
    EXPECT_EQ(textureSize(GL_TEXTURE_2D, GL_TEXTURE_2D, rayTexture), glm::ivec2(1024, 1024));
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(textureSize(GL_TEXTURE_CUBE_MAP, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), cubeShadowTexture),
                  glm::ivec2(256, 256));
    // The light-shaft image's depth buffer matches it.
    bindFramebuffer(rayFbo);
    GLint depthBuffer = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &depthBuffer);
    bindFramebuffer(0);
    glm::ivec2 depthSize(0);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(depthBuffer));
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &depthSize.x);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &depthSize.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(depthSize, glm::ivec2(1024, 1024));
}

// ---- Partial clears -----------------------------------------------------------

// Depth values of a whole depth target, 0..1.
std::vector<float> depthOf(unsigned framebuffer, int side) {
    bindFramebuffer(framebuffer);
    std::vector<float> depth(size_t(side) * size_t(side), -1.0f);
    glReadPixels(0, 0, side, side, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
}

// A depth target is cleared where its draws wrote, even when other code
// bound another framebuffer (directly, past bindFramebuffer) and set
// another viewport between the draw and the clear; what lies outside the
// written part is left as it was.
TEST_F(GlTest, APartialClearClearsTheWrittenPartOfTheNamedTargetWhateverWasBoundSince) {
    const glm::mat4 savedLightView = lightViewMatrix, savedLightProjection = lightProjectionMatrix;
    const unsigned target = glowShadowFbo[0];
    const int side = glowShadowMapSize;
    setDrawBoundsEnabled(true);
    forgetDrawBounds();
    glViewport(0, 0, side, side);
    clearTarget(target, side, side, false, true);  // whole: nothing is known of it yet
    // Mark everything outside the middle with depth 0.5, past the bounds'
    // notes: a whole clear would wipe the mark, a partial one keeps it.
    glEnable(GL_SCISSOR_TEST);
    glClearDepth(0.5);
    for (const glm::ivec4& band : {glm::ivec4(0, 0, side, side / 4), glm::ivec4(0, 3 * side / 4, side, side / 4)}) {
        glScissor(band.x, band.y, band.z, band.w);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(1.0);
    // A small box in the middle of the map.
    Sphere box;
    addBox(box, glm::vec3(0), glm::vec3(1));
    lightProjectionMatrix = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.1f, 100.0f);
    lightViewMatrix = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_CULL_FACE);
    drawMesh(box, PassShadow);
    glEnable(GL_CULL_FACE);
    const size_t middle = size_t(side / 2) * size_t(side) + size_t(side / 2);
    ASSERT_LT(depthOf(target, side)[middle], 0.75f) << "the box was drawn";

    glBindFramebuffer(GL_FRAMEBUFFER, cubeShadowFbo);
    glViewport(0, 0, 16, 16);
    clearTarget(target, side, side, false, true);

    const std::vector<float> depth = depthOf(target, side);
    EXPECT_EQ(depth[middle], 1.0f) << "the written part is cleared";
    EXPECT_NEAR(depth[size_t(side / 8) * size_t(side)], 0.5f, 1e-3f) << "the part not written is not touched";
    int uncleared = 0;
    for (int y = side / 4; y < 3 * side / 4; ++y)
        for (int x = 0; x < side; ++x) uncleared += depth[size_t(y) * size_t(side) + size_t(x)] != 1.0f;
    EXPECT_EQ(uncleared, 0);
    bindFramebuffer(0);
    glViewport(0, 0, gameWindowWidth, gameWindowHeight);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    lightViewMatrix = savedLightView;
    lightProjectionMatrix = savedLightProjection;
}

// ---- drawMesh state rules ---------------------------------------------------

// Every sampler reads the unit its texture is bound to: in the lit pass the
// colour map 0, the normal map 1, the main shadow map 7, glow faces 0 to 4
// on 10 to 14 and face 5 on 9; the overlay's light-shaft image 3; the picture 0.
TEST_F(GlTest, EverySamplerReadsItsTextureUnit) {
    const glm::vec4 savedGlow = glowLightColor;
    glowLightColor = glm::vec4(1, 1, 0, 1);  // with a normal map that bends: the full lit program
    Sphere box;
    addBox(box, glm::vec3(0, 0, -5), glm::vec3(1));
    box.colorTexture = makeTexture(1, 1, {200, 200, 200});
    box.normalTexture = makeTexture(1, 1, {200, 128, 255});
    ASSERT_EQ(litProgramFor(0), simpleProgram);
    // Other units first, so that a sampler left at its default 0 shows.
    for (GLuint program : {simpleProgram, rayRenderProgram, menuProgram}) {
        glUseProgram(program);
        for (const char* sampler : {"TexSampler", "normalMapSampler", "ShadowMap", "ShadowMap0", "ShadowMap1",
                                    "ShadowMap2", "ShadowMap3", "ShadowMap4", "ShadowMap5", "TexSamplerRay"}) {
            const GLint location = glGetUniformLocation(program, sampler);
            if (location >= 0) glUniform1i(location, 15);
        }
    }
    glUseProgram(0);
    drawMesh(box, PassLit);
    drawMesh(box, PassRayOverlay);
    drawMesh(box, PassPicture);
    glowLightColor = savedGlow;
    glActiveTexture(GL_TEXTURE0);

    auto unitOf = [](GLuint program, const char* sampler) {
        GLint unit = -1;
        glGetUniformiv(program, glGetUniformLocation(program, sampler), &unit);
        return unit;
    };
    const struct {
        GLuint program;
        const char* sampler;
        int unit;
    } expected[] = {{simpleProgram, "TexSampler", 0},  {simpleProgram, "normalMapSampler", 1},
                    {simpleProgram, "ShadowMap", 7},   {simpleProgram, "ShadowMap0", 10},
                    {simpleProgram, "ShadowMap1", 11}, {simpleProgram, "ShadowMap2", 12},
                    {simpleProgram, "ShadowMap3", 13}, {simpleProgram, "ShadowMap4", 14},
                    {simpleProgram, "ShadowMap5", 9},  {rayRenderProgram, "TexSamplerRay", 3},
                    {menuProgram, "TexSampler", 0}};
    for (const auto& e : expected) EXPECT_EQ(unitOf(e.program, e.sampler), e.unit) << e.sampler;
}

struct BoundState {
    GLint program, activeUnit, unit0, unit1, arrayBuffer, vertexArray;
    bool operator==(const BoundState& o) const {
        return program == o.program && activeUnit == o.activeUnit && unit0 == o.unit0 && unit1 == o.unit1 &&
               arrayBuffer == o.arrayBuffer && vertexArray == o.vertexArray;
    }
};

BoundState boundState() {
    BoundState state{};
    glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &state.activeUnit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.unit0);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.unit1);
    glActiveTexture(GLenum(state.activeUnit));
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &state.arrayBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &state.vertexArray);
    return state;
}

TEST_F(GlTest, AnUnknownPassDrawsNothingAndTouchesNoState) {
    Sphere box;
    addBox(box, glm::vec3(0), glm::vec3(1));
    GLuint picture = makeTexture(1, 1, {255, 0, 0});
    glActiveTexture(GL_TEXTURE2);
    BoundState before = boundState();
    int cachedBefore = cachedModelCount();
    for (int pass : {5, -1, 99}) {
        drawMesh(box, pass);
        drawMesh(picture, picture, box.vertexArray.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                 box.indexArray.data(), box.vertexCount, pass);
    }
    EXPECT_TRUE(boundState() == before);
    EXPECT_EQ(cachedModelCount(), cachedBefore);  // nothing uploaded either
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(GlTest, TheLitPassBindsItsTexturesSetsTheFiltersAndLeavesUnitOneActive) {
    Sphere box;
    addBox(box, glm::vec3(0, 0, -5), glm::vec3(1));
    box.colorTexture = makeTexture(2, 2, std::vector<unsigned char>(12, 200), true);
    box.normalTexture = makeTexture(1, 1, {128, 128, 255});
    int savedMode = textureFilterMode;
    textureFilterMode = 3;
    drawMesh(box, PassLit);
    textureFilterMode = savedMode;

    BoundState after = boundState();
    EXPECT_EQ(after.program, 0);
    EXPECT_EQ(after.activeUnit, GL_TEXTURE1);
    EXPECT_EQ(unsigned(after.unit0), box.colorTexture);
    EXPECT_EQ(unsigned(after.unit1), box.normalTexture);
    GLint minFilter = 0, magFilter = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);

    // Mode 7 leaves the filters as they are; the other passes bind nothing.
    textureFilterMode = 7;
    drawMesh(box, PassLit);
    textureFilterMode = savedMode;
    glActiveTexture(GL_TEXTURE0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    drawMesh(box, PassPicture);
    EXPECT_EQ(boundState().unit0, 0);
    EXPECT_EQ(boundState().activeUnit, GL_TEXTURE0);
}

// Clears the window to black and draws the record as a full-screen picture
// (PassPicture, white tint unless given) with the texture on unit 0.
void drawPictureQuad(const Sphere& quad, GLuint picture, glm::vec4 tint = glm::vec4(1, 1, 1, 1)) {
    glViewport(0, 0, gameWindowWidth, gameWindowHeight);
    glClearColor(0, 0, 0, 1);
    clearTarget(0, gameWindowWidth, gameWindowHeight, true, true);
    glCullFace(GL_BACK);
    glm::vec4 savedColour = drawColor;
    drawColor = tint;
    {
        ScreenQuadCamera camera;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, picture);
        drawMesh(quad, PassPicture);
    }
    drawColor = savedColour;
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
}

// Red channel of a window pixel.
int redAt(int x, int y) {
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0];
}

// The quad folded onto the middle line: the right half of the picture gone,
// the arrays as long as before.
void foldRightHalf(Sphere& quad) {
    for (size_t i = 0; i < quad.vertexArray.size(); i += 4) quad.vertexArray[i] = std::min(quad.vertexArray[i], 0.0f);
}

TEST_F(GlTest, RecordsAreUploadedOnceAndAgainWhenRebuilt) {
    Sphere box;
    addBox(box, glm::vec3(0), glm::vec3(1));
    int before = cachedModelCount();
    drawMesh(box, PassShadow);
    drawMesh(box, PassLit);
    EXPECT_EQ(cachedModelCount(), before + 1);
    // A record without tangents, texture coordinates or normals still draws
    // (constants stand in), and a zero count draws nothing.
    Sphere bare;
    addBox(bare, glm::vec3(0), glm::vec3(1));
    bare.tangentArray.clear();
    bare.texCoordArray.resize(4);
    bare.normalArray.clear();
    ++bare.revision;
    drawMesh(bare, PassLit);
    Sphere empty;
    drawMesh(empty, PassLit);
    drawMesh(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, PassLit);

    // Rebuilt: the right half of a full-screen picture folded onto the
    // middle line. The kept copy is replaced, not added to, and the picture
    // shows the new shape.
    Sphere quad;
    makeScreenQuad(quad);
    GLuint picture = makeTexture(1, 1, {255, 0, 0});
    drawPictureQuad(quad, picture);
    EXPECT_EQ(redAt(768, 384), 255);
    int withQuad = cachedModelCount();
    foldRightHalf(quad);
    ++quad.revision;
    drawPictureQuad(quad, picture);
    EXPECT_EQ(redAt(256, 384), 255);
    EXPECT_EQ(redAt(768, 384), 0) << "the picture still shows the record as first uploaded";
    EXPECT_EQ(cachedModelCount(), withQuad);
}

// Copies are new records: a copy shows its own arrays, the original keeps
// its own, and a record assigned another's arrays shows those, even where
// revision and array sizes are all the same.
TEST_F(GlTest, CopiedAndAssignedRecordsDrawTheirOwnArrays) {
    GLuint picture = makeTexture(1, 1, {255, 0, 0});
    Sphere whole;
    makeScreenQuad(whole);
    drawPictureQuad(whole, picture);
    ASSERT_EQ(redAt(768, 384), 255);

    Sphere folded(whole);
    foldRightHalf(folded);  // same revision as whole
    drawPictureQuad(folded, picture);
    EXPECT_EQ(redAt(768, 384), 0) << "the copy drew the original's upload";
    drawPictureQuad(whole, picture);
    EXPECT_EQ(redAt(768, 384), 255) << "the original drew its copy's upload";

    whole = folded;
    drawPictureQuad(whole, picture);
    EXPECT_EQ(redAt(256, 384), 255);
    EXPECT_EQ(redAt(768, 384), 0) << "the assigned record still shows its old arrays";
}

// A record made in the storage of a freed one is uploaded afresh.
TEST_F(GlTest, ARecordMadeWhereAFreedOneLayDrawsItsOwnArrays) {
    GLuint picture = makeTexture(1, 1, {255, 0, 0});
    std::optional<Sphere> slot;
    slot.emplace();
    makeScreenQuad(*slot);
    const Sphere* first = &*slot;
    const unsigned revision = slot->revision;
    drawPictureQuad(*slot, picture);
    ASSERT_EQ(redAt(768, 384), 255);
    slot.reset();
    slot.emplace();
    ASSERT_EQ(&*slot, first);
    makeScreenQuad(*slot);
    foldRightHalf(*slot);
    slot->revision = revision;
    drawPictureQuad(*slot, picture);
    EXPECT_EQ(redAt(256, 384), 255);
    EXPECT_EQ(redAt(768, 384), 0) << "the new record drew the freed one's upload";
}

TEST_F(GlTest, ReleasedModelCopiesAreGoneAndRecordsDrawAgain) {
    Sphere box, quad;
    addBox(box, glm::vec3(0), glm::vec3(1));
    makeScreenQuad(quad);
    GLuint picture = makeTexture(1, 1, {0, 255, 0});
    drawMesh(box, PassShadow);
    drawPictureQuad(quad, picture);
    EXPECT_GE(cachedModelCount(), 2);
    releaseModelCopies();
    EXPECT_EQ(cachedModelCount(), 0);
    drawPictureQuad(quad, picture);
    EXPECT_EQ(cachedModelCount(), 1);
    unsigned char rgba[4] = {};
    glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[1], 255) << "the record uploads again and draws";
    releaseModelCopies();
    releaseModelCopies();  // an empty cache releases nothing
    EXPECT_EQ(cachedModelCount(), 0);
}

// ---- A whole frame and its pixels ----------------------------------------

// Floor slab with its top at y 0 (the level), a cube of half-size 1 on it
// at the origin (a crate), and the three balls out of the way.
struct ShadowScene : PlayScene {
    Sphere ball;
    ShadowScene() {
        addGridSlab(level, glm::vec3(0, -0.5f, 0), glm::vec3(20, 0.5f, 20), 4);
        addBox(crate, glm::vec3(0), glm::vec3(1));
        addBox(button, glm::vec3(0), glm::vec3(0.5f));
        addBox(prop, glm::vec3(0), glm::vec3(0.5f));
        makeScreenQuad(screenQuad);
        scene.addActor(nullptr)->addShape(NxShapeMesh, NxVec3());
        scene.addActor("crate")->addShape(NxShapeBox, NxVec3(0, 1, 0));
        useAsCurrent();
    }
};

struct SavedLights {
    glm::vec3 light = lightPosition, glow = glowLightPosition, eye = eyePosition;
    glm::vec4 lightColour = lightColor, glowColour = glowLightColor, glowAmbient = glowAmbientColor;
    glm::mat4 projection = projectionMatrix, view = viewMatrix;
    ~SavedLights() {
        lightPosition = light;
        glowLightPosition = glow;
        eyePosition = eye;
        lightColor = lightColour;
        glowLightColor = glowColour;
        glowAmbientColor = glowAmbient;
        projectionMatrix = projection;
        viewMatrix = view;
    }
};

void placeCamera(glm::vec3 eye, glm::vec3 target) {
    eyePosition = eye;
    viewMatrix = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    projectionMatrix = glm::perspective(glm::radians(60.0f), gameWindowAspect, 0.1f, 10000.0f);
}

// Brightness (r + g + b) of the window pixel showing a world point.
int brightnessAt(glm::vec3 world) {
    glm::vec3 window =
        glm::project(world, viewMatrix, projectionMatrix, glm::vec4(0, 0, gameWindowWidth, gameWindowHeight));
    unsigned char rgba[4] = {};
    glReadPixels(int(window.x), int(window.y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0] + rgba[1] + rgba[2];
}

TEST_F(GlTest, AFrameOfEveryPassRaisesNoGlError) {
    SavedLights saved;
    ShadowScene play;
    play.button.colorTexture = makeTexture(1, 1, {255, 255, 255});
    play.button.normalTexture = makeTexture(1, 1, {128, 128, 255});
    play.scene.addActor("TriggerActor")->addShape(NxShapeBox, NxVec3(5, 0, 5));
    play.scene.addActor("propprop")->addShape(NxShapeBox, NxVec3(-5, 1, 5));
    FakeActor* heavy = play.scene.addActor(nullptr);
    heavy->addShape(NxShapeSphere, NxVec3(4, 1.5f, 0));
    FakeActor* glowing = play.scene.addActor(nullptr);
    glowing->addShape(NxShapeSphere, NxVec3(0, 1, 4));
    FakeActor* sticky = play.scene.addActor(nullptr);
    sticky->addShape(NxShapeSphere, NxVec3(-4, 0.5f, 0));
    gforceBall = heavy;
    glowBall = glowing;
    stickyBall = sticky;
    Sphere shell, core;  // no shell: nothing hides the core from the camera
    addSphere(core, 0.3f, 8, 4);
    std::swap(glowBallModel, shell);
    std::swap(glowCoreModel, core);
    addSphere(gforceBallModel, 1.5f, 16, 8);
    addSphere(stickyBallModel, 0.5f, 16, 8);

    lightPosition = glm::vec3(30, 40, 20);
    glowMode = true;
    glowLightPosition = glm::vec3(0, 1, 4);
    glowLightColor = glm::vec4(1, 1, 0, 1);
    placeCamera(glm::vec3(0, 10, 16), glm::vec3(0, 0, 0));
    drawPlayFrame(play, true, true);
    glFinish();

    // The shining core shows through the overlay: with the lights off (the
    // ambient term alone), the core's pixel is brighter with light shafts
    // than without, and a far corner of the image is not.
    glowLightColor = glm::vec4(0, 0, 0, 1);
    glowAmbientColor = glm::vec4(0, 0, 0, 1);
    lightColor = glm::vec4(0, 0, 0, 1);
    glm::vec3 farCorner(-14, 0, -14);
    drawPlayFrame(play, true, false);
    glFinish();
    int coreWithShafts = brightnessAt(glm::vec3(0, 1, 4)), cornerWithShafts = brightnessAt(farCorner);
    glowMode = false;
    drawPlayFrame(play, false, false);
    glFinish();
    int coreWithout = brightnessAt(glm::vec3(0, 1, 4)), cornerWithout = brightnessAt(farCorner);
    EXPECT_GT(coreWithShafts, coreWithout + 60);
    EXPECT_NEAR(cornerWithShafts, cornerWithout, 6);

    std::swap(glowBallModel, shell);
    std::swap(glowCoreModel, core);
    gforceBallModel = Sphere();
    stickyBallModel = Sphere();
}

// What a light adds at a spot: the frame with the light minus the frame
// without it, in summed 8-bit channels.
struct LightGain {
    int shadowed, lit;
};

LightGain gainOf(PlayScene& play, glm::vec4& lightColour, bool glowFaces, glm::vec3 shadowedSpot, glm::vec3 litSpot) {
    glm::vec4 on = lightColour;
    // The shadow pass draws with the projection the previous frame's
    // updateShadowMatrix left, so the first frame's map is not the one the
    // texture matrix describes: every reading is of a second frame.
    lightColour = glm::vec4(0, 0, 0, 1);
    drawPlayFrame(play, false, glowFaces);
    drawPlayFrame(play, false, glowFaces);
    glFinish();
    int darkShadowed = brightnessAt(shadowedSpot), darkLit = brightnessAt(litSpot);
    lightColour = on;
    drawPlayFrame(play, false, glowFaces);
    drawPlayFrame(play, false, glowFaces);
    glFinish();
    return {brightnessAt(shadowedSpot) - darkShadowed, brightnessAt(litSpot) - darkLit};
}

TEST_F(GlTest, MainLightShadowFallsOnTheFloorBehindTheCube) {
    SavedLights saved;
    ShadowScene play;
    // Light in front of and above the cube: its shadow runs from z -1 to
    // about z -7.5 on the floor.
    lightPosition = glm::vec3(0, 6, 12);
    play.lightTarget = glm::vec3(0, 0, -2);
    placeCamera(glm::vec3(0, 14, 10), glm::vec3(0, 0, -3));
    LightGain gain = gainOf(play, lightColor, false, glm::vec3(0, 0, -3), glm::vec3(4, 0, -3));
    EXPECT_GT(gain.lit, 60);
    EXPECT_LE(gain.shadowed, 3) << "lit gain " << gain.lit;
    // The cube's own top and front face the light and are lit, not acne.
    LightGain faces = gainOf(play, lightColor, false, glm::vec3(0.3f, 2, 0.3f), glm::vec3(0.3f, 1, 1));
    EXPECT_GT(faces.shadowed, 60);
    EXPECT_GT(faces.lit, 60);
}

TEST_F(GlTest, GlowLightShadowFallsOnTheFloorBehindTheCube) {
    SavedLights saved;
    ShadowScene play;
    lightColor = glm::vec4(0, 0, 0, 1);  // the glow light alone
    lightPosition = glm::vec3(0, 60, 0.5f);
    glowLightPosition = glm::vec3(0, 3, 4);
    glowLightColor = glm::vec4(1, 1, 0, 1);
    glowAmbientColor = glm::vec4(0, 0, 0, 1);
    placeCamera(glm::vec3(0, 14, 10), glm::vec3(0, 0, -3));
    // The cube's shadow runs from z -1 to z -11 on the floor. The spot is
    // well inside it and, seen from the camera, well clear of the cube's
    // top back edge (the floor at z -3 lies only a few pixels behind that
    // edge, where the cube's own lit top decides the pixel).
    LightGain gain = gainOf(play, glowLightColor, true, glm::vec3(0, 0, -5), glm::vec3(5, 0, -5));
    EXPECT_GT(gain.lit, 40);
    EXPECT_LE(gain.shadowed, 3) << "lit gain " << gain.lit;
}

// ---- Lean copies of the lit program ---------------------------------------

TEST_F(GlTest, EveryLeanLitProgramIsBuiltAndLinkedApartFromTheFullOne) {
    // Built silently: the start-up output (checked line by line above) has
    // no lines of theirs.
    EXPECT_EQ(litProgramFor(0), simpleProgram);
    std::vector<unsigned> seen = {simpleProgram};
    for (int leftOut :
         {int(LitWithoutGlowLight), int(LitWithoutNormalMap), LitWithoutGlowLight | LitWithoutNormalMap}) {
        SCOPED_TRACE(leftOut);
        unsigned program = litProgramFor(leftOut);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
        EXPECT_EQ(glGetFragDataLocation(program, "fragColor"), 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), program), 0);
        seen.push_back(program);
    }
}

// The lean programs must draw what the full one draws. Reference: a floor
// lit from above with the glow light black and a flat normal map, which
// the renderer draws with the leanest copy. Each case changes the light or
// the map just enough to make the renderer pick a fuller program.
TEST_F(GlTest, LeanLitProgramsDrawWhatTheFullProgramDraws) {
    struct Case {
        const char* what;
        glm::vec4 glowColour;
        std::vector<unsigned char> normalTexel;
        bool sameAsReference;
    };
    const Case cases[] = {
        {"glow light on, but too faint to show", {1e-30f, 0, 0, 1}, {128, 128, 255}, true},
        {"normal map not flat, but bending by less than a degree", {0, 0, 0, 1}, {130, 128, 255}, true},  // 0.9 deg
        {"both at once", {1e-30f, 0, 0, 1}, {130, 128, 255}, true},
        {"a normal map that tips the floor away from the light", {0, 0, 0, 1}, {255, 128, 128}, false},
    };
    SavedLights saved;
    ShadowScene play;
    play.level.colorTexture = makeTexture(1, 1, {200, 200, 200});
    lightPosition = glm::vec3(0.5f, 40, 0.5f);
    play.lightTarget = glm::vec3(0, 0, 0);
    glowAmbientColor = glm::vec4(0, 0, 0, 1);
    placeCamera(glm::vec3(0, 14, 10), glm::vec3(0, 0, -3));
    const glm::vec3 spots[] = {{6, 0, -4}, {-5, 0, -8}, {3, 0, 4}};

    auto brightnessOfSpots = [&](glm::vec4 glowColour, const std::vector<unsigned char>& normalTexel) {
        glowLightColor = glowColour;
        play.level.normalTexture = makeTexture(1, 1, normalTexel);
        play.level.normalMapFlat = normalMapTexelsAreFlat(normalTexel.data(), 1);  // as the loader finds it
        drawPlayFrame(play, false, false);  // the second frame's shadow map matches its matrix
        drawPlayFrame(play, false, false);
        glFinish();
        std::vector<int> brightness;
        for (glm::vec3 spot : spots) brightness.push_back(brightnessAt(spot));
        return brightness;
    };
    std::vector<int> reference = brightnessOfSpots(glm::vec4(0, 0, 0, 1), {128, 128, 255});
    for (int value : reference) EXPECT_GT(value, 150) << "the reference floor must be lit";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> brightness = brightnessOfSpots(c.glowColour, c.normalTexel);
        for (size_t i = 0; i < reference.size(); ++i) {
            if (c.sameAsReference)
                EXPECT_NEAR(brightness[i], reference[i], 12) << "spot " << i;  // 4 steps a channel
            else
                EXPECT_LT(brightness[i], reference[i] - 60) << "spot " << i;
        }
    }
}

TEST_F(GlTest, APictureThroughTheScreenQuadStandsUpright) {
    Sphere quad;
    makeScreenQuad(quad);
    // Rows from texture row 0 (bottom) upwards: red green / blue white.
    GLuint picture = makeTexture(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    drawPictureQuad(quad, picture);
    struct Probe {
        int x, y;
        unsigned char r, g, b;
    };
    const Probe probes[] = {{256, 192, 255, 0, 0},     {768, 192, 0, 255, 0}, {256, 576, 0, 0, 255},
                            {768, 576, 255, 255, 255}, {2, 2, 255, 0, 0},     {1021, 765, 255, 255, 255}};
    for (const Probe& probe : probes) {
        unsigned char rgba[4] = {};
        glReadPixels(probe.x, probe.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_EQ(rgba[0], probe.r) << probe.x << "," << probe.y;
        EXPECT_EQ(rgba[1], probe.g) << probe.x << "," << probe.y;
        EXPECT_EQ(rgba[2], probe.b) << probe.x << "," << probe.y;
    }
    // The tint applies: half grey halves every channel.
    drawPictureQuad(quad, picture, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_NEAR(redAt(768, 576), 128, 2);
}

}  // namespace
