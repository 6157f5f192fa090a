/*
 * Draws a FrameDesc and a UI draw list with OpenGL, into the context's own framebuffer or a
 * RenderTarget. Both render() overloads end in draw(), which runs the passes in a fixed order:
 * shadow map, scene, sky, then UI. sunView() computes the matrices that the shadow pass draws with
 * and the scene pass samples with, so the two agree. Meshes and textures are uploaded on first use
 * through caches that the passes share, and glyph pages are uploaded again when their version
 * changes. GL state carries over between passes, so each one sets what it relies on.
 */
#include "engine/render/Renderer.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace wf {

namespace {

// In a browser glGetError waits until the GPU process has run every queued command, which was
// three quarters of the game's time per frame: there the first frame and then every 120th is
// checked, so that an error still stops the game within about two seconds.
#ifdef __EMSCRIPTEN__
constexpr std::uint64_t kFrameErrorCheckInterval = 120;
#else
// With an interval of 1 the remainder is 0 for each frame, so each frame is checked.
constexpr std::uint64_t kFrameErrorCheckInterval = 1;
#endif

// Shared subset of GLSL 3.30 core and GLSL ES 3.00; ShaderProgram adds the version line.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform vec3 uScale;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vShadow;
out vec3 vScaled;
out vec3 vLocalNormal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vScaled = aPosition * uScale;
    vLocalNormal = aNormal;
    vUv = aUv;
    vec4 world = uWorld * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// Lambert diffuse under the sun with a shadow map, a rim along the outline, textures projected
// at their size in metres for stretched ground and walls, and distance fog into the horizon colour.
const char* const kSceneFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vShadow;
in vec3 vScaled;
in vec3 vLocalNormal;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uTiling;
uniform float uRim;
uniform float uUnlit;
uniform float uShadowStrength;
uniform vec2 uFog;
uniform vec3 uFogColor;
out vec4 outColor;

float sunlight(float facing) {
    if (uShadowStrength <= 0.0 || facing <= 0.0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Steeper faces need a larger bias against acne.
    p.z -= 0.0015 + 0.003 * (1.0 - facing);
    // One tap: the sampler filters four depth comparisons into a soft edge.
    float lit = texture(uShadowMap, p);
    return 1.0 - uShadowStrength * (1.0 - lit);
}

void main() {
    float len = length(vNormal);
    vec3 n = len > 0.0 ? vNormal / len : vec3(0.0);
    vec2 uv = vUv;
    if (uTiling > 0.0) {
        // Projected along the face's own main axis, in metres: the texture keeps its size on a
        // stretched box and stays on the object as it moves.
        vec3 a = abs(vLocalNormal);
        vec3 p = vScaled;
        vec2 planar = a.y >= a.x && a.y >= a.z ? p.xz : (a.x >= a.z ? vec2(p.z, -p.y) : vec2(p.x, -p.y));
        uv = planar / uTiling;
    }
    vec3 albedo = uColor.rgb * texture(uTexture, uv).rgb;
    vec3 color = albedo;
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    if (uUnlit < 0.5) {
        float diffuse = max(dot(n, uToLight), 0.0);
        color = albedo * (uAmbient + uLightColor * diffuse * sunlight(diffuse));
        if (uRim > 0.0 && dist > 0.0) {
            float edge = 1.0 - max(dot(n, toEye / dist), 0.0);
            color += (uAmbient + uLightColor) * 0.6 * uRim * pow(edge, 2.5);
        }
    }
    if (uFog.y > 0.0) color = mix(color, uFogColor, clamp((dist - uFog.x) * uFog.y, 0.0, 1.0));
    outColor = vec4(color, 1.0);
}
)";

// Depth from the sun, for the shadow map.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightViewProjection;
uniform mat4 uWorld;
void main() {
    gl_Position = uLightViewProjection * (uWorld * vec4(aPosition, 1.0));
}
)";

