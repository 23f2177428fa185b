/*
 * Builds GL programs from source text and describes the driver. program compiles both stages
 * through compile, links them and hands the program to the caller, who owns it; a failed compile
 * or link throws with the driver's log. All of it needs a current GL context.
 */
#include "app/desktop/Gl.h"

#include <stdexcept>

namespace zav::desktop::gl {

namespace {
GLuint compile(GLenum kind, const char* source, const char* name) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to 2047 characters and the closing zero.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader \"") + name + "\" does not compile: " + log);
    }
    return s;
}
}  // namespace

GLuint program(const char* vertexSource, const char* fragmentSource, const char* name) {
    GLuint v = compile(GL_VERTEX_SHADER, vertexSource, name);
    GLuint f = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them when the program goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("shader \"") + name + "\" does not link: " + log);
    }
    return p;
}

// Gives -1 for a name the linked program does not use, which the glUniform calls ignore.
GLint uniform(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

std::string versionText() {
    auto text = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        // glGetString returns null on an error, and a std::string cannot be built from that.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("unknown");
    };
    return text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";
}

}  // namespace zav::desktop::gl
