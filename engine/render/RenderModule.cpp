/*
 * Turns the scene into pictures: buildFrame() gathers the camera, lights, meshes and bursts into a
 * FrameDesc, and a Renderer draws it with the UI's draw list over it. The per-frame path in
 * render() branches on window_: a window is drawn, photographed if a screenshot is due, overlaid
 * and swapped, while offscreen output goes through draw() into target_. Screenshot times stay
 * sorted in pending_, so shotDue() looks at the front alone, and writeDueShots() moves them to
 * written_ as files are saved. An output must be chosen before anything can be drawn.
 */
#include "engine/render/RenderModule.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Window.h"
#include "engine/ui/UiModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace wf {

namespace {

const ModuleRegistration<RenderModule> kRenderModule(1000);  // last: draws what the frame made

// Game time is a sum of float frame times, so a frame meant to land on a time may fall a hair short.
constexpr double kShotTolerance = 1e-4;

template <class T>
void addTo(std::vector<T*>& list, T& item) {
    // Adding the same item twice leaves one entry, so a single removal is enough to take it out
    // and a mesh is not drawn twice.
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void removeFrom(std::vector<T*>& list, T& item) {
    // Keeps the order of the remaining items; removing one that is not in the list changes
    // nothing.
    list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

std::string shortNumber(float v) {
    char buf[32];
    // %g drops trailing zeros, so a message says 0.5 where std::to_string would give 0.500000.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

RenderModule::RenderModule(World& world) : world_(world) {
    addPrimitiveMeshes(world.assets());
}

// Defaulted here because unique_ptr needs the full OffscreenContext and RenderTarget types to
// delete them. Members go in reverse order of declaration: renderer, target, then the context both
// depend on.
RenderModule::~RenderModule() = default;

// ---- output ----

void RenderModule::drawToWindow(Window& window, const RendererSettings& settings) {
    // The renderer goes first: its destructor makes its context current to delete GL objects, so
    // that context must still exist. The offscreen context goes last for the same reason.
    renderer_.reset();
    target_.reset();
    offscreen_.reset();
    // If this throws, renderer_ stays null and drawsThisFrame() answers false.
    renderer_ = std::make_unique<Renderer>(window, settings);
    window_ = &window;
}

void RenderModule::useOffscreen(int width, int height, const RendererSettings& settings) {
    renderer_.reset();
    window_ = nullptr;
    // The order matters: the Renderer makes this context current and loads the GL functions, which
    // the RenderTarget constructor calls straight away.
    offscreen_ = std::make_unique<OffscreenContext>();
    renderer_ = std::make_unique<Renderer>(*offscreen_, settings);
    target_ = std::make_unique<RenderTarget>(width, height);
}

// Draws whether or not a screenshot is due, and neither swaps the window nor touches the pending
// times.
Image RenderModule::capture() {
    if (!renderer_)
        throw std::logic_error("render module: capture() needs an output (drawToWindow or useOffscreen)");
    return draw(buildFrame());
}

Image RenderModule::draw(const FrameDesc& frame) {
    if (target_) {
        renderer_->render(frame, uiDrawList(), *target_);
        return target_->readPixels();
    }
    renderer_->render(frame, uiDrawList());
    return renderer_->screenshot();
}

bool RenderModule::drawsThisFrame() const {
    if (!renderer_) return false;
    // A minimised window has no pixels to draw.
    if (window_) return window_->pixelWidth() > 0 && window_->pixelHeight() > 0;
    // Offscreen frames have no viewer, so one is worth drawing only when its picture will be
    // saved.
    return shotDue();
}

void RenderModule::render(World&) {
    if (!drawsThisFrame()) return;
    if (window_) {
        renderer_->render(buildFrame(), uiDrawList());
        // The picture is read before the overlay is drawn, which keeps tools out of it, and before
        // the swap, after which the back buffer's contents are undefined.
        if (shotDue()) writeDueShots(renderer_->screenshot());
        if (overlay_) overlay_();
        window_->swap();
        return;
    }
    writeDueShots(draw(buildFrame()));
}

void RenderModule::sceneLoaded(World&) {
    // Meshes and textures of the old scene are not needed any more.
    if (renderer_) renderer_->clearCaches();
}

// ---- screenshots ----

std::string RenderModule::screenshotName(double time) {
    char buf[64];
    // The width of 7 counts the point and both decimals: 1.5 becomes 0001.50. Zero padding makes
    // names sort by time up to 9999.99.
    std::snprintf(buf, sizeof buf, "shot-%07.2f.png", time);
    return buf;
}

void RenderModule::setScreenshots(std::vector<double> times, const std::string& folder) {
    // Sorting puts the earliest time at the front for shotDue() and brings times that share a name
    // next to each other, so comparing neighbours below finds them.
    std::sort(times.begin(), times.end());
    for (size_t i = 0; i < times.size(); ++i) {
        if (!(times[i] >= 0) || !std::isfinite(times[i]))
            throw std::invalid_argument("screenshot time " + std::to_string(times[i]) +
                                        " is not 0 or more seconds");
        // Names are compared, not times, because rounding decides the clash: 1.001 and 1.004 both
        // give shot-0001.00.png.
        if (i > 0 && screenshotName(times[i]) == screenshotName(times[i - 1]))
            throw std::invalid_argument("screenshot times " + shortNumber(static_cast<float>(times[i - 1])) +
                                        " and " + shortNumber(static_cast<float>(times[i])) +
                                        " would both be written to " + screenshotName(times[i]) +
                                        "; give times at least 0.01 s apart");
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        throw std::runtime_error("cannot make the screenshot folder '" + folder +
                                 "': " + (ec ? ec.message() : "a file is in the way"));
    // The old schedule is replaced only after the checks and the folder have succeeded, so a throw
    // leaves it as it was.
    folder_ = folder;
    pending_ = std::move(times);
}

bool RenderModule::shotDue() const {
    // For a shot at 1.5, a game time of 1.49995 already counts, since adding 0.0001 gives 1.50005.
    return !pending_.empty() && world_.time().time + kShotTolerance >= pending_.front();
}

void RenderModule::writeDueShots(const Image& picture) {
    // One frame may reach several times (a long frame, or times before the first frame).
    while (shotDue()) {
        // The same picture goes to each time reached: with 0 and 0.5 pending, a first frame at 0.6
        // writes two files.
        const std::string path = (std::filesystem::path(folder_) / screenshotName(pending_.front())).string();
        picture.savePng(path);
        written_.push_back(path);
        pending_.erase(pending_.begin());
    }
}

// ---- the scene ----

void RenderModule::warnOnce(const Component& c, const std::string& what) {
    // The message is part of the key, so a component warns again when the offending value changes,
    // but not on each frame that repeats it.
    if (warned_.emplace(c.handle().index, c.handle().generation, what).second)
        world_.log().warning(c.typeName() + " on '" + c.gameObject().name() + "': " + what);
}

// Copies the camera's corrected drawn values and compares them with the raw ones: a difference
// means the raw value was unusable, which is worth a warning.
CameraView RenderModule::viewOf(const Camera& camera) {
    CameraView view;
    const Transform& t = camera.transform();
    view.position = t.position();
    view.rotation = t.rotation();
    view.fieldOfView = camera.drawnFieldOfView();
    view.nearClip = camera.drawnNearClip();
    view.farClip = camera.drawnFarClip();
    view.clearColor = camera.backgroundColor;
    view.skyTop = camera.drawnSkyTop();
    view.fogStart = camera.fogStart;
    view.fogEnd = camera.fogEnd;
    // Zero means no fog and passes silently. A start of 50 with an end of 20 warns and switches
    // fog off; the negated test catches NaN too.
    if (camera.fogEnd != 0 && !(camera.fogEnd > camera.fogStart && std::isfinite(camera.fogEnd))) {
        warnOnce(camera, "fogEnd " + shortNumber(camera.fogEnd) + " must be beyond fogStart " +
                             shortNumber(camera.fogStart) + " (or 0 for no fog); drawing without fog");
        view.fogEnd = 0;
    }
    if (view.fieldOfView != camera.fieldOfView)
        warnOnce(camera, "fieldOfView " + shortNumber(camera.fieldOfView) +
                             " is outside 1…179 degrees; drawing with " + shortNumber(view.fieldOfView));
    if (view.nearClip != camera.nearClipPlane)
        warnOnce(camera, "nearClipPlane " + shortNumber(camera.nearClipPlane) +
                             " must be above 0; drawing with " + shortNumber(view.nearClip));
    if (view.farClip != camera.farClipPlane)
        warnOnce(camera, "farClipPlane " + shortNumber(camera.farClipPlane) +
                             " must be beyond nearClipPlane " + shortNumber(view.nearClip) +
                             "; drawing with " + shortNumber(view.farClip));
    return view;
}

FrameDesc RenderModule::buildFrame() {
    FrameDesc frame;
    Camera* camera = Camera::main(world_);
    if (!camera) {
        frame.camera.clearColor = {0, 0, 0, 1};
        return frame;
    }
    frame.camera = viewOf(*camera);

    // Checks the registered lights, not just the main one, so a light that has no effect is
    // reported.
    for (Light* l : lights_)
        if (l->type != LightType::Directional)
            warnOnce(*l, "only directional lights are drawn; light type " +
                             std::to_string(static_cast<int>(l->type)) + " is left out");
    if (Light* light = Light::main(world_)) {
        frame.light.direction = light->transform().forward();
        frame.light.color = light->color;
        frame.light.intensity = light->intensity;
        frame.ambient = light->ambient;
        frame.light.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
        frame.light.shadowDistance = light->shadowDistance;
        // This only warns; Renderer::sunView() makes the same test and leaves the shadows out.
        if (!(light->shadowDistance > 0) && light->shadowStrength > 0)
            warnOnce(*light, "shadowDistance " + shortNumber(light->shadowDistance) +
                                 " must be above 0; drawing without shadows");
    } else {
        // Zero intensity removes the sun's light and its shadow pass; the ambient colour keeps
        // FrameDesc's default.
        frame.light.intensity = 0;
    }

    frame.items.reserve(meshRenderers_.size());
    for (MeshRenderer* r : meshRenderers_) {
        if (!r->mesh) continue;
        DrawItem item;
        item.mesh = r->mesh.shared();
        item.world = r->transform().localToWorldMatrix();
        item.material = r->drawnMaterial();
        frame.items.push_back(std::move(item));
    }
    // Sparks become ordinary draw items behind the meshes in the list, so they share the
    // renderer's passes.
    for (const ParticleBurst* b : bursts_) b->appendDrawItems(frame.items);
    return frame;
}

const DrawList& RenderModule::uiDrawList() const {
    // noUi_ is a member so that the returned reference stays valid when there is no UI module.
    if (const UiModule* ui = world_.findModule<UiModule>()) return ui->drawList();
    return noUi_;
}

void RenderModule::add(Camera& camera) {
    addTo(cameras_, camera);
}
void RenderModule::remove(Camera& camera) {
    removeFrom(cameras_, camera);
}
void RenderModule::add(Light& light) {
    addTo(lights_, light);
}
void RenderModule::remove(Light& light) {
    removeFrom(lights_, light);
}
void RenderModule::add(MeshRenderer& renderer) {
    addTo(meshRenderers_, renderer);
}
void RenderModule::remove(MeshRenderer& renderer) {
    removeFrom(meshRenderers_, renderer);
}
void RenderModule::add(ParticleBurst& burst) {
    addTo(bursts_, burst);
}
void RenderModule::remove(ParticleBurst& burst) {
    removeFrom(bursts_, burst);
}

}  // namespace wf
