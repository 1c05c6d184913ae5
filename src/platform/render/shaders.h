// The renderer's GLSL, written in the OpenGL ES 3.0 subset: only the #version line differs between a
// desktop's 3.3 core context and a phone's ES 3.0 one.
#pragma once

namespace freeride::shaders {

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;

}  // namespace freeride::shaders
