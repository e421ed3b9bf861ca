#include "platform/render/Renderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/GlApi.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShaderConstants.h"
#include "platform/render/Shaders.h"
#include "platform/ui/Sprites.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

// [SECTION] types   [SECTION] GL helpers   [SECTION] set-up   [SECTION] scene gathering
// [SECTION] shadow pass   [SECTION] camera passes   [SECTION] lines   [SECTION] UI
// [SECTION] frame and screenshots

namespace pw {

// [SECTION] types --------------------------------------------------------------------------------

namespace {

constexpr int kShapeCount = int(PrimitiveShape::Count);
/// Meshes a shape has: its detail levels, then its outline for the shadow map.
constexpr int kMeshesPerShape = kMeshDetailLevels + 1;
constexpr int kOutlineSlot = kMeshDetailLevels;
/// Meshes by shape and detail: shape * kMeshesPerShape + level (level 0 for shapes without curves).
constexpr int kMeshCount = kShapeCount * kMeshesPerShape;
/// Detail by drawn size: a bounding radius below the first figure (pixels on screen, texels in the
/// shadow map) takes the micro mesh, below the second the tiny one, below the third the coarse
/// one, below the fourth the medium one. Each level's facets stray from the true curve by
/// r (1 - cos(pi / segments)); with the bounding sphere about 1.7 times a curve's radius, the
/// coarsest level under a pixel and a half of that error is picked (a tiny capsule's ends stray
/// by two).
constexpr float kMicroBelow = 10, kTinyBelow = 16, kCoarseBelow = 32, kMediumBelow = 72;

int detailFor(float boundingRadius) {
    return boundingRadius < kMicroBelow    ? 4
           : boundingRadius < kTinyBelow   ? 3
           : boundingRadius < kCoarseBelow ? 2
           : boundingRadius < kMediumBelow ? 1
                                           : 0;
}

std::array<bool, kShapeCount> shapesWithLevels() {
    std::array<bool, kShapeCount> out{};
    for (int s = 0; s < kShapeCount; ++s) out[std::size_t(s)] = primitiveHasDetailLevels(PrimitiveShape(s));
    return out;
}
const std::array<bool, kShapeCount> kHasLevels = shapesWithLevels();

int meshIndex(int shape, int detail) { return shape * kMeshesPerShape + (kHasLevels[std::size_t(shape)] ? detail : 0); }
int outlineIndex(int shape) { return shape * kMeshesPerShape + kOutlineSlot; }
int shapeOfMesh(int mesh) { return mesh / kMeshesPerShape; }
/// Planes and quads are seen from both sides; every other shape is closed.
bool twoSided(int shape) { return shape == int(PrimitiveShape::Plane) || shape == int(PrimitiveShape::Quad); }

/// One primitive as the vertex shaders read it (see kInstanceFetch).
struct GpuInstance {
    float rows[12]; ///< the model matrix's top three rows
    float color[4]; ///< rgb; alpha + 2 unlit + 4 receives shadows
};
using shaders::kInstancesPerRow;
using shaders::kTexelsPerInstance;
static_assert(sizeof(GpuInstance) == std::size_t(kTexelsPerInstance) * 16, "one RGBA float texel is 16 bytes");
/// A mesh's vertex buffer repeats the shape up to this many vertices, so that one GL instance
/// draws several primitives: the software rasteriser's fixed cost is per GL instance.
constexpr int kBatchVertices = 256;

/// A vertex as the vertex shaders read it: 24 bytes in three attributes (the software rasteriser
/// fetches and converts every attribute of every vertex on the drawing thread).
struct BatchVertex {
    Vec3 position;
    float copy;               ///< which copy of the shape in the batch
    std::int8_t normal[4];    ///< x, y, z in -127..127; zero on flat faces (the fragment shader finds theirs)
    std::uint8_t tint[4];     ///< see MeshVertex::tint
};
static_assert(sizeof(BatchVertex) == 24);

BatchVertex batchVertex(const MeshVertex& v, int copy) {
    BatchVertex b{v.position, float(copy), {}, {}};
    for (int i = 0; i < 3; ++i) b.normal[i] = v.flat ? std::int8_t(0) : std::int8_t(std::lround(std::clamp(v.normal[i], -1.0f, 1.0f) * 127));
    for (int i = 0; i < 4; ++i) b.tint[i] = std::uint8_t(std::lround(std::clamp(v.tint[i], 0.0f, 1.0f) * 255));
    return b;
}

/// A primitive found in the scene this frame.
struct Item {
    Mat4 model;
    Color color;
    int shape;
    int layer;
    Vec3 centre;  ///< bounding sphere, world
    float radius;
    bool unlit, castShadows, receiveShadows;
};

struct LineItem {
    std::vector<Vec3> points;
    float startWidth, endWidth;
    Color startColor, endColor;
    int layer;
};

struct PointLightItem {
    Vec3 position;
    float range;
    Vec3 color;
};

struct ShapeMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0; ///< of one copy of the shape
    int batch = 1;          ///< copies in the buffers
    Vec3 boundsCentre{0};
    float boundsRadius = 0;
};

/// A run of instances of one mesh in the frame's instance buffer.
struct DrawRange {
    int mesh; ///< meshIndex(shape, detail)
    std::size_t first;
    std::size_t count;
    bool operator==(const DrawRange&) const = default;
};

bool sameInstances(const std::vector<GpuInstance>& a, const GpuInstance* b, std::size_t count) {
    return a.size() == count && (count == 0 || std::memcmp(a.data(), b, count * sizeof(GpuInstance)) == 0);
}

struct LineVertex {
    float x, y, z;
    float r, g, b, a;
};

struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float lx, ly, pad0, pad1;
    float halfW, halfH, radius, mode; ///< mode: 0 colour, 1 image, 2 text
    float radial, amount, clockwise, pad2;
};

struct UiBatch {
    GLuint texture;
    std::size_t firstIndex;
    std::size_t count;
};

struct Sprite {
    GLuint texture = 0;
    int width = 0, height = 0;
};

struct Program {
    GLuint id = 0;
    std::map<std::string, GLint, std::less<>> uniforms;
};

} // namespace

struct Renderer::Impl {
    gl::Api gl;
    RendererSettings settings;
    RenderStats stats;
    std::string description;

