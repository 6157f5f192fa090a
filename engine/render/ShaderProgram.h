#pragma once
// A linked GLSL program. Sources are written once, without a version line, in the common
// subset of GLSL 3.30 core and GLSL ES 3.00; the line is chosen when the program is built.

#include "engine/render/GlContext.h"
#include "engine/render/GlHandle.h"

#include <string>

namespace wf {

class ShaderProgram {
public:
    /// Compiles and links for `api`; throws std::runtime_error with `name` and the driver's log.
    ShaderProgram(const std::string& name, GlApi api, const std::string& vertexSource,
                  const std::string& fragmentSource);

    void use() const;
    /// Location of a uniform, -1 when the program does not use it (setting -1 is a no-op in GL).
    GLint uniform(const char* name) const;
    GLuint id() const { return program_.id(); }

private:
    std::string name_;
    GlProgram program_;
};

}  // namespace wf
