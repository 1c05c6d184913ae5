/*
 * Builds one GL program from two shader bodies. LinkProgram compiles the vertex stage, then the
 * fragment stage, and links them; a failing step puts its log in the caller's error string through
 * Succeeded. Each failure path deletes what was created before it and returns 0.
 */
#include "platform/render/shader_program.h"

namespace freeride {
namespace {

// False, with the object's info log in `error`, when its `status` says the step failed.
template <class GetParameter, class GetLog>
bool Succeeded(GLuint object, GLenum status, GetParameter getParameter, GetLog getLog, const char* what,
               std::string* error) {
  GLint ok = 0;
  getParameter(object, status, &ok);
  if (ok) return true;
  char log[2048] = {};
  getLog(object, sizeof log, nullptr, log);
  if (error) *error = std::string(what) + ": " + log;
  return false;
}

GLuint Compile(GLenum type, const char* body, const std::string& defines, std::string* error) {
  // GL joins the three strings in order, so the body can test the defines with #ifdef.
  const char* sources[] = {gl::kShaderHeader, defines.c_str(), body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 3, sources, nullptr);
  glCompileShader(s);
  if (Succeeded(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader", error)) return s;
  glDeleteShader(s);
  return 0;
}

}  // namespace

GLuint LinkProgram(const char* vertexBody, const char* fragmentBody, std::string* error,
                   const std::string& defines) {
  GLuint v = Compile(GL_VERTEX_SHADER, vertexBody, defines, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fragmentBody, defines, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The program still holds both shaders, so this only marks them; GL frees them along with the
  // program.
  glDeleteShader(v);
  glDeleteShader(f);
  if (Succeeded(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "program", error)) return p;
  glDeleteProgram(p);
  return 0;
}

}  // namespace freeride
