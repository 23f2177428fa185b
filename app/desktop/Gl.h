#pragma once
// OpenGL through epoxy, and the little we wrap of it.
#include <epoxy/gl.h>

#include <string>

namespace zav::desktop::gl {

// Compiles and links a program from vertex and fragment sources; throws
// std::runtime_error with the driver's log.
GLuint program(const char* vertexSource, const char* fragmentSource, const char* name);
GLint uniform(GLuint program, const char* name);
// "3.3 (Core Profile) Mesa 22.3.6" and the renderer's name, for messages.
std::string versionText();

}  // namespace zav::desktop::gl
