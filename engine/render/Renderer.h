#pragma once
// Draws a frame description and then the UI draw list on top, into a window or a render target.
//
//   OffscreenContext context;             // or Window window;
//   Renderer renderer(context);
//   RenderTarget target(160, 120);
//   renderer.render(frame, drawList, target);
//   target.readPixels().savePng("shot.png");

#include "engine/render/AssetCache.h"
#include "engine/render/Font.h"
#include "engine/render/FrameDesc.h"
#include "engine/render/GlContext.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GpuTexture.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/ui/DrawList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wf {

struct RendererSettings {
    std::string fontFile;  ///< TrueType font for UI text; empty searches Font::standardPaths()
};

class Renderer {
public:
    /// Loads the font, then sets up GL objects on `context` (made current), which must outlive the
    /// renderer. Throws std::runtime_error for a missing font (listing the paths tried), a context
    /// older than OpenGL 3.3 / ES 3.0, or shaders the driver refuses.
    explicit Renderer(GlContext& context, const RendererSettings& settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws into the context's own framebuffer (the window) at its pixel size; swap afterwards.
    void render(const FrameDesc& frame, const DrawList& ui);
    /// Draws into `target` at its size.
    void render(const FrameDesc& frame, const DrawList& ui, RenderTarget& target);
    /// The context's own framebuffer as last drawn (call before swapping), row 0 at the top.
    Image screenshot();

    /// Width and height in pixels of `text` at `fontSize`, as UI text draws it; wrapWidth > 0 wraps.
    Vec2 measureText(const std::string& text, int fontSize, float wrapWidth = 0) const;
    const Font& font() const { return font_; }

    /// OpenGL flavour of the context, and its version string.
    GlApi api() const { return api_; }
    const std::string& glVersion() const { return glVersion_; }
    /// Number of GPU meshes and textures held (glyph pages not counted).
    size_t cachedMeshes() const { return meshes_.size(); }
    size_t cachedTextures() const { return textures_.size(); }
    /// Frees every cached GPU mesh and texture, e.g. after a scene change.
    void clearCaches();

private:
    struct UiVertex;
    struct UiBatch;
    struct PageTexture {
        GlTexture texture;
        unsigned version = ~0u;
    };

    void draw(const FrameDesc& frame, const DrawList& ui, GLuint framebuffer, int width, int height);
    // Where the sun's shadow map looks: strength 0 when the frame casts no shadows.
    struct SunView {
        Mat4 viewProjection{1.0f};
        Mat4 shadowMatrix{1.0f};  // world to shadow-map texture coordinates and depth
        float strength = 0;
    };
    static constexpr int kShadowMapSize = 512;

    SunView sunView(const FrameDesc& frame) const;
    void drawShadowMap(const FrameDesc& frame, const SunView& sun);
    void drawSky(const CameraView& camera, const Mat4& viewProjection);
    void drawScene(const FrameDesc& frame, GLuint framebuffer, int width, int height);
    void drawUi(const DrawList& ui, int width, int height);
    GLuint textureFor(const std::shared_ptr<const Image>& image);

    GlContext& context_;
    Font font_;
    GlApi api_ = GlApi::Desktop;
    std::string glVersion_;
    std::unique_ptr<ShaderProgram> sceneProgram_;
    std::unique_ptr<ShaderProgram> uiProgram_;
    std::unique_ptr<ShaderProgram> shadowProgram_;
    std::unique_ptr<ShaderProgram> skyProgram_;
    GlVertexArray skyVertexArray_;
    GlTexture shadowMap_;
    GlSampler shadowSampler_;
    GlFramebuffer shadowFramebuffer_;
    GlSampler sceneSampler_;
    GlSampler imageSampler_;
    GlSampler glyphSampler_;
    GlTexture white_;
    GlVertexArray uiVertexArray_;
    GlBuffer uiVertices_;
    AssetCache<MeshData, GpuMesh> meshes_;
    AssetCache<Image, GpuTexture> textures_;
    std::map<std::pair<int, int>, PageTexture> glyphPages_;  // by (font size, page)
    std::vector<std::uint8_t> glyphUpload_;                  // a page as RGBA, reused
    std::uint64_t framesDrawn_ = 0;                          // for the browser's sparser error check
};

}  // namespace wf
