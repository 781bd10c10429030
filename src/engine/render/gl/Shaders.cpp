/*
 * Holds the GLSL bodies for meshes, particles and the UI, plus the helper that puts a context's
 * header in front of one. The bodies carry no version line, so they need that header before they
 * can compile. Vertex outputs and fragment inputs pair up by name, and attribute locations are
 * fixed in the text, so buffer layouts set up in C++ must use the same numbers: UIPass::Init, for
 * one, fills locations 0 to 4. Colours leave the fragment shaders premultiplied, which suits
 * blending with GL_ONE and GL_ONE_MINUS_SRC_ALPHA; a sparkle writes half its alpha, so part of its
 * light adds to the background.
 */
#include "engine/render/gl/Shaders.h"

namespace engine::shaders {

// Builds a new string from version line, precision lines and body, in that order. `body` must be a
// null-terminated string with no #version of its own, as the constants below are. `fragment`
// matters only when `gles` is true, since the desktop header is the same for both stages.
std::string WithHeader(const char* body, bool gles, bool fragment) {
    // The version line has to come first: ES 3.00 accepts nothing before it, not even a blank
    // line. Each literal ends in a newline because a preprocessor directive runs to the end of its
    // line.
    std::string s = gles ? "#version 300 es\n" : "#version 330 core\n";
    // ES fragment shaders have no default float precision, so a body that declares a float would
    // not compile without this line. Samplers default to lowp there, hence the second statement,
    // which raises sampler2D to mediump.
    if (gles) s += fragment ? "precision highp float;\nprecision mediump sampler2D;\n" : "precision highp float;\n";
    s += body;
    return s;
}

// ---------------------------------------------------------------- meshes

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uUVTransform;  // scale xy, offset zw
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV * uUVTransform.xy + uUVTransform.zw;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Warm, soft lighting: a hemisphere ambient, wrapped Lambert from the
// directional light, a Blinn-Phong highlight that tightens with glossiness and
// a faint sky-coloured rim on glossy surfaces. Output is premultiplied.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform vec4 uColor;        // straight alpha
uniform sampler2D uTexture; // premultiplied
uniform int uUseTexture;
uniform int uUnlit;
uniform float uGloss;
uniform vec3 uCameraPos;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor;
    base.rgb *= base.a;
    if (uUseTexture == 1) base *= texture(uTexture, vec2(vUV.x, 1.0 - vUV.y));
    if (uUnlit == 1) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorld);
    float ndl = dot(n, uToLight);
    float diffuse = max((ndl + 0.35) / 1.35, 0.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(uToLight + v);
    float shininess = mix(6.0, 180.0, uGloss * uGloss);
    float spec = pow(max(dot(n, h), 0.0), shininess) * uGloss * 1.1 * smoothstep(-0.1, 0.2, ndl);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 4.0) * 0.35 * uGloss;
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse) + (uLightColor * spec + uSky * rim) * base.a;
    fragColor = vec4(min(lit, vec3(base.a + spec)), base.a);
}
)";

// ---------------------------------------------------------------- particles

const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vNormal = aNormal;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Confetti: a flat, two-sided paper lit mostly by the ambient. Sparkles: a
// four-pointed star with a soft glow, half added, half laid over, so they glow
// on dark backgrounds and keep their colour on bright ones.
const char* const kParticleFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform int uSparkle;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
    if (uSparkle == 1) {
        vec2 p = vUV * 2.0 - 1.0;
        float r = length(p);
        float star = max(0.0, 1.0 - abs(p.x * p.y) * 18.0 - r * 0.9);
        float glow = exp(-r * r * 6.0);
        float a = clamp(star + glow * 0.6, 0.0, 1.0) * vColor.a * smoothstep(1.0, 0.7, r);
        fragColor = vec4(vColor.rgb * a, a * 0.5);
        return;
    }
    float lit = 0.78 + 0.32 * abs(dot(normalize(vNormal), uToLight));
    fragColor = vec4(vColor.rgb * lit * vColor.a, vColor.a);
}
)";

// ---------------------------------------------------------------- UI

const char* const kUIVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Rounded rectangles (and circles) are cut by their signed distance, with
// about one pixel of soft edge whatever the scale.
const char* const kUIFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
uniform int uTextureKind;   // 0 none, 1 premultiplied RGBA, 2 coverage
uniform sampler2D uTexture;
out vec4 fragColor;
float roundedRect(vec2 p, vec2 halfSize, float radius) {
    radius = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
void main() {
    vec4 c = vec4(vColor.rgb * vColor.a, vColor.a);
    if (uTextureKind == 1) c *= texture(uTexture, vUV);
    else if (uTextureKind == 2) c *= texture(uTexture, vUV).r;
    if (vShape.w > 0.5) {
        float d = roundedRect(vLocal, vShape.xy, vShape.z);
        float w = max(fwidth(d), 1e-3);
        c *= clamp(0.5 - d / w, 0.0, 1.0);
    }
    fragColor = c;
}
)";

}  // namespace engine::shaders