    Program mesh, depth, sky, line, ui;
    bool lineFailed = false; ///< the line program did not build (logged once); lines are not drawn
    /// Scenes already told that they light more point lights than the shaders take.
    std::set<std::string, std::less<>> scenesWarnedOfLights;
    std::array<ShapeMesh, kMeshCount> shapes;
    GLuint instanceTexture = 0;
    int instanceRows = 0; ///< rows of kInstancesPerRow the texture's storage holds
    GLuint emptyVao = 0;
    GLuint lineVao = 0, lineBuffer = 0;
    GLuint uiVao = 0, uiBuffer = 0, uiIndexBuffer = 0;

    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;
    /// The light box of this frame: the shadow map's depth (0..1) per world unit, and its texel
    /// in world units; the lookup's bias is in world units through them.
    float shadowDepthUnit = 0, shadowTexelWorld = 0;

    GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
    /// With multisampling the 3D passes draw here and are resolved into frameFbo before the UI.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    int samples = 1;
    int frameWidth = 0, frameHeight = 0;
    bool hasFrame = false;

    Font font;
    GLuint fontTexture = 0;
    GLuint whiteTexture = 0;
    std::map<std::string, Sprite, std::less<>> sprites;

    // Per-frame scratch, kept to avoid reallocating.
    std::vector<Item> items;
    std::vector<LineItem> lines;
    std::vector<PointLightItem> pointLights;
    std::vector<GpuInstance> gpuInstances;
    /// Items with the mesh each is drawn with (meshIndex).
    using MeshList = std::vector<std::pair<const Item*, int>>;
    MeshList listA, listB;
    struct CameraRanges {
        std::vector<DrawRange> opaque, transparent;
    };
    std::vector<CameraRanges> cameraRanges;
    std::vector<DrawRange> shadowRanges;
    /// What the shadow map holds: drawn again only when the light's box or a caster changes
    /// (a still camera over a still scene draws it once).
    struct ShadowContent {
        bool valid = false;
        Mat4 lightViewProj{0};
        std::vector<DrawRange> ranges;
        std::vector<GpuInstance> instances;
    } shadowContent;
    std::size_t shadowInstanceEnd = 0; ///< the shadow map's casters are gpuInstances[0, this)
    /// The instances the texture holds, to skip an upload that would change nothing.
    std::vector<GpuInstance> sentInstances;
    std::vector<LineVertex> lineVertices;
    std::vector<UiVertex> uiVertices;
    std::vector<std::uint32_t> uiIndices;
    std::vector<UiBatch> uiBatches;
    std::vector<Font::Quad> glyphQuads;

    ~Impl();
    bool setUp();
    bool buildProgram(Program& p, const std::string& vertex, const char* fragment, const char* name);
    GLint uniform(Program& p, const char* name);
    /// Storage, filtering and edge clamping of a 2D texture (left bound).
    void defineTexture(GLuint tex, GLint internal, GLenum format, int w, int h, const void* data, GLint filter,
                       GLenum type = GL_UNSIGNED_BYTE);
    void createShapes();
    bool ensureFrame(int width, int height);
    bool ensureMultisample(int width, int height);
    [[nodiscard]] GLuint sceneFbo() const { return samples > 1 && msFbo ? msFbo : frameFbo; }
    void gather(const World& world);
    void render(const World& world, const UiDrawList* ui, int width, int height);
    void cullCamera(const Camera& camera, CameraRanges& out);
    void drawCamera(const Camera& camera, const CameraRanges& ranges, const RenderSettings& rs, const Light* sun,
                    const Mat4& lightViewProj, bool shadowOn);
    /// The light's view-projection, with the casters that can throw a shadow into the reference
    /// camera's view put in shadowRanges.
    Mat4 cullShadowCasters(const Camera& reference, const RenderSettings& rs, const Light& sun);
    void shadowPass(const Mat4& lightViewProj);
    void sendInstances();
    void drawLines(const Camera& camera, const Mat4& viewProj);
    void drawUi(const UiDrawList& list, int width, int height);
    const Sprite* sprite(const std::string& name);
    void uploadInstances(const MeshList& list, std::vector<DrawRange>& ranges);
    /// Draws a range's primitives with the bound program (which reads instances).
    void drawInstances(Program& program, const DrawRange& r);
};

// [SECTION] GL helpers ---------------------------------------------------------------------------

namespace {

bool compile(gl::Api& gl, GLuint shader, const std::string& source, const char* name, const char* stage) {
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    logError("render: {} {} shader does not compile: {}", name, stage, log);
    return false;
}

void setMat4(gl::Api& gl, GLint location, const Mat4& m) { gl.UniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m)); }
void setColor3(gl::Api& gl, GLint location, Color c, float k = 1) { gl.Uniform3f(location, c.r * k, c.g * k, c.b * k); }

/// The six planes of a view-projection (depth -1..1), normals inward.
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    std::array<Vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (auto& plane : p) plane /= glm::length(Vec3(plane));
    return p;
}