// Empty because the pass has no colour output; the rasteriser writes the depth by itself.
const char* const kShadowFragment = R"(
void main() {
}
)";

// One triangle over the screen at the far plane, drawn after the scene so that only the pixels
// nothing covers are shaded; each pixel's view ray picks its height in the sky.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(corner, -1.0, 1.0);
    vRay = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// The square root makes the colour change fastest near the horizon: a ray with an upward part of
// 0.25 is already halfway to the top colour. Rays below the horizon clamp to the horizon colour.
const char* const kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uHorizon;
uniform vec3 uTop;
out vec4 outColor;
void main() {
    float up = normalize(vRay).y;
    outColor = vec4(mix(uHorizon, uTop, sqrt(clamp(up, 0.0, 1.0))), 1.0);
}
)";

// Converts pixels with y down into clip space with y up. On an 800 by 600 screen the point (200,
// 150) becomes (-0.5, 0.5).
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Plain rectangles bind the white texture, images their own and text its glyph page, so one
// multiplication covers the three kinds.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = vColor * texture(uTexture, vUv);
}
)";

// A bound sampler overrides the texture's own wrap and filter settings, so one cached texture can
// repeat in the scene and clamp in the UI.
GlSampler makeSampler(GLint wrap, GLint minFilter) {
    GlSampler sampler = GlSampler::generate();
    gl::SamplerParameteri(sampler.id(), GL_TEXTURE_WRAP_S, wrap);
    gl::SamplerParameteri(sampler.id(), GL_TEXTURE_WRAP_T, wrap);
    gl::SamplerParameteri(sampler.id(), GL_TEXTURE_MIN_FILTER, minFilter);
    gl::SamplerParameteri(sampler.id(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return sampler;
}

// Trims the six decimals of std::to_string: 2.500000 becomes 2.5, and 180.000000 first becomes
// "180." and then loses the point.
std::string number(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Refuses values that would break the projection matrix, such as a near clip of 0 or a far clip
// equal to the near one. The comparisons are negated so that NaN fails them.
void checkCamera(const CameraView& c) {
    if (!(c.fieldOfView > 0 && c.fieldOfView < 180))
        throw std::invalid_argument("camera: field of view " + number(c.fieldOfView) +
                                    " is not between 0 and 180 degrees");
    if (!(c.nearClip > 0 && std::isfinite(c.nearClip)))
        throw std::invalid_argument("camera: near clip " + number(c.nearClip) + " must be above 0");
    if (!(c.farClip > c.nearClip && std::isfinite(c.farClip)))
        throw std::invalid_argument("camera: far clip " + number(c.farClip) +
                                    " must be beyond the near clip " + number(c.nearClip));
}

}  // namespace

// Eight floats without gaps, 32 bytes in all. The attribute offsets set in the constructor depend
// on this order: position at 0, texture coordinates at 8, colour at 16.
struct Renderer::UiVertex {
    float x, y, u, v, r, g, b, a;
};

// A run of consecutive vertices drawn with one texture and one sampler; first and count are in
// vertices, not quads.
struct Renderer::UiBatch {
    GLuint texture = 0;
    GLuint sampler = 0;
    GLint first = 0;
    GLsizei count = 0;
};

// The font is looked up in the initialiser list, so a failure there comes before any GL work. The
// body then checks the context's version before creating objects that need it.
Renderer::Renderer(GlContext& context, const RendererSettings& settings)
    : context_(context), font_(Font::find(settings.fontFile)) {
    context_.makeCurrent();
    // The loader is asked only once the context is current, as some platforms return function
    // addresses that belong to the current context.
    gl::loadFunctions(context_.procLoader());
    const auto* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    if (!version) throw std::runtime_error("renderer: no OpenGL context is current");
    glVersion_ = version;
    // Matches the text at the very start of the version string, which is how OpenGL ES contexts
    // announce themselves.
    api_ = glVersion_.rfind("OpenGL ES", 0) == 0 ? GlApi::Es : GlApi::Desktop;
    GLint major = 0, minor = 0;
    gl::GetIntegerv(GL_MAJOR_VERSION, &major);  // unknown before 3.0, where it stays 0
    gl::GetIntegerv(GL_MINOR_VERSION, &minor);
    // Empties the error queue, since a context too old for the version queries raises errors that
    // checkError() would later blame on the setup.
    while (gl::GetError() != GL_NO_ERROR) {
    }
    // The minor version counts only when the major is 3: 3.2 is refused, while 4.0 passes although
    // its minor is below 3.
    const bool recent = api_ == GlApi::Es ? major >= 3 : (major > 3 || (major == 3 && minor >= 3));
    if (!recent)
        throw std::runtime_error("renderer: needs OpenGL 3.3 core or OpenGL ES 3.0, but the context is " +
                                 glVersion_);

    sceneProgram_ = std::make_unique<ShaderProgram>("scene", api_, kSceneVertex, kSceneFragment);
    uiProgram_ = std::make_unique<ShaderProgram>("ui", api_, kUiVertex, kUiFragment);
    shadowProgram_ = std::make_unique<ShaderProgram>("shadow", api_, kShadowVertex, kShadowFragment);
    skyProgram_ = std::make_unique<ShaderProgram>("sky", api_, kSkyVertex, kSkyFragment);
    // The sky has no vertex attributes, but a core profile refuses to draw without a vertex array
    // bound.
    skyVertexArray_ = GlVertexArray::generate();
    sceneSampler_ = makeSampler(GL_REPEAT, GL_LINEAR_MIPMAP_NEAREST);
    imageSampler_ = makeSampler(GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR);
    glyphSampler_ = makeSampler(GL_CLAMP_TO_EDGE, GL_LINEAR);

    // Untextured draws sample this, so one shader serves both.
    Image white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    white_ = std::move(GpuTexture::upload(white).texture);

    // Depth only, compared and filtered in the sampler, which softens the shadows' edges.
    shadowMap_ = GlTexture::generate();
    gl::BindTexture(GL_TEXTURE_2D, shadowMap_.id());
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                   GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    shadowSampler_ = makeSampler(GL_CLAMP_TO_EDGE, GL_LINEAR);
    // Makes a lookup return the result of a depth comparison rather than the depth. The scene
    // shader's sampler2DShadow needs this mode.
    gl::SamplerParameteri(shadowSampler_.id(), GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::SamplerParameteri(shadowSampler_.id(), GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadowFramebuffer_ = GlFramebuffer::generate();
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.id());
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.id(), 0);
    // The framebuffer has no colour attachment, so drawing and reading colour are switched off.
    // This setting belongs to the framebuffer and need not be repeated each frame.
    const GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("renderer: the driver cannot draw into a depth texture for shadows");
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);

    uiVertexArray_ = GlVertexArray::generate();
    uiVertices_ = GlBuffer::generate();
    gl::BindVertexArray(uiVertexArray_.id());
    // Bound before the attribute pointers are set, because each pointer call records the buffer
    // bound at that moment. Later frames can then refill the buffer without describing the layout
    // again.
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVertices_.id());
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            reinterpret_cast<const void*>(2 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            reinterpret_cast<const void*>(4 * sizeof(float)));
    gl::BindVertexArray(0);
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    gl::checkError("setting up the renderer");
}

