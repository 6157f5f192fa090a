#pragma once
// OpenGL without any display: an EGL context on Mesa's surfaceless platform, for headless
// runs, screenshots and tests. Draw into a RenderTarget; there is no default framebuffer.

#include "engine/render/GlContext.h"

namespace wf {

class OffscreenContext : public GlContext {
public:
    /// Creates the context and makes it current.
    /// Throws std::runtime_error saying which step failed (no EGL, no surfaceless platform, ...).
    explicit OffscreenContext(GlApi api = GlApi::Desktop);
    ~OffscreenContext() override;
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void makeCurrent() override;
    gl::ProcLoader procLoader() const override;
    int pixelWidth() const override { return 0; }
    int pixelHeight() const override { return 0; }
    GlApi api() const { return api_; }

private:
    GlApi api_;
    // The browser's form (OffscreenContextWeb.cpp) has no EGL and never sets these.
    [[maybe_unused]] void* display_ = nullptr;  // EGLDisplay
    [[maybe_unused]] void* context_ = nullptr;  // EGLContext
};

}  // namespace wf