bool sphereVisible(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
    for (const auto& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

} // namespace

void Renderer::Impl::defineTexture(GLuint tex, GLint internal, GLenum format, int w, int h, const void* data, GLint filter,
                                   GLenum type) {
    gl.BindTexture(GL_TEXTURE_2D, tex);
    gl.TexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, data);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLint Renderer::Impl::uniform(Program& p, const char* name) {
    auto it = p.uniforms.find(name);
    if (it != p.uniforms.end()) return it->second;
    GLint loc = gl.GetUniformLocation(p.id, name);
    p.uniforms.emplace(name, loc);
    return loc;
}

bool Renderer::Impl::buildProgram(Program& p, const std::string& vertex, const char* fragment, const char* name) {
    std::string header = gl.es ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
                               : "#version 330 core\n";
    header += shaders::defines();
    GLuint vs = gl.CreateShader(GL_VERTEX_SHADER), fs = gl.CreateShader(GL_FRAGMENT_SHADER);
    bool ok = compile(gl, vs, header + vertex, name, "vertex") && compile(gl, fs, header + fragment, name, "fragment");
    if (ok) {
        p.id = gl.CreateProgram();
        gl.AttachShader(p.id, vs);
        gl.AttachShader(p.id, fs);
        gl.LinkProgram(p.id);
        GLint linked = 0;
        gl.GetProgramiv(p.id, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            gl.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
            logError("render: {} shaders do not link: {}", name, log);
            ok = false;
        }
    }
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    return ok;
}

// [SECTION] set-up -------------------------------------------------------------------------------

Renderer::Impl::~Impl() {
    if (!gl.DeleteBuffers) return; // never set up
    for (auto& s : shapes) {
        if (!s.vao) continue;
        gl.DeleteVertexArrays(1, &s.vao);
        gl.DeleteBuffers(1, &s.vbo);
        gl.DeleteBuffers(1, &s.ibo);
    }
    GLuint buffers[] = {lineBuffer, uiBuffer, uiIndexBuffer};
    gl.DeleteBuffers(3, buffers);
    GLuint vaos[] = {emptyVao, lineVao, uiVao};
    gl.DeleteVertexArrays(3, vaos);
    for (auto& [name, s] : sprites) gl.DeleteTextures(1, &s.texture);
    GLuint textures[] = {shadowTexture, fontTexture, whiteTexture, instanceTexture};
    gl.DeleteTextures(4, textures);
    gl.DeleteFramebuffers(1, &shadowFbo);
    gl.DeleteFramebuffers(1, &frameFbo);
    gl.DeleteTextures(1, &frameColor);
    gl.DeleteRenderbuffers(1, &frameDepth);
    gl.DeleteFramebuffers(1, &msFbo);
    GLuint msBuffers[] = {msColor, msDepth};
    gl.DeleteRenderbuffers(2, msBuffers);
    for (Program* p : {&mesh, &depth, &sky, &line, &ui})
        if (p->id) gl.DeleteProgram(p->id);
}

void Renderer::Impl::createShapes() {
    for (int s = 0; s < kMeshCount; ++s) {
        int shape = shapeOfMesh(s), slot = s % kMeshesPerShape;
        if (slot != kOutlineSlot && meshIndex(shape, slot) != s) continue; // the same mesh as level 0
        MeshData data = slot == kOutlineSlot ? buildPrimitiveOutline(PrimitiveShape(shape)) : buildPrimitiveMesh(PrimitiveShape(shape), slot);
        ShapeMesh& m = shapes[std::size_t(s)];
        m.indexCount = GLsizei(data.indices.size());
        m.boundsCentre = (data.boundsMin + data.boundsMax) * 0.5f;
        m.boundsRadius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
        m.batch = std::max(1, kBatchVertices / std::max<int>(1, int(data.vertices.size())));
        std::vector<BatchVertex> vertices;
        std::vector<std::uint32_t> indices;
        vertices.reserve(data.vertices.size() * std::size_t(m.batch));
        indices.reserve(data.indices.size() * std::size_t(m.batch));
        for (int copy = 0; copy < m.batch; ++copy) {
            auto base = std::uint32_t(vertices.size());
            for (const MeshVertex& v : data.vertices) vertices.push_back(batchVertex(v, copy));
            for (std::uint32_t i : data.indices) indices.push_back(base + i);
        }
        gl.GenVertexArrays(1, &m.vao);
        gl.BindVertexArray(m.vao);
        gl.GenBuffers(1, &m.vbo);
        gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BatchVertex)), vertices.data(), GL_STATIC_DRAW);
        gl.GenBuffers(1, &m.ibo);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);
        auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), at(offsetof(BatchVertex, position)));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, sizeof(BatchVertex), at(offsetof(BatchVertex, normal)));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), at(offsetof(BatchVertex, tint)));
    }
    gl.BindVertexArray(0);
    gl.GenTextures(1, &instanceTexture);
    gl.BindTexture(GL_TEXTURE_2D, instanceTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::Impl::drawInstances(Program& p, const DrawRange& r) {
    const ShapeMesh& m = shapes[std::size_t(r.mesh)];
    gl.Uniform1i(uniform(p, "uFirstInstance"), GLint(r.first));
    gl.Uniform1i(uniform(p, "uBatch"), m.batch);
    gl.BindVertexArray(m.vao);
    auto glInstances = GLsizei((r.count + std::size_t(m.batch) - 1) / std::size_t(m.batch));
    gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount * m.batch, GL_UNSIGNED_INT, nullptr, glInstances);
    ++stats.drawCalls;
    stats.triangles += int(r.count) * m.indexCount / 3;
}