Renderer::~Renderer() {
    // GL objects must be deleted on their own context; the members go after this body.
    try {
        context_.makeCurrent();
    } catch (const std::exception&) {
        // The context is gone; its objects went with it.
    }
}

void Renderer::render(const FrameDesc& frame, const DrawList& ui) {
    // Read on each call, so a resized window is drawn at its new size.
    const int width = context_.pixelWidth(), height = context_.pixelHeight();
    if (width <= 0 || height <= 0)
        throw std::logic_error(
            "renderer: this context has no framebuffer of its own; render into a RenderTarget");
    draw(frame, ui, 0, width, height);
}

void Renderer::render(const FrameDesc& frame, const DrawList& ui, RenderTarget& target) {
    draw(frame, ui, target.framebuffer(), target.width(), target.height());
}

// Reads framebuffer 0 as it stands, so it has to be called after render() and before the window is
// swapped.
Image Renderer::screenshot() {
    const int width = context_.pixelWidth(), height = context_.pixelHeight();
    if (width <= 0 || height <= 0)
        throw std::logic_error("renderer: this context has no framebuffer of its own; read its RenderTarget");
    context_.makeCurrent();
    return RenderTarget::readPixels(0, width, height);
}

Vec2 Renderer::measureText(const std::string& text, int fontSize, float wrapWidth) const {
    return font_.measure(text, fontSize, wrapWidth);
}

