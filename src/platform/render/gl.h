// The one place that knows which OpenGL the game draws with: OpenGL 3.3 core through epoxy on the desktop,
// OpenGL ES 3.0 (WebGL 2) in the browser. The renderer keeps to what the two have in common.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace freeride::gl {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kEmbedded = true;
inline constexpr int kMajor = 3, kMinor = 0;
// ES shaders need a default precision; high, so that both builds compute alike.
inline constexpr const char* kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
#else
inline constexpr bool kEmbedded = false;
inline constexpr int kMajor = 3, kMinor = 3;
inline constexpr const char* kShaderHeader = "#version 330 core\n";
#endif

// The current context's version as major * 10 + minor (33 for 3.3).
inline int ContextVersion() {
#if defined(__EMSCRIPTEN__)
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major * 10 + minor;
#else
  return epoxy_gl_version();
#endif
}

}  // namespace freeride::gl
