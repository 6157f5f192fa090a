#pragma once
// Rendering in the frame: at the render phase, builds a FrameDesc from the scene (the main
// camera, the light, every drawn MeshRenderer at its world pose this frame, the sparks of each
// playing ParticleBurst) and draws it with
// the UI's draw list on top.
//
// Nothing is drawn, and no GL context made, until the program picks an output:
//   - drawToWindow: every frame into the game window, which is then shown;
//   - useOffscreen: an offscreen target (EGL, no display) drawn only when a screenshot is due
//     or capture() is called, so headless runs stay fast.
// Screenshots (setScreenshots) are written at the first frame whose game time reaches each
// time, as FOLDER/shot-TTTT.TT.png (screenshotName).

#include "engine/core/Image.h"
#include "engine/core/Module.h"
#include "engine/core/Ref.h"
#include "engine/render/FrameDesc.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawList.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace wf {

class Camera;
class Light;
class MeshRenderer;
class ParticleBurst;
class OffscreenContext;
class RenderTarget;
class Window;
class World;

class RenderModule final : public Module {
public:
    explicit RenderModule(World& world);
    ~RenderModule() override;

    void render(World& world) override;
    void sceneLoaded(World& world) override;

    // Output ------------------------------------------------------------------------------

    /// Draws every frame into `window` (which must outlive this module's use of it) and swaps.
    /// Throws std::runtime_error at once for a missing font or an unusable context.
    void drawToWindow(Window& window, const RendererSettings& settings = {});
    /// Makes an offscreen context and a width × height target. Throws std::runtime_error at once
    /// when there is no usable EGL or no font, std::invalid_argument for a bad size.
    void useOffscreen(int width, int height, const RendererSettings& settings = {});
    bool hasOutput() const { return renderer_ != nullptr; }
    /// Whether this frame's render phase draws: every frame into a window that is not minimised,
    /// offscreen only when a screenshot is due; never without an output. A test for
    /// UiModule::setDrawListConsumer.
    bool drawsThisFrame() const;
    /// Drawn into the window after the scene, the UI and any screenshot, just before the swap
    /// (a windowed tool such as the inspector); empty for none.
    void setOverlay(std::function<void()> overlay) { overlay_ = std::move(overlay); }
    /// The renderer of the chosen output, or null before one is chosen.
    Renderer* renderer() { return renderer_.get(); }

    /// Draws the scene as it stands, with the UI's last draw list, into the output and returns
    /// the picture (row 0 at the top). Throws std::logic_error without an output.
    Image capture();

    // Screenshots -----------------------------------------------------------------------------

    /// Times (seconds of game time, in any order) and the folder to write them to, which is made
    /// now. Throws std::invalid_argument for a negative time or two times that share a file name,
    /// std::runtime_error when the folder cannot be made.
    void setScreenshots(std::vector<double> times, const std::string& folder);
    /// File name of the screenshot at `time`: "shot-0001.50.png" for 1.5 s (two decimals).
    static std::string screenshotName(double time);
    /// Paths written so far, in order.
    const std::vector<std::string>& screenshotsWritten() const { return written_; }
    /// Times not reached yet, earliest first.
    const std::vector<double>& screenshotsPending() const { return pending_; }

    // The scene -------------------------------------------------------------------------------

    /// The frame the scene makes now. Without a camera: a black screen with nothing in it.
    FrameDesc buildFrame();
    /// The draw list drawn over the scene: the UI's draw list of its last GUI phase.
    const DrawList& uiDrawList() const;

    /// Components announce themselves while enabled on an active object (their onEnable and
    /// onDisable); lists are in the order they were switched on.
    void add(Camera& camera);
    void remove(Camera& camera);
    void add(Light& light);
    void remove(Light& light);
    void add(MeshRenderer& renderer);
    void remove(MeshRenderer& renderer);
    void add(ParticleBurst& burst);
    void remove(ParticleBurst& burst);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }

private:
    CameraView viewOf(const Camera& camera);
    void warnOnce(const Component& c, const std::string& what);
    Image draw(const FrameDesc& frame);
    bool shotDue() const;
    void writeDueShots(const Image& picture);

    World& world_;
    Window* window_ = nullptr;
    std::function<void()> overlay_;
    std::unique_ptr<OffscreenContext> offscreen_;
    std::unique_ptr<RenderTarget> target_;
    std::unique_ptr<Renderer> renderer_;

    std::string folder_;
    std::vector<double> pending_;
    std::vector<std::string> written_;

    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<ParticleBurst*> bursts_;
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::string>> warned_;  // (handle, warning) given
    DrawList noUi_;
};

}  // namespace wf