// Drops the uploaded meshes and textures; the next frame uploads what it still uses. The white
// texture, the shadow map and the glyph pages are kept.
void Renderer::clearCaches() {
    context_.makeCurrent();
    meshes_.clear();
    textures_.clear();
}

void Renderer::draw(const FrameDesc& frame, const DrawList& ui, GLuint framebuffer, int width, int height) {
    // Checked before GL is touched, so a bad camera throws without leaving a half-drawn frame.
    checkCamera(frame.camera);
    context_.makeCurrent();
    meshes_.collect();
    textures_.collect();
    drawScene(frame, framebuffer, width, height);
    drawUi(ui, width, height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The counter is compared before it grows, so the first frame is checked. With an interval of
    // 120, the next checks fall on counts 120 and 240.
    if (framesDrawn_++ % kFrameErrorCheckInterval == 0) gl::checkError("drawing a frame");
}

// Fits an orthographic box, seen along the light's direction, around the area in front of the
// camera. drawScene() uses the returned strength to decide whether the shadow map is drawn at all.
Renderer::SunView Renderer::sunView(const FrameDesc& frame) const {
    const CameraView& camera = frame.camera;
    const DirectionalLight& light = frame.light;
    SunView sun;
    const Vec3 dir = normalizedOrZero(light.direction);
    // Without shadow strength, light, a direction or a finite positive distance there is no box to
    // build, so the untouched SunView is returned. Negated comparisons send NaN the same way.
    if (!(light.shadowStrength > 0) || !(light.intensity > 0) || dir == Vec3{0, 0, 0} ||
        !(light.shadowDistance > 0) || !std::isfinite(light.shadowDistance))
        return sun;
    // With a shadowDistance of 40 the radius is 20 and the centre lies 20 ahead of the camera, so
    // the box reaches from the camera to 40 in front of it.
    const float radius = light.shadowDistance * 0.5f;
    const Vec3 centre = camera.position + camera.rotation * vec3::forward * radius;
    // A light shining almost straight down or up is nearly parallel to the usual up vector, which
    // would leave the view without a sideways axis.
    const Vec3 up = std::abs(dir.y) > 0.99f ? vec3::forward : vec3::up;
    // Looks from the origin, not from the camera, so the light's axes depend on its direction
    // alone and the texel grid below stays fixed in the world.
    const Mat4 view = glm::lookAtLH(Vec3{0, 0, 0}, dir, up);
    Vec3 c = Vec3(view * Vec4(centre, 1));
    // Whole texels only, so the shadows' edges stay put while the camera moves.
    const float texel = 2 * radius / kShadowMapSize;
    // With a texel of 0.02, a centre at 1.237 moves down to 1.22.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Casters up to this far behind the covered area (towards the sun) still throw shadows into it.
    constexpr float kCasterReach = 60;
    // Depth grows away from the sun, so the extra reach extends the near side. A radius of 20
    // gives a range from 80 before the centre to 20 behind it.
    const Mat4 projection = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                            c.z - radius - kCasterReach, c.z + radius);
    sun.viewProjection = projection * view;
    // Maps clip space from -1…1 to 0…1 by halving first and then adding 0.5, so -1 becomes 0 and 1
    // stays 1. Depth needs the same mapping to be compared with the stored values.
    const Mat4 toTexture = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    sun.shadowMatrix = toTexture * sun.viewProjection;
    sun.strength = std::min(light.shadowStrength, 1.0f);
    return sun;
}