bool Renderer::Impl::setUp() {
    description = std::string(reinterpret_cast<const char*>(gl.GetString(GL_VERSION))) + " | " +
                  reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    const std::string fetch = shaders::kInstanceFetch;
    if (!buildProgram(mesh, fetch + shaders::kMeshVertex, shaders::kMeshFragment, "mesh") ||
        !buildProgram(depth, fetch + shaders::kDepthVertex, shaders::kDepthFragment, "shadow") ||
        !buildProgram(sky, shaders::kSkyVertex, shaders::kSkyFragment, "sky") ||
        !buildProgram(ui, shaders::kUiVertex, shaders::kUiFragment, "ui"))
        return false;
    createShapes();
    gl.GenVertexArrays(1, &emptyVao);

    gl.GenVertexArrays(1, &lineVao);
    gl.BindVertexArray(lineVao);
    gl.GenBuffers(1, &lineBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(12));

    gl.GenVertexArrays(1, &uiVao);
    gl.BindVertexArray(uiVao);
    gl.GenBuffers(1, &uiBuffer);
    gl.GenBuffers(1, &uiIndexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer);
    for (GLuint a = 0; a < 5; ++a) {
        gl.EnableVertexAttribArray(a);
        gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(std::size_t(a) * 16));
    }
    gl.BindVertexArray(0);

    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    auto makeTexture = [&](GLuint& tex, GLint internal, GLenum format, int w, int h, const void* data, GLint filter) {
        gl.GenTextures(1, &tex);
        defineTexture(tex, internal, format, w, h, data, filter);
    };
    const std::uint8_t white[4] = {255, 255, 255, 255};
    makeTexture(whiteTexture, GL_RGBA8, GL_RGBA, 1, 1, white, GL_NEAREST);
    if (font.load(settings.fontPath))
        makeTexture(fontTexture, GL_R8, GL_RED, font.atlasWidth(), font.atlasHeight(), font.atlas().data(), GL_LINEAR);
    else
        makeTexture(fontTexture, GL_R8, GL_RED, 1, 1, white, GL_NEAREST); // labels stay blank

    shadowSize = std::clamp(settings.shadowMapSize, 0, 4096);
    const bool software = description.find("llvmpipe") != std::string::npos || description.find("softpipe") != std::string::npos ||
                          description.find("SwiftShader") != std::string::npos;
    if (settings.samples > 1 && software && !settings.multisampleInSoftware) {
        logDebug("render: multisampling stays off on the software driver (its frame budget)");
    } else if (settings.samples > 1) {
        GLint most = 1;
        gl.GetIntegerv(GL_MAX_SAMPLES, &most);
        samples = std::clamp(settings.samples, 1, std::max(1, int(most)));
        if (samples < settings.samples) logInfo("render: {} samples asked, the driver offers {}", settings.samples, samples);
    }
    if (shadowSize > 0) {
        gl.GenTextures(1, &shadowTexture);
        defineTexture(shadowTexture, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, shadowSize, shadowSize, nullptr, GL_LINEAR, GL_UNSIGNED_INT);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl.GenFramebuffers(1, &shadowFbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        GLenum none = GL_NONE;
        gl.DrawBuffers(1, &none);
        gl.ReadBuffer(GL_NONE);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logWarning("render: the shadow map framebuffer is incomplete; shadows are off");
            shadowSize = 0;
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    gl.UseProgram(mesh.id);
    gl.Uniform1i(uniform(mesh, "uShadowMap"), shaders::kShadowUnit);
    gl.Uniform1i(uniform(mesh, "uInstances"), shaders::kInstanceUnit);
    gl.UseProgram(depth.id);
    gl.Uniform1i(uniform(depth, "uInstances"), shaders::kInstanceUnit);
    gl.UseProgram(ui.id);
    gl.Uniform1i(uniform(ui, "uFont"), shaders::kFontUnit);
    gl.Uniform1i(uniform(ui, "uImage"), shaders::kImageUnit);
    gl.UseProgram(0);
    GLenum error = gl.GetError();
    if (error != GL_NO_ERROR) {
        logError("render: GL error 0x{:04X} while setting up", error);
        return false;
    }
    return true;
}

bool Renderer::Impl::ensureFrame(int width, int height) {
    if (frameFbo && width == frameWidth && height == frameHeight) return true;
    if (!frameFbo) {
        gl.GenFramebuffers(1, &frameFbo);
        gl.GenTextures(1, &frameColor);
        gl.GenRenderbuffers(1, &frameDepth);
    }
    // A texture, so that presenting the frame is one quad through the interface's program.
    defineTexture(frameColor, GL_RGBA8, GL_RGBA, width, height, nullptr, GL_LINEAR);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.BindRenderbuffer(GL_RENDERBUFFER, frameDepth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        logError("render: the {}x{} frame buffer is incomplete", width, height);
        return false;
    }
    if (samples > 1 && !ensureMultisample(width, height)) {
        logWarning("render: the {}-sample frame buffer is incomplete; multisampling is off", samples);
        samples = 1;
    }
    frameWidth = width;
    frameHeight = height;
    hasFrame = false;
    return true;
}

bool Renderer::Impl::ensureMultisample(int width, int height) {
    if (!msFbo) {
        gl.GenFramebuffers(1, &msFbo);
        gl.GenRenderbuffers(1, &msColor);
        gl.GenRenderbuffers(1, &msDepth);
    }
    gl.BindRenderbuffer(GL_RENDERBUFFER, msColor);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, msDepth);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, msFbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    return complete;
}

// [SECTION] scene gathering ----------------------------------------------------------------------

void Renderer::Impl::gather(const World& world) {
    items.clear();
    lines.clear();
    pointLights.clear();
    // Depth first with the parent's matrix at hand: one matrix product per object.
    struct Walker {
        Impl& self;
        const GameObject* firstDropped; ///< the first point light past the shaders' limit
        int dropped;                    ///< point lights past the limit
        void visit(const GameObject& object, const Mat4& parent) {
            if (!object.activeSelf()) return;
            const Transform& t = object.transform();
            Mat4 model = parent * t.localMatrix();
            for (const auto& c : object.components()) {
                if (!c->enabled()) continue;
                if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
                    int shape = std::clamp(int(mr->shape), 0, kShapeCount - 1);
                    const ShapeMesh& sm = self.shapes[std::size_t(meshIndex(shape, 0))];
                    float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
                    self.items.push_back({model, mr->color, shape, object.layer(), Vec3(model * Vec4(sm.boundsCentre, 1)),
                                          sm.boundsRadius * scale, mr->unlit, mr->castShadows, mr->receiveShadows});
                } else if (auto* lr = dynamic_cast<const LineRenderer*>(c.get())) {
                    if (lr->positionCount() >= 2)
                        self.lines.push_back({lr->worldPositions(), lr->startWidth, lr->endWidth, lr->startColor, lr->endColor, object.layer()});
                } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
                    if (light->lightType != LightType::Point) continue;
                    if (self.pointLights.size() < std::size_t(shaders::kMaxPointLights))
                        self.pointLights.push_back({Vec3(model[3]), light->range,
                                                    Vec3(light->color.r, light->color.g, light->color.b) * light->intensity});
                    else if (dropped++ == 0)
                        firstDropped = &object;
                }
            }
            for (const Transform* child : t.children()) visit(child->gameObject(), model);
        }
    } walker{*this, nullptr, 0};
    for (const GameObject* root : world.roots()) walker.visit(*root, Mat4(1));
    // Said once per scene: a scene that keeps too many lamps lit would say it every frame.
    if (walker.dropped > 0 && scenesWarnedOfLights.insert(world.activeScene().name).second)
        logWarning("render: scene '{}' lights {} point lights and the shaders take the first {}: '{}' and any after "
                   "it are not drawn",
                   world.activeScene().name, shaders::kMaxPointLights + walker.dropped, shaders::kMaxPointLights,
                   walker.firstDropped->path());
}

void Renderer::Impl::uploadInstances(const MeshList& list, std::vector<DrawRange>& ranges) {
    // Appends the items grouped by mesh; `ranges` index into gpuInstances.
    // Each run is padded to whole batches of its mesh with empty instances (a zero matrix that
    // folds every vertex onto the origin: the triangles have no area and are dropped).
    std::array<std::size_t, kMeshCount> counts{};
    for (const auto& [it, mesh] : list) ++counts[std::size_t(mesh)];
    std::array<std::size_t, kMeshCount> start{};
    std::size_t offset = gpuInstances.size();
    for (int s = 0; s < kMeshCount; ++s) {
        std::size_t n = counts[std::size_t(s)];
        start[std::size_t(s)] = offset;
        if (!n) continue;
        ranges.push_back({s, offset, n});
        auto batch = std::size_t(shapes[std::size_t(s)].batch);
        offset += (n + batch - 1) / batch * batch;
    }
    gpuInstances.resize(offset, GpuInstance{});
    for (const auto& [it, mesh] : list) {
        GpuInstance& g = gpuInstances[start[std::size_t(mesh)]++];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) g.rows[r * 4 + c] = it->model[c][r];
        g.color[0] = it->color.r;
        g.color[1] = it->color.g;
        g.color[2] = it->color.b;
        g.color[3] = std::clamp(it->color.a, 0.0f, 1.0f) + (it->unlit ? 2.0f : 0.0f) + (it->receiveShadows ? 4.0f : 0.0f);
    }
}

