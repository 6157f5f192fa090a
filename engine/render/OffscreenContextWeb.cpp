// The browser's form of OffscreenContext: a page draws only into its canvas, so there is none.
#include "engine/render/OffscreenContext.h"

#include <stdexcept>

namespace wf {

OffscreenContext::OffscreenContext(GlApi api) : api_(api) {
    throw std::runtime_error("no offscreen OpenGL in the browser: the game draws into the page's canvas");
}

OffscreenContext::~OffscreenContext() = default;

void OffscreenContext::makeCurrent() {}

gl::ProcLoader OffscreenContext::procLoader() const {
    return nullptr;
}

}  // namespace wf