// Renders the depth of the lit items as the sun sees them. It leaves its own framebuffer and
// viewport bound, and drawScene() replaces both straight after.
void Renderer::drawShadowMap(const FrameDesc& frame, const SunView& sun) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.id());
    gl::Viewport(0, 0, kShadowMapSize, kShadowMapSize);
    // Depth writes must be on before the clear, because the mask applies to glClear as well.
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    // Single-sided planes cast too, so both faces go in.
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun, so that a lit surface does not shadow
    // itself; the scene shader adds a bias of its own.
    gl::PolygonOffset(1.5f, 2.0f);
    const ShaderProgram& p = *shadowProgram_;
    p.use();
    gl::UniformMatrix4fv(p.uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(sun.viewProjection));
    const GLint worldLocation = p.uniform("uWorld");
    for (const DrawItem& item : frame.items) {
        // Unlit items cast no shadow, just as they receive none in the scene shader.
        if (!item.mesh || item.material.unlit) continue;
        const GpuMesh& mesh = meshes_.get(item.mesh, &GpuMesh::upload);
        if (mesh.indexCount == 0) continue;
        gl::UniformMatrix4fv(worldLocation, 1, GL_FALSE, glm::value_ptr(item.world));
        gl::BindVertexArray(mesh.vertexArray.id());
        gl::DrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    gl::BindVertexArray(0);
    // Left on, the offset would shift the depths of the scene's triangles too.
    gl::Disable(GL_POLYGON_OFFSET_FILL);
}

// The caller must have checked that skyTop is set, since it is dereferenced here. The clear colour
// serves as the horizon, the same colour that fog fades into.
void Renderer::drawSky(const CameraView& camera, const Mat4& viewProjection) {
    const Color& horizon = camera.clearColor;
    const Color& top = *camera.skyTop;
    const ShaderProgram& p = *skyProgram_;
    p.use();
    // The inverse takes screen corners back into the world, where the shader subtracts near from
    // far points to get view rays.
    gl::UniformMatrix4fv(p.uniform("uInverseViewProjection"), 1, GL_FALSE,
                         glm::value_ptr(glm::inverse(viewProjection)));
    gl::Uniform3fv(p.uniform("uHorizon"), 1, glm::value_ptr(Vec3{horizon.r, horizon.g, horizon.b}));
    gl::Uniform3fv(p.uniform("uTop"), 1, glm::value_ptr(Vec3{top.r, top.g, top.b}));
    gl::Enable(GL_DEPTH_TEST);
    // The triangle lies exactly at depth 1, the value the buffer was cleared to, so GL_LESS would
    // reject the empty pixels it is meant to fill.
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_FALSE);
    // The last item may have left either winding as the front, so culling could remove the
    // triangle.
    gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(skyVertexArray_.id());
    // Vertex numbers 0, 1 and 2 become the corners (-1,-1), (3,-1) and (-1,3), one triangle that
    // covers the whole screen.
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::BindVertexArray(0);
    gl::DepthMask(GL_TRUE);
    gl::DepthFunc(GL_LESS);
}