// [SECTION] shadow pass --------------------------------------------------------------------------

Mat4 Renderer::Impl::cullShadowCasters(const Camera& reference, const RenderSettings& rs, const Light& sun) {
    // Fit an orthographic light box round the part of the reference camera's view that shadows reach.
    const Transform& ct = reference.transform();
    Vec3 eye = ct.position(), fwd = ct.forward(), right = ct.right(), up = ct.up();
    float reach = std::clamp(rs.shadowDistance, 1.0f, std::max(reference.farClipPlane, 1.0f));
    float halfH = reference.orthographic ? reference.orthographicSize : std::tan(glm::radians(reference.fieldOfView) * 0.5f) * reach;
    float halfW = halfH * reference.aspect();
    Vec3 centre = eye + fwd * (reach * 0.5f);
    float radius = std::max(glm::length(eye + fwd * reach + right * halfW + up * halfH - centre), glm::length(eye - centre));
    radius = std::ceil(radius);

    Vec3 dir = sun.direction();
    Vec3 lightUp = std::abs(dir.y) > 0.99f ? kForward : kUp;
    float back = radius + 80; // casters up to 80 units beyond the box still throw shadows into it
    Mat4 view = glm::lookAtLH(centre - dir * back, centre, lightUp);
    // Snap the box to whole texels so shadows do not shimmer as the camera moves.
    float texel = 2 * radius / float(shadowSize);
    Vec4 origin = view * Vec4(0, 0, 0, 1);
    Vec2 snap = glm::floor(Vec2(origin) / texel) * texel - Vec2(origin);
    view = glm::translate(Mat4(1), Vec3(snap, 0)) * view;
    Mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, back + radius);
    shadowDepthUnit = 1.0f / (back + radius);
    shadowTexelWorld = texel;
    Mat4 lightViewProj = proj * view;

    // A caster matters when it is in the light box and its shadow, swept along the light as far as
    // the box is deep, can land in the reference camera's view up to the shadow distance.
    auto lightPlanes = frustumPlanes(lightViewProj);
    auto viewPlanes = frustumPlanes(reference.viewProjection());
    viewPlanes[5] = Vec4(-fwd, glm::dot(fwd, eye) + reach);
    float sweep = back + radius;
    std::array<float, 6> along{};
    for (std::size_t i = 0; i < 6; ++i) along[i] = glm::dot(Vec3(viewPlanes[i]), dir) * sweep;
    auto shadowCanReachView = [&](Vec3 c, float r) {
        for (std::size_t i = 0; i < 6; ++i) {
            float d = glm::dot(Vec3(viewPlanes[i]), c) + viewPlanes[i].w;
            if (std::max(d, d + along[i]) < -r) return false;
        }
        return true;
    };
    MeshList& casters = listA;
    casters.clear();
    for (const Item& it : items) {
        if (!it.castShadows || it.unlit || it.color.a <= 0.5f) continue;
        if (!sphereVisible(lightPlanes, it.centre, it.radius) || !shadowCanReachView(it.centre, it.radius)) continue;
        // Small casters need only their outline: the shadow is soft and seen at a slant.
        int detail = detailFor(it.radius / texel);
        casters.emplace_back(&it, detail >= 2 ? outlineIndex(it.shape) : meshIndex(it.shape, detail));
    }
    shadowRanges.clear();
    uploadInstances(casters, shadowRanges);
    shadowInstanceEnd = gpuInstances.size();
    stats.shadowCasters = int(casters.size());
    return lightViewProj;
}

void Renderer::Impl::shadowPass(const Mat4& lightViewProj) {
    ShadowContent& held = shadowContent;
    if (held.valid && held.lightViewProj == lightViewProj && held.ranges == shadowRanges &&
        sameInstances(held.instances, gpuInstances.data(), shadowInstanceEnd)) {
        stats.shadowReused = true;
        return;
    }
    held.valid = true;
    held.lightViewProj = lightViewProj;
    held.ranges = shadowRanges;
    held.instances.assign(gpuInstances.begin(), gpuInstances.begin() + std::ptrdiff_t(shadowInstanceEnd));
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    gl.Viewport(0, 0, shadowSize, shadowSize);
    gl.Disable(GL_SCISSOR_TEST);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    // Shapes write only their light-facing side: the nearest depth is the same and the far side's
    // triangles are dropped before they are set up. (Culling the light-facing side instead would
    // leave holes: the primitives leave out the faces that never show, such as a car's floor, so
    // their far side is not closed.) The polygon offset here and the slope-scaled bias of the
    // lookup keep lit faces from shadowing themselves. The light's view is left-handed like the
    // cameras', so front faces are clockwise.
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CW);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(1.5f, 2.0f);
    gl.UseProgram(depth.id);
    setMat4(gl, uniform(depth, "uLightViewProj"), lightViewProj);
    for (const DrawRange& r : shadowRanges) {
        bool both = twoSided(shapeOfMesh(r.mesh));
        if (both) gl.Disable(GL_CULL_FACE);
        drawInstances(depth, r);
        if (both) gl.Enable(GL_CULL_FACE);
    }
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo());
}

void Renderer::Impl::sendInstances() {
    // One upload a frame for the shadow map and every camera, in whole rows. The texture keeps its
    // storage and grows (by half again) only when a frame needs more.
    int rows = int((gpuInstances.size() + kInstancesPerRow - 1) / kInstancesPerRow);
    gpuInstances.resize(std::size_t(rows) * kInstancesPerRow);
    gl.ActiveTexture(GL_TEXTURE0 + shaders::kInstanceUnit);
    gl.BindTexture(GL_TEXTURE_2D, instanceTexture);
    if (rows > instanceRows) {
        instanceRows = std::max(rows + rows / 2, 4);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kInstancesPerRow * kTexelsPerInstance, instanceRows, 0, GL_RGBA, GL_FLOAT, nullptr);
        sentInstances.clear();
    }
    if (rows > 0 && !sameInstances(sentInstances, gpuInstances.data(), gpuInstances.size())) {
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kInstancesPerRow * kTexelsPerInstance, rows, GL_RGBA, GL_FLOAT, gpuInstances.data());
        sentInstances = gpuInstances;
    }
    gl.ActiveTexture(GL_TEXTURE0);
}

