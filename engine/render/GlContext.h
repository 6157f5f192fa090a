#pragma once
// Something that owns an OpenGL context: a window or an offscreen context.

#include "engine/render/Gl.h"

namespace wf {

/// Which flavour of OpenGL a context speaks; the renderer's shaders suit both.
enum class GlApi {
    Desktop,  ///< OpenGL 3.3 core or later
    Es,       ///< OpenGL ES 3.0 or later, as on phones
};

/// An OpenGL context the renderer can draw with. It must outlive every renderer made on it.
class GlContext {
public:
    virtual ~GlContext() = default;
    /// Makes this context current on the calling thread.
    virtual void makeCurrent() = 0;
    /// Function that finds GL entry points for this context.
    virtual gl::ProcLoader procLoader() const = 0;
    /// Size of the default framebuffer in pixels (0 × 0 for an offscreen context, which has none).
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
};

}  // namespace wf
