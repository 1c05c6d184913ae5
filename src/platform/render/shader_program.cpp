#include "platform/render/shader_program.h"

namespace freeride {
namespace {

// The one place that names the GLSL dialect: the bodies are kept in the OpenGL ES 3.0 subset, so a
// WebGL2 or phone build changes only this line ("#version 300 es" and a default precision).
constexpr const char* kVersionLine = "#version 330 core\n";

GLuint Compile(GLenum type, const char* body, std::string* error) {
  const char* sources[] = {kVersionLine, body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 2, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint LinkProgram(const char* vertexBody, const char* fragmentBody, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vertexBody, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fragmentBody, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace freeride