// [SECTION] camera passes ------------------------------------------------------------------------

void Renderer::Impl::cullCamera(const Camera& camera, CameraRanges& out) {
    auto planes = frustumPlanes(camera.viewProjection());
    Vec3 eye = camera.transform().position();
    // Pixels per unit of size at unit distance.
    float pixelScale = 0.5f * camera.pixelRect().w *
                       (camera.orthographic ? 1 / std::max(camera.orthographicSize, 1e-3f)
                                            : 1 / std::tan(glm::radians(glm::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f));
    MeshList &opaque = listA, &transparent = listB;
    opaque.clear();
    transparent.clear();
    for (const Item& it : items) {
        if (!camera.drawsLayer(it.layer) || !sphereVisible(planes, it.centre, it.radius)) continue;
        float distance = camera.orthographic ? 1 : std::max(glm::length(it.centre - eye), 1e-3f);
        int mesh = meshIndex(it.shape, detailFor(it.radius * pixelScale / distance));
        (it.color.a < 0.999f ? transparent : opaque).emplace_back(&it, mesh);
    }
    out.opaque.clear();
    out.transparent.clear();
    uploadInstances(opaque, out.opaque);
    uploadInstances(transparent, out.transparent);
    stats.instances += int(opaque.size() + transparent.size());
}

void Renderer::Impl::drawCamera(const Camera& camera, const CameraRanges& ranges, const RenderSettings& rs, const Light* sun,
                                const Mat4& lightViewProj, bool shadowOn) {
    Vec4 px = camera.pixelRect();
    GLint x = GLint(std::lround(px.x)), y = GLint(std::lround(px.y));
    GLsizei w = std::max<GLsizei>(1, GLsizei(std::lround(px.z))), h = std::max<GLsizei>(1, GLsizei(std::lround(px.w)));
    gl.Viewport(x, y, w, h);
    gl.Scissor(x, y, w, h);
    gl.Enable(GL_SCISSOR_TEST);
    gl.DepthMask(GL_TRUE);
    Mat4 viewProj = camera.viewProjection();

    switch (camera.clearFlags) {
    case CameraClear::SolidColor:
        gl.ClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Skybox:
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        gl.Disable(GL_DEPTH_TEST);
        gl.DepthMask(GL_FALSE);
        gl.UseProgram(sky.id);
        setMat4(gl, uniform(sky, "uInvViewProj"), glm::inverse(viewProj));
        setColor3(gl, uniform(sky, "uTop"), rs.skyTopColor);
        setColor3(gl, uniform(sky, "uHorizon"), rs.skyHorizonColor);
        setColor3(gl, uniform(sky, "uGround"), rs.groundColor);
        gl.BindVertexArray(emptyVao);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        ++stats.triangles;
        gl.DepthMask(GL_TRUE);
        break;
    case CameraClear::DepthOnly: gl.Clear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClear::Nothing: break;
    }

    Vec3 eye = camera.transform().position();
    Vec3 back = -camera.transform().forward();
    gl.UseProgram(mesh.id);
    setMat4(gl, uniform(mesh, "uViewProj"), viewProj);
    setMat4(gl, uniform(mesh, "uInvViewProj"), glm::inverse(viewProj));
    gl.Uniform4f(uniform(mesh, "uViewport"), float(x), float(y), 2.0f / float(w), 2.0f / float(h));
    gl.Uniform4f(uniform(mesh, "uBack"), back.x, back.y, back.z, camera.orthographic ? 1.0f : 0.0f);
    setMat4(gl, uniform(mesh, "uLightViewProj"), lightViewProj);
    Vec3 lightDir = sun ? sun->direction() : Vec3(0, -1, 0);
    gl.Uniform3f(uniform(mesh, "uLightDir"), lightDir.x, lightDir.y, lightDir.z);
    if (sun)
        setColor3(gl, uniform(mesh, "uLightColor"), sun->color, std::max(sun->intensity, 0.0f));
    else
        gl.Uniform3f(uniform(mesh, "uLightColor"), 0, 0, 0);
    setColor3(gl, uniform(mesh, "uAmbient"), rs.ambientColor);
    gl.Uniform1f(uniform(mesh, "uShadowStrength"), sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.0f);
    gl.Uniform1i(uniform(mesh, "uShadowOn"), shadowOn ? 1 : 0);
    gl.Uniform1f(uniform(mesh, "uShadowTexel"), shadowSize > 0 ? 1.0f / float(shadowSize) : 0.0f);
    gl.Uniform2f(uniform(mesh, "uShadowBias"), shadowDepthUnit, shadowTexelWorld);
    gl.Uniform3f(uniform(mesh, "uCameraPos"), eye.x, eye.y, eye.z);
    gl.Uniform3f(uniform(mesh, "uFog"), rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f);
    setColor3(gl, uniform(mesh, "uFogColor"), rs.fogColor);
    gl.Uniform1i(uniform(mesh, "uPointCount"), int(pointLights.size()));
    if (!pointLights.empty()) {
        std::array<Vec4, shaders::kMaxPointLights> pos{}, col{};
        for (std::size_t i = 0; i < pointLights.size(); ++i) {
            pos[i] = Vec4(pointLights[i].position, pointLights[i].range);
            col[i] = Vec4(pointLights[i].color, 1);
        }
        gl.Uniform4fv(uniform(mesh, "uPointPos[0]"), shaders::kMaxPointLights, glm::value_ptr(pos[0]));
        gl.Uniform4fv(uniform(mesh, "uPointColor[0]"), shaders::kMaxPointLights, glm::value_ptr(col[0]));
    }
    gl.ActiveTexture(GL_TEXTURE0 + shaders::kShadowUnit);
    gl.BindTexture(GL_TEXTURE_2D, shadowOn ? shadowTexture : 0);
    gl.ActiveTexture(GL_TEXTURE0);

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    // Meshes wind counter-clockwise about their outward normals in the usual right-handed sense;
    // the left-handed view flips that to clockwise on screen.
    gl.FrontFace(GL_CW);
    gl.Disable(GL_BLEND);
    auto drawRanges = [&](const std::vector<DrawRange>& ranges) {
        for (const DrawRange& r : ranges) {
            bool both = twoSided(shapeOfMesh(r.mesh));
            if (both) gl.Disable(GL_CULL_FACE);
            drawInstances(mesh, r);
            if (both) gl.Enable(GL_CULL_FACE);
        }
    };
    drawRanges(ranges.opaque);
    drawLines(camera, viewProj);
    if (!ranges.transparent.empty()) {
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.DepthMask(GL_FALSE);
        gl.UseProgram(mesh.id);
        drawRanges(ranges.transparent);
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_BLEND);
    }
    gl.Disable(GL_CULL_FACE);
}

