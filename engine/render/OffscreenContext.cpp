/*
 * Creates an OpenGL or OpenGL ES context through EGL without a window or a surface. The
 * constructor finds the surfaceless display, initializes it, checks the extensions it relies on,
 * binds the API, and then creates the context and makes it current. Each step needs the one
 * before, and the first to fail throws. The handles are stored only at the end, so a constructed
 * object always holds a context to switch to and destroy.
 */
#include "engine/render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace wf {

namespace {

// eglGetError reports on the thread's latest EGL call and then resets, so call this before any
// other EGL call. If the step failed without an EGL error, as when an extension is just not
// listed, the code shown is 0x3000, EGL_SUCCESS.
[[noreturn]] void fail(const std::string& what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    throw std::runtime_error("cannot create an offscreen OpenGL context: " + what + " (EGL error " + code +
                             ")");
}

// Looks for a whole name in a space-separated list. A plain strstr would also find a name inside a
// longer one: "EGL_KHR_image" occurs in "EGL_KHR_image_base", but the character after it is '_',
// so that hit is passed over. A null list, which eglQueryString returns on failure, counts as
// having no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[n] == ' ' || p[n] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

void* eglProc(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace

OffscreenContext::OffscreenContext(GlApi api) : api_(api) {
    // Asking with EGL_NO_DISPLAY gives the client extensions, which can be read before there is a
    // display.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless; is Mesa's libEGL installed?)");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) fail("eglGetPlatformDisplayEXT is missing");

    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) fail("no surfaceless EGL display");
    // The display is never terminated: every context on it shares the one EGLDisplay, and
    // eglTerminate is not reference counted, so terminating here would break the others.
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) fail("eglInitialize failed");
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!hasExtension(displayExtensions, "EGL_KHR_surfaceless_context"))
        fail("the EGL display cannot make a context current without a surface");
    if (!hasExtension(displayExtensions, "EGL_KHR_no_config_context"))
        fail("the EGL display cannot make a context without a config");

    const bool es = api == GlApi::Es;
    // eglCreateContext makes a context for the API bound to this thread, so the binding has to
    // come first.
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
        fail(es ? "OpenGL ES is not supported" : "desktop OpenGL is not supported");

    // Name and value pairs, ended by EGL_NONE: version 3.3 with the core profile.
    const EGLint desktopAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context =
        eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, es ? esAttributes : desktopAttributes);
    if (context == EGL_NO_CONTEXT)
        fail(es ? "no OpenGL ES 3.0 context could be made" : "no OpenGL 3.3 core context could be made");
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // Read before eglDestroyContext, which would replace the error with its own result; fail()
        // would read it too late.
        const EGLint error = eglGetError();
        // The destructor does not run when a constructor throws, so the context is destroyed by
        // hand here.
        eglDestroyContext(display, context);
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
        throw std::runtime_error(
            std::string("cannot create an offscreen OpenGL context: eglMakeCurrent failed (EGL error ") +
            code + ")");
    }
    display_ = display;
    context_ = context;
}

OffscreenContext::~OffscreenContext() {
    eglBindAPI(api_ == GlApi::Es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    // EGL puts off destroying a context that is still current, so it is released first. If another
    // context is current, it is left alone.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
}

void OffscreenContext::makeCurrent() {
    // EGL keeps the current context per bound API, so bind ours before asking or switching.
    eglBindAPI(api_ == GlApi::Es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    if (eglGetCurrentContext() == context_) return;
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        throw std::runtime_error("cannot make the offscreen OpenGL context current");
}

gl::ProcLoader OffscreenContext::procLoader() const {
    return &eglProc;
}

}  // namespace wf
