/*
 * Builds GLSL source as string constants and hands out a vertex and fragment pair for a material's
 * shader kind; it makes no GL calls itself. Each fragment text starts with one shared prefix
 * holding the version line, the camera, light, fog and time uniforms and the fog function, and the
 * lit and unlit bodies are macros that paste in their declarations and colour expression. The
 * stages of a pair meet through the names and types of their v... variables, so a change to one of
 * those in a vertex text has to be made in the fragments that read it too.
 */
#include "render/gl_shaders.h"

#include "engine/render/material.h"

namespace engine::gl {
namespace {

// Instanced meshes: the model matrix and a tint come per instance (locations 3-7).
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTint;
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // The cofactor matrix is the inverse transpose up to a scale, which the fragment's normalize
  // removes: right for non-uniform scale, without a matrix inverse per vertex.
  mat3 l = mat3(m);
  vNormal = mat3(cross(l[1], l[2]), cross(l[2], l[0]), cross(l[0], l[1])) * aNormal;
  vUv = aUv;
  vTint = aTint;
  gl_Position = uViewProj * w;
}
)";

#define COMMON_FRAGMENT \
  "#version 300 es\n"   \
  "precision highp float;\n"                                                                          \
  "uniform vec3 uCameraPos;\n"                                                                        \
  "uniform vec3 uLightDir;\n"                                                                         \
  "uniform vec3 uLightColor;\n"                                                                       \
  "uniform vec3 uFillDir;\n"                                                                          \
  "uniform vec3 uFillColor;\n"                                                                        \
  "uniform vec3 uAmbientSky;\n"                                                                       \
  "uniform vec3 uAmbientGround;\n"                                                                    \
  "uniform vec3 uFog;\n"                                                                              \
  "uniform vec3 uFogColor;\n"                                                                         \
  "uniform float uTime;\n"                                                                            \
  "vec3 applyFog(vec3 c, vec3 world) {\n"                                                             \
  "  if (uFog.x < 0.5) return c;\n"                                                                   \
  "  float f = clamp((distance(world, uCameraPos) - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);\n" \
  "  return mix(c, uFogColor, f * f);\n"                                                              \
  "}\n"

// Soft shading: wrapped diffuse so that shadowed sides stay bright, a second wrapped term from the
// fill light (black when there is none) that lifts only what the sun leaves dark, so sides turned
// away from the sun keep their colour and sunlit ones do not wash out,
// a hemisphere ambient from sky to ground, and a faint rim for readable silhouettes.
// ALBEDO is the surface colour: textured, or for a material without textures the colours alone
// (what the white texture gives, without its texture coordinates and samples).
#define LIT_FRAGMENT(DECLARATIONS, ALBEDO)                                                                     \
  COMMON_FRAGMENT                                                                                             \
  "in vec3 vWorld;\n"                                                                                         \
  "in vec3 vNormal;\n"                                                                                        \
  "in vec4 vTint;\n"                                                                                          \
  "uniform vec4 uColor;\n" DECLARATIONS                                                                       \
  "out vec4 outColor;\n"                                                                                      \
  "void main() {\n"                                                                                           \
  "  vec4 albedo = " ALBEDO ";\n"                                                                             \
  "  vec3 n = normalize(vNormal);\n"                                                                          \
  "  if (!gl_FrontFacing) n = -n;\n"                                                                          \
  "  float wrap = clamp((dot(n, -uLightDir) + 0.4) / 1.4, 0.0, 1.0);\n"                                       \
  "  float fillWrap = clamp((dot(n, -uFillDir) + 0.5) / 1.5, 0.0, 1.0);\n"                                    \
  "  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);\n"                                     \
  "  vec3 v = normalize(uCameraPos - vWorld);\n"                                                              \
  "  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.12;\n"                                               \
  "  vec3 c = albedo.rgb * (ambient * 0.55 + uLightColor * wrap * 0.6 + uFillColor * fillWrap * (1.0 - wrap)) " \
  "+ rim;\n"                                                                                                  \
  "  outColor = vec4(applyFog(c, vWorld), albedo.a);\n"                                                       \
  "}\n"