// [SECTION] lines --------------------------------------------------------------------------------

void Renderer::Impl::drawLines(const Camera& camera, const Mat4& viewProj) {
    lineVertices.clear();
    Vec3 eye = camera.transform().position();
    for (const LineItem& l : lines) {
        if (!camera.drawsLayer(l.layer)) continue;
        std::size_t n = l.points.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            Vec3 a = l.points[i], b = l.points[i + 1];
            float ta = float(i) / float(n - 1), tb = float(i + 1) / float(n - 1);
            Vec3 along = b - a;
            Vec3 side = glm::cross(along, (a + b) * 0.5f - eye);
            if (glm::dot(side, side) < 1e-12f) continue; // seen end-on
            side = glm::normalize(side) * 0.5f;
            float wa = l.startWidth + (l.endWidth - l.startWidth) * ta, wb = l.startWidth + (l.endWidth - l.startWidth) * tb;
            auto colorAt = [&](float t) {
                return Color{l.startColor.r + (l.endColor.r - l.startColor.r) * t, l.startColor.g + (l.endColor.g - l.startColor.g) * t,
                             l.startColor.b + (l.endColor.b - l.startColor.b) * t, l.startColor.a + (l.endColor.a - l.startColor.a) * t};
            };
            Color ca = colorAt(ta), cb = colorAt(tb);
            Vec3 p[4] = {a - side * wa, a + side * wa, b + side * wb, b - side * wb};
            Color c[4] = {ca, ca, cb, cb};
            for (int k : {0, 1, 2, 0, 2, 3}) lineVertices.push_back({p[k].x, p[k].y, p[k].z, c[k].r, c[k].g, c[k].b, c[k].a});
        }
    }
    if (lineVertices.empty()) return;
    // Built at the first line drawn: most scenes have none, and startup compiles one program fewer.
    if (!line.id && !lineFailed) {
        lineFailed = !buildProgram(line, shaders::kLineVertex, shaders::kLineFragment, "line");
        if (lineFailed && line.id) gl.DeleteProgram(line.id), line.id = 0;
    }
    if (!line.id) return;
    gl.UseProgram(line.id);
    setMat4(gl, uniform(line, "uViewProj"), viewProj);
    gl.BindVertexArray(lineVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(lineVertices.size() * sizeof(LineVertex)), lineVertices.data(), GL_STREAM_DRAW);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(lineVertices.size()));
    gl.Disable(GL_BLEND);
    gl.Enable(GL_CULL_FACE);
    ++stats.drawCalls;
    stats.triangles += int(lineVertices.size() / 3);
}

// [SECTION] UI -----------------------------------------------------------------------------------

const Sprite* Renderer::Impl::sprite(const std::string& name) {
    auto it = sprites.find(name);
    if (it != sprites.end()) return it->second.texture ? &it->second : nullptr;
    Sprite s;
    std::string error;
    if (const SpriteImage* image = Sprites::load(name, &error)) {
        gl.GenTextures(1, &s.texture);
        defineTexture(s.texture, GL_RGBA8, GL_RGBA, image->width, image->height, image->rgba.data(), GL_LINEAR);
        s.width = image->width;
        s.height = image->height;
    } else {
        // Once per name: the image is drawn as its plain colour from then on.
        logError("render: sprite '{}': {}", name, error);
    }
    auto& stored = sprites[name] = s;
    return stored.texture ? &stored : nullptr;
}

void Renderer::Impl::drawUi(const UiDrawList& list, int width, int height) {
    uiVertices.clear();
    uiIndices.clear();
    uiBatches.clear();
    GLuint currentImage = whiteTexture;
    auto useImage = [&](GLuint texture) {
        if (uiBatches.back().texture == texture) return;
        if (uiBatches.back().count == 0)
            uiBatches.back().texture = texture;
        else
            uiBatches.push_back({texture, uiIndices.size(), 0});
    };
    // A quad from (x0, y0) to (x1, y1) in pixels; `centre` and `half` describe the whole widget
    // (rounded corners and radial fills are computed against it).
    auto quad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c, Vec2 centre, Vec2 half,
                    float radius, float mode, const UiDrawCommand* fill) {
        if (x1 <= x0 || y1 <= y0) return;
        auto first = std::uint32_t(uiVertices.size());
        float radial = fill && fill->fill == UiFill::Radial ? 1.0f : 0.0f;
        float amount = fill ? std::clamp(fill->fillAmount, 0.0f, 1.0f) : 1.0f;
        float clockwise = fill && fill->fillFromEnd ? 1.0f : 0.0f;
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k)
            uiVertices.push_back({xs[k], ys[k], us[k], vs[k], c.r, c.g, c.b, c.a, xs[k] - centre.x, ys[k] - centre.y, 0, 0, half.x, half.y,
                                  radius, mode, radial, amount, clockwise, 0});
        uiIndices.insert(uiIndices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        uiBatches.back().count += 6;
    };
    uiBatches.push_back({whiteTexture, 0, 0});
    for (const UiDrawCommand& cmd : list.commands) {
        const UiRect& r = cmd.rect;
        if (cmd.color.a <= 0) continue;
        Vec2 centre{r.x + r.width / 2, r.y + r.height / 2}, half{r.width / 2, r.height / 2};
        float radius = std::clamp(cmd.cornerRadius, 0.0f, std::min(half.x, half.y));
        if (cmd.kind == UiDrawCommand::Kind::Text) {
            glyphQuads.clear();
            font.layout(cmd.text, r, cmd.fontSize, cmd.align, cmd.wrap, glyphQuads);
            for (const auto& g : glyphQuads)
                quad(g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, cmd.color, centre, Vec2(0), 0, 2, nullptr);
            continue;
        }
        const Sprite* image = cmd.kind == UiDrawCommand::Kind::Image && !cmd.sprite.empty() ? sprite(cmd.sprite) : nullptr;
        GLuint texture = image ? image->texture : currentImage;
        useImage(texture);
        currentImage = texture;
        float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        float amount = std::clamp(cmd.fillAmount, 0.0f, 1.0f);
        // Fills cut a plain colour as they cut a sprite (a bar without a picture is a filled rect).
        if (cmd.fill == UiFill::Horizontal) {
            if (cmd.fillFromEnd) x0 = x1 - r.width * amount, u0 = 1 - amount;
            else x1 = x0 + r.width * amount, u1 = amount;
        } else if (cmd.fill == UiFill::Vertical) {
            if (cmd.fillFromEnd) y1 = y0 + r.height * amount, v1 = amount;
            else y0 = y1 - r.height * amount, v0 = 1 - amount;
        }
        bool radial = cmd.fill == UiFill::Radial;
        quad(x0, y0, x1, y1, u0, v0, u1, v1, cmd.color, centre, half, radius, image ? 1.0f : 0.0f, radial ? &cmd : nullptr);
    }
    if (uiIndices.empty()) return;
    gl.Viewport(0, 0, width, height);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.UseProgram(ui.id);
    gl.Uniform2f(uniform(ui, "uScreen"), float(width), float(height));
    gl.BindVertexArray(uiVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertices.size() * sizeof(UiVertex)), uiVertices.data(), GL_STREAM_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(uiIndices.size() * sizeof(std::uint32_t)), uiIndices.data(), GL_STREAM_DRAW);
    gl.ActiveTexture(GL_TEXTURE0 + shaders::kFontUnit);
    gl.BindTexture(GL_TEXTURE_2D, fontTexture);
    gl.ActiveTexture(GL_TEXTURE0 + shaders::kImageUnit);
    for (const UiBatch& b : uiBatches) {
        if (!b.count) continue;
        gl.BindTexture(GL_TEXTURE_2D, b.texture);
        gl.DrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT, reinterpret_cast<void*>(b.firstIndex * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        stats.triangles += int(b.count / 3);
    }
    gl.ActiveTexture(GL_TEXTURE0);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
}