void Renderer::drawScene(const FrameDesc& frame, GLuint framebuffer, int width, int height) {
    const CameraView& camera = frame.camera;
    const SunView sun = sunView(frame);
    // The shadow map is filled first because the scene pass samples it. When it is skipped, the
    // zero strength makes the shader return before reading the stale map.
    if (sun.strength > 0) drawShadowMap(frame, sun);

    // Sets the framebuffer and viewport again, as the shadow pass may have changed both.
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl::Viewport(0, 0, width, height);
    const Color& clear = camera.clearColor;
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(clear.r, clear.g, clear.b, clear.a);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Disable(GL_BLEND);

    const Vec3 forward = camera.rotation * vec3::forward;
    const Vec3 up = camera.rotation * vec3::up;
    // Left-handed view and projection matching the scene's forward axis, with clip depth from -1
    // to 1 as OpenGL expects.
    const Mat4 view = glm::lookAtLH(camera.position, camera.position + forward, up);
    const Mat4 projection = glm::perspectiveLH_NO(glm::radians(camera.fieldOfView),
                                                  static_cast<float>(width) / static_cast<float>(height),
                                                  camera.nearClip, camera.farClip);
    const Mat4 viewProjection = projection * view;

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // The light's direction points away from the sun, and the shader wants the way back to it. A
    // zero direction stays zero and gives no diffuse light.
    const Vec3 toLight = -normalizedOrZero(frame.light.direction);
    const Vec3 lightColor =
        Vec3{frame.light.color.r, frame.light.color.g, frame.light.color.b} * frame.light.intensity;
    const Vec3 ambient{frame.ambient.r, frame.ambient.g, frame.ambient.b};
    const bool fog = camera.fogEnd > camera.fogStart && camera.fogEnd > 0 && std::isfinite(camera.fogEnd);
    // Stores the start and the inverse length, so the shader only multiplies. Fog from 20 to 120
    // gives 0.01, and a point 70 away is half fogged. Zero in the second value turns fog off.
    const Vec2 fogRange = fog ? Vec2{camera.fogStart, 1 / (camera.fogEnd - camera.fogStart)} : Vec2{0, 0};

    const ShaderProgram& p = *sceneProgram_;
    p.use();
    gl::UniformMatrix4fv(p.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    gl::UniformMatrix4fv(p.uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(sun.shadowMatrix));
    gl::Uniform3fv(p.uniform("uToLight"), 1, glm::value_ptr(toLight));
    gl::Uniform3fv(p.uniform("uLightColor"), 1, glm::value_ptr(lightColor));
    gl::Uniform3fv(p.uniform("uAmbient"), 1, glm::value_ptr(ambient));
    gl::Uniform3fv(p.uniform("uEye"), 1, glm::value_ptr(camera.position));
    gl::Uniform1f(p.uniform("uShadowStrength"), sun.strength);
    gl::Uniform2f(p.uniform("uFog"), fogRange.x, fogRange.y);
    gl::Uniform3fv(p.uniform("uFogColor"), 1, glm::value_ptr(Vec3{clear.r, clear.g, clear.b}));
    gl::Uniform1i(p.uniform("uTexture"), 0);
    // The two samplers have different types, and GL refuses to draw if they point to the same
    // texture unit.
    gl::Uniform1i(p.uniform("uShadowMap"), 1);
    // Locations are looked up once before the loop, as these uniforms change for each item.
    const GLint worldLocation = p.uniform("uWorld");
    const GLint normalLocation = p.uniform("uNormalMatrix");
    const GLint colorLocation = p.uniform("uColor");
    const GLint tilingLocation = p.uniform("uTiling");
    const GLint rimLocation = p.uniform("uRim");
    const GLint unlitLocation = p.uniform("uUnlit");
    const GLint scaleLocation = p.uniform("uScale");
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadowMap_.id());
    gl::BindSampler(1, shadowSampler_.id());
    // Unit 0 becomes active again so that the texture binds inside the loop do not replace the
    // shadow map on unit 1.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindSampler(0, sceneSampler_.id());

    for (const DrawItem& item : frame.items) {
        if (!item.mesh) continue;
        // Uses the same cache as the shadow pass, so a mesh already uploaded there is not uploaded
        // again.
        const GpuMesh& mesh = meshes_.get(item.mesh, &GpuMesh::upload);
        if (mesh.indexCount == 0) continue;
        // Keeps normals perpendicular under uneven scaling. With x doubled, the normal (1,1,0)
        // becomes (0.5,1,0), still at right angles to the surface direction (1,-1,0), which
        // becomes (2,-1,0).
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.world));
        const Material& m = item.material;
        const Vec4 color{m.color.r, m.color.g, m.color.b, m.color.a};
        gl::UniformMatrix4fv(worldLocation, 1, GL_FALSE, glm::value_ptr(item.world));
        gl::UniformMatrix3fv(normalLocation, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        gl::Uniform4fv(colorLocation, 1, glm::value_ptr(color));
        // Zero tells the shader to use the mesh's own texture coordinates, and unusable values
        // fall back to it. With a tiling of 2, a face 6 metres wide shows the texture three times.
        gl::Uniform1f(tilingLocation, m.tiling > 0 && std::isfinite(m.tiling) ? m.tiling : 0.0f);
        gl::Uniform1f(rimLocation, std::clamp(m.rim, 0.0f, 1.0f));
        gl::Uniform1f(unlitLocation, m.unlit ? 1.0f : 0.0f);
        // The length of each matrix column is the scale along that axis, whatever the rotation.
        // The shader multiplies local positions by it to get sizes in metres.
        const Vec3 scale{glm::length(Vec3(item.world[0])), glm::length(Vec3(item.world[1])),
                         glm::length(Vec3(item.world[2]))};
        gl::Uniform3fv(scaleLocation, 1, glm::value_ptr(scale));
        gl::BindTexture(GL_TEXTURE_2D, textureFor(m.texture));
        // Fronts are clockwise on screen; a mirroring world matrix turns them anticlockwise.
        gl::FrontFace(glm::determinant(glm::mat3(item.world)) < 0 ? GL_CCW : GL_CW);
        gl::BindVertexArray(mesh.vertexArray.id());
        gl::DrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    gl::BindVertexArray(0);
    gl::ActiveTexture(GL_TEXTURE1);
    // Releases the shadow map from its unit, so it is not still bound for sampling when the next
    // frame draws into it.
    gl::BindTexture(GL_TEXTURE_2D, 0);
    // A sampler left bound would go on overriding the settings of textures that later code puts on
    // this unit.
    gl::BindSampler(1, 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindSampler(0, 0);
    // Drawn after the items, because it relies on their depths to skip covered pixels.
    if (camera.skyTop) drawSky(camera, viewProjection);
}

GLuint Renderer::textureFor(const std::shared_ptr<const Image>& image) {
    if (!image) return white_.id();
    return textures_.get(image, &GpuTexture::upload).texture.id();
}

// Works in three steps: commands become vertices and batches in memory, changed glyph pages are
// uploaded, and then the batches are drawn. Splitting it this way lets the whole UI go into one
// buffer upload.
void Renderer::drawUi(const DrawList& ui, int width, int height) {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    auto quad = [&](const Rect& r, const Rect& uv, const Color& c, GLuint texture, GLuint sampler) {
        // Empty or fully transparent quads add no vertices and do not split a batch.
        if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
        // Compares with the last batch alone, because merging with an earlier one would change
        // what covers what. Two rectangles, one glyph and another rectangle give three batches of
        // 12, 6 and 6 vertices.
        if (batches.empty() || batches.back().texture != texture || batches.back().sampler != sampler)
            batches.push_back({texture, sampler, static_cast<GLint>(vertices.size()), 0});
        const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
        const UiVertex tl{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, tr{x1, y0, u1, v0, c.r, c.g, c.b, c.a},
            br{x1, y1, u1, v1, c.r, c.g, c.b, c.a}, bl{x0, y1, u0, v1, c.r, c.g, c.b, c.a};
        // Two triangles that share the diagonal from top left to bottom right.
        vertices.insert(vertices.end(), {tl, tr, br, tl, br, bl});
        batches.back().count += 6;
    };

    for (const DrawCommand& command : ui.commands) {
        switch (command.kind) {
            case DrawCommand::Kind::Rect:
                // The full texture range is used, but the texture is a single white pixel, so the
                // result is the command's colour.
                quad(command.rect, {0, 0, 1, 1}, command.color, white_.id(), imageSampler_.id());
                break;
            case DrawCommand::Kind::Image:
                quad(command.rect, command.uv, command.color, textureFor(command.image), imageSampler_.id());
                break;
            case DrawCommand::Kind::Text: {
                // Invisible text is skipped before layout, so it adds no glyphs to the pages.
                if (command.text.empty() || command.color.a <= 0) break;
                // The clamped size is used for both the layout and the page key; with the raw size
                // the two could disagree.
                const int size = std::clamp(command.fontSize, Font::kMinSize, Font::kMaxSize);
                for (const GlyphQuad& g :
                     font_.layout(command.text, size, command.rect, command.alignment, command.wordWrap)) {
                    PageTexture& page = glyphPages_[{size, g.page}];
                    // The batch needs the texture's name now, although its pixels arrive only in
                    // the upload loop below.
                    if (!page.texture) page.texture = GlTexture::generate();
                    quad(g.screen, g.uv, command.color, page.texture.id(), glyphSampler_.id());
                }
                break;
            }
        }
    }

    // Glyph pages are uploaded only after every text is laid out, since layout adds glyphs.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Goes over the pages of earlier frames as well as this one; matching versions make the
    // unchanged ones cheap.
    for (auto& [key, page] : glyphPages_) {
        const GlyphPage& source = font_.pages(key.first)[static_cast<size_t>(key.second)];
        if (page.version == source.version) continue;
        // Coverage becomes alpha under white, so text goes through the same shader as images. It is
        // spelled out as RGBA: WebGL 2 has no texture swizzle.
        glyphUpload_.resize(source.coverage.size() * 4);
        for (size_t i = 0; i < source.coverage.size(); ++i) {
            glyphUpload_[i * 4 + 0] = glyphUpload_[i * 4 + 1] = glyphUpload_[i * 4 + 2] = 255;
            glyphUpload_[i * 4 + 3] = source.coverage[i];
        }
        gl::BindTexture(GL_TEXTURE_2D, page.texture.id());
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width, source.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       glyphUpload_.data());
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // Recorded after the upload, so the page is skipped until the font changes it again.
        page.version = source.version;
    }
    // Placed after the uploads, so pages are brought up to date even when nothing is left to draw.
    if (vertices.empty()) return;

    // The UI is flat and painted in list order, so later commands must cover earlier ones whatever
    // depth the scene left behind.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Alpha accumulates as coverage, so a screenshot of an opaque scene stays opaque.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const ShaderProgram& p = *uiProgram_;
    p.use();
    // The divisor that turns pixels into clip space, taken from the output being drawn and not
    // from the window.
    gl::Uniform2f(p.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    gl::Uniform1i(p.uniform("uTexture"), 0);
    gl::BindVertexArray(uiVertexArray_.id());
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVertices_.id());
    // Replaces the buffer's whole storage, so the vertex count can change freely from frame to
    // frame.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                   vertices.data(), GL_STREAM_DRAW);
    gl::ActiveTexture(GL_TEXTURE0);
    // Batches run in the order they were made, which keeps the stacking of the draw list.
    for (const UiBatch& batch : batches) {
        gl::BindTexture(GL_TEXTURE_2D, batch.texture);
        gl::BindSampler(0, batch.sampler);
        gl::DrawArrays(GL_TRIANGLES, batch.first, batch.count);
    }
    // Unit 0 returns to the textures' own settings, and the blending switched off below does not
    // carry over into later drawing.
    gl::BindSampler(0, 0);
    gl::BindVertexArray(0);
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    gl::Disable(GL_BLEND);
}

}  // namespace wf
