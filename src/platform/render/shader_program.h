// Compiling and linking the renderer's GLSL. The shaders are written without a #version line; the
// context's own (desktop 3.3 core, or ES 3.0 with its default precisions in the browser) comes from
// render/gl.h and is put in front of every shader here.
#pragma once

#include <string>

#include "platform/render/gl.h"

namespace freeride {

// A linked program from a vertex and a fragment shader's bodies, each after `defines` (lines of
// #define). Costs a compile of each: call once at start-up. Returns 0 with the driver's log in `error`
// when either stage fails to compile or the program fails to link; nothing is left behind.
GLuint LinkProgram(const char* vertexBody, const char* fragmentBody, std::string* error,
                   const std::string& defines = {});

}  // namespace freeride
