/*
 * GLSL text for five passes: the instanced scene, shadow depth, sky, UI and upscaling. The scene
 * and shadow vertex stages read position and model matrix from the same locations, 0 and 3 to 6,
 * so one vertex layout can feed both. The scene's vertex stage settles each part's colour and
 * shine and projects the light-space position that its fragment stage compares with the shadow
 * map. The sky and upscale stages read no vertex attributes: they build their triangle from
 * gl_VertexID and need a draw of three vertices.
 */
#include "platform/render/shaders.h"

namespace freeride::shaders {

// Per vertex: position, normal, part (which colour: the material's, the rim's or a fixed trim's). Per
// instance: the model matrix, the base colour, emission with the texture scale in w, and the rim colour.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aPart;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iRim;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vAlbedo;
out vec3 vEmission;
out vec4 vShadow;
out float vTextured;
out float vShine;
// The trims' looks are constants the renderer defines before this text (TRIM_n: colour and shine, GLOW_n,
// for parts 2 to 5), so a software GL's vertex stage folds them as it would literals.
void Trim(vec4 look, vec3 glow) {
  vAlbedo = vec4(look.rgb, iColor.a);
  vShine = look.a;
  vEmission += glow;
}
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 scale = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  // The inverse transpose of rotation * scale, without shear.
  vNormal = mat3(model) * (aNormal / max(scale * scale, vec3(1e-8)));
  // Texture coordinates in metres of the object's own surface, projected along its main axis.
  vec3 lp = aPos * scale;
  vec3 an = abs(aNormal);
  vec2 uv = (an.y >= an.x && an.y >= an.z) ? lp.xz : ((an.x >= an.z) ? lp.zy : lp.xy);
  vUv = uv * iEmission.w;
  int part = int(aPart + 0.5);
  vAlbedo = iColor;
  vEmission = iEmission.rgb;
  vTextured = part == 0 ? 1.0 : 0.0;
  vShine = 0.15;
  if (part == 1) { vAlbedo = vec4(iRim.rgb, iColor.a); vShine = 0.6; }
  else if (part == 2) Trim(TRIM_2, GLOW_2);
  else if (part == 3) Trim(TRIM_3, GLOW_3);
  else if (part == 4) Trim(TRIM_4, GLOW_4);
  else if (part == 5) Trim(TRIM_5, GLOW_5);
  vShadow = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// Sunlight, ambient, emission and fog for one pixel. uToSun has to be unit length, since its dot
// product with the normal is used as a cosine. Points beyond the shadow map's sides or far plane
// count as lit. The depth bias grows as the surface turns from the sun, from 0.0015 face on to
// 0.0045 edge on, to keep a surface from shadowing itself. The highlight is multiplied by sun, so
// it vanishes in shadow. Emission is added after lighting but before fog: with a density of 0.01,
// a point 100 units away is about 63% fog colour.
const char* const kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vAlbedo;
in vec3 vEmission;
in vec4 vShadow;
in float vTextured;
in float vShine;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform int uUseTexture;
uniform int uUseShadow;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPos;
layout(location = 0) out vec4 outColor;
float SunVisibility(float ndl) {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - ndl);
  // One linear-filtered compare: the sampler blends four depth tests, softening the edge for free.
  return texture(uShadowMap, vec3(p.xy, p.z - bias));
}
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 albedo = vAlbedo;
  // Uniform branches: a run without a texture or shadows never samples them.
  if (uUseTexture != 0) albedo.rgb *= mix(vec3(1.0), texture(uTexture, vUv).rgb, vTextured);
  float ndl = max(dot(n, uToSun), 0.0);
  float sun = ndl;
  if (uUseShadow != 0) sun *= SunVisibility(ndl);
  // Light from the sky above and a little bounced from the ground below.
  vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
  vec3 lit = albedo.rgb * (ambient + uSunColor * sun);
#ifndef SIMPLE_SHADING  // the lower presets go without the highlight: a sixth of a frame on a software GL
  vec3 view = normalize(uCameraPos - vWorld);
  vec3 h = normalize(view + uToSun);
  // A highlight of power 48 by squaring, far cheaper than pow() on a software rasteriser.
  float s1 = max(dot(n, h), 0.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
  float highlight = s32 * s16 * vShine * sun;
  lit = lit + uSunColor * highlight;
#endif
  vec3 color = lit + vEmission;
  // Per pixel: the ground is a few huge triangles, whose far corners would fog it all if done per vertex.
  float fog = clamp(1.0 - exp(-uFogDensity * length(uCameraPos - vWorld)), 0.0, 1.0);
  outColor = vec4(mix(color, uFogColor, fog), albedo.a);
}
)";

// Depth as the sun sees it. The transform must stay the same as the one behind vShadow in the
// scene's vertex stage, with the same uLightViewProj, or the two depths compared there would not
// belong together.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0));
}
)";

// There is no colour output: the depth written by the rasteriser is all this pass produces.
const char* const kShadowFragment = R"(
void main() {}
)";

// One triangle over the whole screen at the far plane, drawn after the opaque scene so only the
// uncovered pixels pay for it.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProj;
out vec3 vFar;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // The far plane's world point under each corner; between them it interpolates exactly.
  vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
  vFar = far.xyz / far.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root makes the colour leave the horizon quickly: at dir.y 0.25 it is already half way
// to uTop. Below the horizon it darkens to 82% of the horizon colour, reached at dir.y -0.25. Both
// branches give uHorizon at 0, so no seam shows.
const char* const kSkyFragment = R"(
in vec3 vFar;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
layout(location = 0) out vec4 outColor;
void main() {
  vec3 dir = normalize(vFar - uCameraPos);
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 sky = mix(uHorizon, uTop, sqrt(up));
  vec3 below = uHorizon * 0.82;
  outColor = vec4(dir.y >= 0.0 ? sky : mix(uHorizon, below, clamp(-dir.y * 4.0, 0.0, 1.0)), 1.0);
}
)";

// Positions are in uViewport's units, from the bottom left with y up: (0, 0) lands on clip (-1,
// -1) and uViewport itself on (1, 1).
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texture 0 is plain white, so a coloured quad needs no texture at all; the font atlas is alpha only.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;
layout(location = 0) out vec4 outColor;
void main() {
  vec4 c = vColor;
  if (uMode == 1) c.a *= texture(uTexture, vUv).r;
  outColor = c;
}
)";

// The scene drawn below full scale, over the whole frame: one triangle past the screen's corners.
const char* const kUpscaleVertex = R"(
out vec2 vUv;
void main() {
  vUv = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The triangle's far corners have a vUv of 2, but they lie off screen and are clipped, so the
// pixels drawn sample only 0 to 1.
const char* const kUpscaleFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
layout(location = 0) out vec4 outColor;
void main() {
  outColor = texture(uScene, vUv);  // the scene is opaque: its alpha is 1 throughout
}
)";

}  // namespace freeride::shaders
