/*
 * Defines the shared OpenGL pointers as null, fills them through the caller's loader, and turns
 * recorded GL errors into exceptions.
 */
#include "engine/render/Gl.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace wf::gl {

#define WF_GL_DEFINE(type, name) type name = nullptr;
WF_GL_FUNCTIONS(WF_GL_DEFINE)
#undef WF_GL_DEFINE

void loadFunctions(ProcLoader loader) {
#define WF_GL_LOAD(type, name)                         \
    name = reinterpret_cast<type>(loader("gl" #name)); \
    if (!name) throw std::runtime_error("OpenGL function gl" #name " is not available");
    WF_GL_FUNCTIONS(WF_GL_LOAD)
#undef WF_GL_LOAD
}

// Only the first error is reported. The drain is capped at 16 reads so a context that keeps
// returning errors cannot hang it.
void checkError(const char* where) {
    const GLenum first = GetError();
    if (first == GL_NO_ERROR) return;
    // Drain the queue so the next check reports only new errors.
    for (int i = 0; i < 16 && GetError() != GL_NO_ERROR; ++i) {
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", first);
    throw std::runtime_error(std::string("OpenGL error ") + code + " in " + where);
}

}  // namespace wf::gl