// [SECTION] frame and screenshots ----------------------------------------------------------------

void Renderer::Impl::render(const World& world, const UiDrawList* uiList, int width, int height) {
    auto started = std::chrono::steady_clock::now();
    stats = {};
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!ensureFrame(width, height)) return;
    gl.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo());
    gl.Viewport(0, 0, width, height);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 1);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    gather(world);
    const RenderSettings& rs = RenderSettings::of(world);
    const Light* sun = Light::sun(world);
    auto cameras = Camera::allCameras(world);
    stats.cameras = int(cameras.size());

    // Cull and pick detail for the shadow map and every camera, send all their instances in one
    // upload, then draw.
    gpuInstances.clear();
    Mat4 lightViewProj(1);
    bool shadowOn = false;
    if (sun && sun->shadows && shadowSize > 0 && !cameras.empty()) {
        const Camera* reference = Camera::main(world);
        if (!reference) reference = cameras.front();
        lightViewProj = cullShadowCasters(*reference, rs, *sun);
        shadowOn = true;
    }
    if (cameraRanges.size() < cameras.size()) cameraRanges.resize(cameras.size());
    for (std::size_t i = 0; i < cameras.size(); ++i) cullCamera(*cameras[i], cameraRanges[i]);
    sendInstances();
    if (shadowOn) shadowPass(lightViewProj);
    else shadowContent.valid = false;
    gl.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo());
    for (std::size_t i = 0; i < cameras.size(); ++i) drawCamera(*cameras[i], cameraRanges[i], rs, sun, lightViewProj, shadowOn);
    if (sceneFbo() != frameFbo) {
        // Resolve the samples into the frame the UI draws over and screenshots read.
        gl.Disable(GL_SCISSOR_TEST);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
        gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.BindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    }
    if (uiList) {
        stats.uiCommands = int(uiList->commands.size());
        drawUi(*uiList, width, height);
    }
    gl.BindVertexArray(0);
    gl.UseProgram(0);
    hasFrame = true;
    stats.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(ProcLoader loader, bool gles, const RendererSettings& settings) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->gl.es = gles;
    const char* missing = nullptr;
    if (!gl::load(impl->gl, loader, &missing)) {
        logError("render: the GL context lacks {}", missing ? missing : "an entry point");
        impl->gl = {};
        return nullptr;
    }
    if (!impl->setUp()) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::render(const World& world, const UiDrawList* ui, int width, int height) { impl_->render(world, ui, width, height); }

void Renderer::blitToDefault(int windowWidth, int windowHeight) {
    auto& d = *impl_;
    auto& gl = d.gl;
    if (!d.hasFrame) return;
    // One textured quad through the interface's program, whose vertex and pixel stages the
    // software driver has already compiled for this frame's interface; a framebuffer blit would
    // make it build a pipeline of its own at the first frame (tens of milliseconds).
    const float w = float(windowWidth), h = float(windowHeight);
    const UiVertex corner[4] = {
        {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}, {w, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0},
        {w, h, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, h, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}};
    const std::uint32_t index[6] = {0, 1, 2, 0, 2, 3};
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, windowWidth, windowHeight);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_BLEND);
    gl.UseProgram(d.ui.id);
    gl.Uniform2f(d.uniform(d.ui, "uScreen"), w, h);
    gl.BindVertexArray(d.uiVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, d.uiBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(corner)), corner, GL_STREAM_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.uiIndexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(index)), index, GL_STREAM_DRAW);
    gl.ActiveTexture(GL_TEXTURE0 + shaders::kImageUnit);
    gl.BindTexture(GL_TEXTURE_2D, d.frameColor);
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    ++d.stats.drawCalls;
}

bool Renderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    auto& gl = impl_->gl;
    if (!impl_->hasFrame) return false;
    width = impl_->frameWidth;
    height = impl_->frameHeight;
    std::vector<std::uint8_t> raw(std::size_t(width) * std::size_t(height) * 4);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frameFbo);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images run top-down.
    rgba.resize(raw.size());
    std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + std::size_t(y) * row, raw.data() + std::size_t(height - 1 - y) * row, row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255; // the frame is opaque
    return true;
}

bool Renderer::writePng(const std::string& path) const {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) {
        logError("render: screenshot {}: nothing has been drawn yet", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        logError("render: screenshot {}: cannot write the file", path);
        return false;
    }
    return true;
}

const RenderStats& Renderer::stats() const { return impl_->stats; }
std::string Renderer::glDescription() const { return impl_->description; }

} // namespace pw
