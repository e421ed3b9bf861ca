#pragma once
// GLSL sources of the renderer, written in the common part of GLSL ES 3.00 and GLSL 3.30; the
// renderer puts the version line (and ES precision) in front.

namespace pw::shaders {

// [SECTION] instances ---------------------------------------------------------------------------

/// Instances live in a float texture, six texels each (model columns, colour, flags), 256 to a row.
/// A mesh's vertex buffer holds `uBatch` copies of the shape with the copy number in aCopy, so one
/// GL instance draws uBatch primitives: instance i = uFirstInstance + gl_InstanceID * uBatch + aCopy.
inline constexpr const char* kInstanceFetch = R"(
layout(location = 3) in float aCopy;
uniform highp sampler2D uInstances;
uniform int uFirstInstance;
uniform int uBatch;
ivec2 instanceTexel() {
    int i = uFirstInstance + gl_InstanceID * uBatch + int(aCopy);
    return ivec2((i % 256) * 6, i / 256);
}
mat4 instanceModel(ivec2 at) {
    return mat4(texelFetch(uInstances, at, 0), texelFetch(uInstances, at + ivec2(1, 0), 0),
                texelFetch(uInstances, at + ivec2(2, 0), 0), texelFetch(uInstances, at + ivec2(3, 0), 0));
}
)";

// [SECTION] lit primitives ----------------------------------------------------------------------

/// Follows kInstanceFetch.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTint;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
// Colour and flags are the same at a triangle's three corners (a mesh's parts share no vertices),
// so they are flat: nothing to interpolate. The light's projection is orthographic (w = 1).
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
out vec3 vShadow;
flat out vec2 vFlags;
void main() {
    ivec2 at = instanceTexel();
    mat4 model = instanceModel(at);
    vec4 iColor = texelFetch(uInstances, at + ivec2(4, 0), 0);
    vec4 iParams = texelFetch(uInstances, at + ivec2(5, 0), 0); // unlit, receives shadows, -, -
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // The inverse transpose of a rotation-and-scale matrix, without inverting it: M S^-2.
    mat3 m3 = mat3(model);
    vNormal = m3 * (aNormal / vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2])));
    vColor = aTint.a > 0.5 ? vec4(aTint.rgb * iColor.rgb, iColor.a) : vec4(aTint.rgb, iColor.a);
    vShadow = (uLightViewProj * world).xyz;
    vFlags = iParams.xy;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
in vec3 vShadow;
flat in vec2 vFlags;
uniform vec3 uLightDir;      // direction the light travels
uniform vec3 uLightColor;    // colour x intensity; zero when there is no sun
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform int uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uCameraPos;
uniform vec3 uFog;           // start, end, on
uniform vec3 uFogColor;
uniform int uPointCount;
uniform vec4 uPointPos[4];   // xyz, range
uniform vec4 uPointColor[4]; // rgb x intensity
out vec4 fragColor;

float shadowFactor(vec3 n) {
    if (uShadowOn == 0 || vFlags.y < 0.5) return 1.0;
    vec3 p = vShadow * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0);
    float ref = p.z - (0.0015 + 0.004 * slope);
    float sum = 0.0;
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, ref));
    return 1.0 - uShadowStrength * (1.0 - sum * 0.25);
}

void main() {
    if (vFlags.x > 0.5) {
        fragColor = vColor;
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float direct = max(dot(n, -uLightDir), 0.0);
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uLightColor * direct * shadowFactor(n);
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / max(uPointPos[i].w, 0.001), 0.0, 1.0);
        light += uPointColor[i].rgb * fall * fall * max(dot(n, d / max(dist, 0.0001)), 0.0);
    }
    vec3 color = vColor.rgb * light;
    if (uFog.z > 0.5) {
        float f = clamp((distance(uCameraPos, vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, vColor.a);
}
)";

// [SECTION] shadow depth ------------------------------------------------------------------------

/// Follows kInstanceFetch.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * instanceModel(instanceTexel()) * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// [SECTION] sky ---------------------------------------------------------------------------------

inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, smoothstep(0.0, 0.6, dir.y))
                          : mix(uHorizon, uGround, smoothstep(0.0, 0.15, -dir.y));
    fragColor = vec4(c, 1.0);
}
)";

// [SECTION] lines -------------------------------------------------------------------------------

inline constexpr const char* kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// [SECTION] UI ----------------------------------------------------------------------------------

inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec4 aPosUv;   // pixel x, y; u, v
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aLocal;   // offset from the rect centre (pixels), -, -
layout(location = 3) in vec4 aShape;   // half width, half height, corner radius, mode
layout(location = 4) in vec4 aFill;    // radial, amount, clockwise, -
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
out vec4 vFill;
void main() {
    vUv = aPosUv.zw;
    vColor = aColor;
    vLocal = aLocal.xy;
    vShape = aShape;
    vFill = aFill;
    gl_Position = vec4(aPosUv.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosUv.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
in vec4 vFill;
uniform sampler2D uFont;
uniform sampler2D uImage;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vShape.w > 1.5) {
        float d = texture(uFont, vUv).r;
        float w = max(fwidth(d) * 0.7, 0.01);
        c.a *= smoothstep(0.5 - w, 0.5 + w, d);
    } else if (vShape.w > 0.5) {
        c *= texture(uImage, vUv);
    }
    if (vShape.z > 0.0) {
        vec2 q = abs(vLocal) - vShape.xy + vShape.z;
        float sd = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        c.a *= clamp(0.5 - sd, 0.0, 1.0);
    }
    if (vFill.x > 0.5) {
        // Angle clockwise from the top (pixels grow downwards), 0..1.
        float a = atan(vLocal.x, -vLocal.y) / 6.28318530718;
        if (a < 0.0) a += 1.0;
        float shown = vFill.z > 0.5 ? a : 1.0 - a;
        if (shown > vFill.y) discard;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

} // namespace pw::shaders