// Both samples are multiplied in, so a white texture in either slot leaves the other unchanged.
// The light directions point from the light towards the surface, hence the minus signs in the
// macro. A side facing the sun gets wrap = 1, one edge-on to it 0.4 / 1.4 = 0.29, and wrap reaches
// 0 only at a dot product of -0.4. The rim is added after the albedo multiplication, so it whitens
// dark surfaces too, by 0.12 at most.
const char* kLitFragment = LIT_FRAGMENT("in vec2 vUv;\nuniform sampler2D uMainTex;\nuniform sampler2D uFillTex;\n",
                                        "uColor * vTint * texture(uMainTex, vUv) * texture(uFillTex, vUv)");
// Without the vUv input this still links with kMeshVertex, because a vertex output that the
// fragment does not declare is allowed; an input used here without a matching output would fail.
// uMainTex and uFillTex do not exist in this program, so their locations come back as -1, which
// glUniform calls ignore.
const char* kLitPlainFragment = LIT_FRAGMENT("", "uColor * vTint");

// Both arguments must be string literals, possibly empty for DECLARATIONS, because they are joined
// to the text around them. Fog changes only the rgb part; the alpha of COLOR goes out as it is, so
// blending does not depend on distance.
#define UNLIT_FRAGMENT(DECLARATIONS, COLOR) \
  COMMON_FRAGMENT                           \
  "in vec3 vWorld;\n"                       \
  "in vec4 vTint;\n"                        \
  "uniform vec4 uColor;\n" DECLARATIONS     \
  "out vec4 outColor;\n"                    \
  "void main() {\n"                         \
  "  vec4 c = " COLOR ";\n"                 \
  "  outColor = vec4(applyFog(c.rgb, vWorld), c.a);\n" \
  "}\n"

// Used for textured unlit materials, for sprites and as the fallback in SourceFor. The vNormal
// that kMeshVertex computes is left unread.
const char* kUnlitFragment = UNLIT_FRAGMENT("in vec2 vUv;\nuniform sampler2D uMainTex;\n", "uColor * vTint * texture(uMainTex, vUv)");
// Needs neither texture coordinates nor a bound texture: the result is the material colour times
// the instance tint, then fog.
const char* kUnlitPlainFragment = UNLIT_FRAGMENT("", "uColor * vTint");

// The sky is one triangle over the screen at the far plane; each pixel's view direction picks the
// gradient (ground - equator - sky) and clouds on a plane high above.
const char* kSkyVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamForward;
uniform vec2 uTanHalf;
out vec3 vDir;
void main() {
  vDir = uCamForward + uCamRight * aPos.x * uTanHalf.x + uCamUp * aPos.y * uTanHalf.y;
  gl_Position = vec4(aPos.xy, 1.0, 1.0);
}
)";

// The direction is normalized per pixel because interpolation does not keep unit length. fbm sums
// four octaves with weights 0.5 to 0.0625, so it stays below 0.94: at uCloudCover 0 the edge is 1
// and no cloud shows, while at 0.5 clouds begin at n = 0.5 and are full at 0.68. Adding 0.12 to y
// keeps the cloud plane's coordinates finite at the horizon, where the second smoothstep also
// fades the clouds out. The sample at an offset fakes lighting: a cloud is fully light once n
// exceeds it by 0.05 and fully shadowed at 0.15 below it. applyFog is not called, so fog leaves
// the sky alone.
const char* kSkyFragment = COMMON_FRAGMENT R"(
in vec3 vDir;
uniform vec4 uSkyColor;
uniform vec4 uEquatorColor;
uniform vec4 uGroundColor;
uniform vec4 uCloudsLightColor;
uniform vec4 uCloudsShadowColor;
uniform float uCloudCover;
uniform float uCloudSpeed;
out vec4 outColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
float fbm(vec2 p) {
  float s = 0.0, a = 0.5;
  for (int k = 0; k < 4; ++k) { s += a * noise(p); p = p * 2.03 + vec2(1.7, 9.2); a *= 0.5; }
  return s;
}
void main() {
  vec3 d = normalize(vDir);
  float y = d.y;
  vec3 c = y >= 0.0 ? mix(uEquatorColor.rgb, uSkyColor.rgb, pow(clamp(y, 0.0, 1.0), 0.55))
                    : mix(uEquatorColor.rgb, uGroundColor.rgb, pow(clamp(-y, 0.0, 1.0), 0.45));
  if (y > 0.0) {
    vec2 p = d.xz / (y + 0.12) * 0.9 + vec2(uTime * uCloudSpeed, 0.0);
    float n = fbm(p);
    float lit = fbm(p + vec2(0.18, 0.12));
    float edge = 1.0 - uCloudCover;
    float a = smoothstep(edge, edge + 0.18, n) * smoothstep(0.02, 0.2, y);
    vec3 cloud = mix(uCloudsShadowColor.rgb, uCloudsLightColor.rgb, clamp(0.75 + (n - lit) * 5.0, 0.0, 1.0));
    c = mix(c, cloud, a * 0.92);
  }
  outColor = vec4(c, 1.0);
}
)";

