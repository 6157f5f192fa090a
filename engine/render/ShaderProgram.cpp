/*
 * Turns a vertex and a fragment source into one linked GL program. The constructor puts the same
 * version header before both sources, compiles each stage, then attaches and links them, throwing
 * at the first step that fails. It calls GL straight away, so a context must be current with its
 * functions loaded before a program is built.
 */
#include "engine/render/ShaderProgram.h"

#include <stdexcept>

namespace wf {

namespace {

// GLSL accepts only white space and comments before #version, so this text has to lead the source.
std::string versionLine(GlApi api) {
    // ES wants a default float precision in fragment shaders, and shadow samplers have none at
    // all; highp is there on every ES 3.0 GPU.
    return api == GlApi::Es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                              "precision highp sampler2DShadow;\n"
                            : "#version 330 core\n";
}

GlShader compile(const std::string& name, GLenum stage, const std::string& source) {
    GlShader shader(gl::CreateShader(stage));
    if (!shader) throw std::runtime_error(name + ": glCreateShader failed");
    const char* text = source.c_str();
    // The null length array tells GL to read the string up to its terminating zero.
    gl::ShaderSource(shader.id(), 1, &text, nullptr);
    gl::CompileShader(shader.id());
    GLint ok = GL_FALSE;
    gl::GetShaderiv(shader.id(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetShaderiv(shader.id(), GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the terminating zero and is 0 when there is no log; keeping
        // at least one character then yields an empty message.
        std::string log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        gl::GetShaderInfoLog(shader.id(), length, nullptr, log.data());
        throw std::runtime_error(name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not compile: " + log.c_str());
    }
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& name, GlApi api, const std::string& vertexSource,
                             const std::string& fragmentSource)
    : name_(name) {
    const std::string header = versionLine(api);
    GlShader vertex = compile(name, GL_VERTEX_SHADER, header + vertexSource);
    GlShader fragment = compile(name, GL_FRAGMENT_SHADER, header + fragmentSource);
    program_ = GlProgram(gl::CreateProgram());
    if (!program_) throw std::runtime_error(name + ": glCreateProgram failed");
    gl::AttachShader(program_.id(), vertex.id());
    gl::AttachShader(program_.id(), fragment.id());
    gl::LinkProgram(program_.id());
    // Stages that compile alone can still fail here, for example when their interfaces do not
    // match.
    GLint ok = GL_FALSE;
    gl::GetProgramiv(program_.id(), GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetProgramiv(program_.id(), GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        gl::GetProgramInfoLog(program_.id(), length, nullptr, log.data());
        throw std::runtime_error(name + " shader program does not link: " + log.c_str());
    }
}

void ShaderProgram::use() const {
    gl::UseProgram(program_.id());
}

// Asks GL on every call and caches nothing, so callers in hot paths may want to keep the result.
GLint ShaderProgram::uniform(const char* name) const {
    return gl::GetUniformLocation(program_.id(), name);
}

}  // namespace wf