// Water: near and looking down shows the deep colour, far away and at grazing angles the far
// colour; moving ripples tilt the normal for a sun glint.
const char* kWaterFragment = COMMON_FRAGMENT R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
uniform vec4 uColor;
uniform vec4 uDeepColor;
uniform float uWaveScale;
out vec4 outColor;
void main() {
  vec2 p = vWorld.xz * max(uWaveScale, 0.01);
  float t = uTime;
  vec3 n = normalize(vec3(sin(p.x * 1.3 + t * 1.1) * 0.05 + sin(p.y * 0.7 + p.x * 0.4 + t * 0.8) * 0.04, 1.0,
                          cos(p.y * 1.1 - t * 0.9) * 0.05 + sin(p.x * 0.5 - p.y * 0.9 + t * 0.6) * 0.04));
  vec3 toEye = uCameraPos - vWorld;
  vec3 v = normalize(toEye);
  float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
  float far = clamp(length(toEye) / 150.0, 0.0, 1.0);
  vec3 c = mix(uDeepColor.rgb, uColor.rgb, clamp(fresnel * 0.85 + far, 0.0, 1.0));
  vec3 h = normalize(-uLightDir + v);
  c += uLightColor * pow(max(dot(n, h), 0.0), 200.0) * 0.5;
  outColor = vec4(applyFog(c, vWorld), uColor.a * vTint.a);
}
)";

// Positions arrive in world space, with no model matrix, so each quad's corners must be placed
// before upload. Locations 0, 2 and 7 are those kMeshVertex gives to position, texture coordinates
// and tint; keep the two in step when renumbering.
const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vTint;
void main() {
  vWorld = aPos;
  vUv = aUv;
  vTint = aTint;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Round soft dots, so that particles need no texture.
const char* kParticleFragment = COMMON_FRAGMENT R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vTint;
uniform vec4 uColor;
uniform sampler2D uMainTex;
out vec4 outColor;
void main() {
  float r = length(vUv - vec2(0.5));
  vec4 c = uColor * vTint * texture(uMainTex, vUv);
  c.a *= smoothstep(0.5, 0.3, r);
  outColor = c;
}
)";

}  // namespace

// The returned pointers refer to string literals, which live as long as the program, so the caller
// must not free them and may keep them.
ShaderSource SourceFor(int kind, bool textured) {
  // These two tests have to come before the switch, which would return the textured variants. For
  // the other kinds `textured` falls through without effect.
  if (!textured && static_cast<ShaderKind>(kind) == ShaderKind::Lit) return {kMeshVertex, kLitPlainFragment};
  if (!textured && static_cast<ShaderKind>(kind) == ShaderKind::Unlit) return {kMeshVertex, kUnlitPlainFragment};
  // There is no default label, so a compiler that checks enum switches can warn when a new
  // ShaderKind has no case here.
  switch (static_cast<ShaderKind>(kind)) {
    case ShaderKind::Lit: return {kMeshVertex, kLitFragment};
    case ShaderKind::Unlit: return {kMeshVertex, kUnlitFragment};
    // kSkyVertex writes z = w = 1, a depth of exactly 1.0 with the default depth range. Against a
    // buffer cleared to 1.0 it passes GL_LEQUAL but not GL_LESS.
    case ShaderKind::Sky: return {kSkyVertex, kSkyFragment};
    // Water shares the instanced mesh vertex stage, so it needs the matrix and tint attributes as
    // well. Its ripples follow world x and z, so neighbouring tiles join without a seam, and from
    // 150 units away the colour is entirely uColor.
    case ShaderKind::Water: return {kMeshVertex, kWaterFragment};
    case ShaderKind::Sprite: return {kMeshVertex, kUnlitFragment};  // sprites are unlit quads
    // The texture is multiplied in, so a plain dot needs white bound. No fog is applied to
    // particles.
    case ShaderKind::Particle: return {kParticleVertex, kParticleFragment};
  }
  // Reached when the integer matches no case; the caller then still gets a usable pair instead of
  // null pointers.
  return {kMeshVertex, kUnlitFragment};
}

}  // namespace engine::gl
