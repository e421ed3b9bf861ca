#pragma once
// GLSL sources of the renderer, written in the common part of GLSL ES 3.00 and GLSL 3.30; the
// renderer puts the version line (and ES precision) in front, then the macros of ShaderConstants.h
// (MAX_POINT_LIGHTS, INSTANCE_ROW_SHIFT, TEXELS_PER_INSTANCE).

namespace pw::shaders {

// [SECTION] instances ---------------------------------------------------------------------------

/// Instances live in a float texture, TEXELS_PER_INSTANCE texels each, 1 << INSTANCE_ROW_SHIFT to
/// a row: the three rows of the model matrix (an affine transform), then the colour with its alpha and flags packed in w as
/// alpha + 2 unlit + 4 receives-shadows. A mesh's vertex buffer holds `uBatch` copies of the shape
/// with the copy number in aPosition.w, so one GL instance draws uBatch primitives:
/// instance i = uFirstInstance + gl_InstanceID * uBatch + copy.
/// The software rasteriser shades every vertex on the drawing thread, so this stays short.
inline constexpr const char* kInstanceFetch = R"(
layout(location = 0) in vec4 aPosition; // xyz; w: the copy in the batch
uniform highp sampler2D uInstances;
uniform int uFirstInstance;
uniform int uBatch;
ivec2 instanceTexel() {
    int i = uFirstInstance + gl_InstanceID * uBatch + int(aPosition.w);
    return ivec2((i & ((1 << INSTANCE_ROW_SHIFT) - 1)) * TEXELS_PER_INSTANCE, i >> INSTANCE_ROW_SHIFT);
}
)";

// [SECTION] lit primitives ----------------------------------------------------------------------

/// Follows kInstanceFetch. Only the normal and the colour leave the vertex shader: the fragment
/// shader rebuilds the world position from the depth, so the rasteriser sets up two varyings a
/// triangle instead of five. A zero normal marks a flat face (boxes share their corners), whose
/// normal the fragment shader takes from the surface itself.
inline constexpr const char* kMeshVertex = R"(
layout(location = 1) in vec3 aNormal; // bytes, unit length or zero
layout(location = 2) in vec4 aTint;   // bytes
uniform mat4 uViewProj;
out vec3 vNormal;
// Colour and flags are the same at a triangle's three corners: flat, nothing to interpolate.
flat out vec4 vColor;
void main() {
    ivec2 at = instanceTexel();
    vec4 r0 = texelFetch(uInstances, at, 0);
    vec4 r1 = texelFetch(uInstances, at + ivec2(1, 0), 0);
    vec4 r2 = texelFetch(uInstances, at + ivec2(2, 0), 0);
    vec4 c = texelFetch(uInstances, at + ivec2(3, 0), 0);
    vec4 p = vec4(aPosition.xyz, 1.0);
    // The inverse transpose of a rotation-and-scale matrix, without inverting it: M S^-2.
    vec3 n = aNormal / (r0.xyz * r0.xyz + r1.xyz * r1.xyz + r2.xyz * r2.xyz);
    vNormal = vec3(dot(r0.xyz, n), dot(r1.xyz, n), dot(r2.xyz, n));
    vColor = vec4(aTint.a > 0.5 ? aTint.rgb * c.rgb : aTint.rgb, c.a);
    gl_Position = uViewProj * vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
flat in vec4 vColor;         // rgb; alpha + 2 unlit + 4 receives shadows
uniform mat4 uInvViewProj;
uniform vec4 uViewport;      // x, y (pixels), 2 / width, 2 / height
uniform vec3 uCameraPos;
uniform vec4 uBack;          // orthographic cameras: the way back to the camera, and 1; else 0
uniform mat4 uLightViewProj; // orthographic: w = 1
uniform vec3 uLightDir;      // direction the light travels
uniform vec3 uLightColor;    // colour x intensity; zero when there is no sun
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform int uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec2 uShadowBias;    // depth per world unit, world units per texel
uniform vec3 uFog;           // start, end, on
uniform vec3 uFogColor;
uniform int uPointCount;
uniform vec4 uPointPos[MAX_POINT_LIGHTS];   // xyz, range
uniform vec4 uPointColor[MAX_POINT_LIGHTS]; // rgb x intensity
out vec4 fragColor;

float shadowFactor(vec3 world, vec3 n) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = (uLightViewProj * vec4(world, 1.0)).xyz * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Bias in world units, whatever the depth of the light box: a few centimetres, and more the
    // more the surface slants from the light (a texel then spans more depth). Small enough that
    // the floor under a table top half a metre up is still in its shadow.
    float cosine = clamp(dot(n, -uLightDir), 0.05, 1.0);
    float slant = min(sqrt(1.0 - cosine * cosine) / cosine, 4.0);
    float ref = p.z - uShadowBias.x * (0.03 + uShadowBias.y * (0.5 + 1.5 * slant));
    float sum = 0.0;
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, ref));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, ref));
    return 1.0 - uShadowStrength * (1.0 - sum * 0.25);
}

void main() {
    float flags = floor(vColor.a * 0.5);
    float alpha = vColor.a - 2.0 * flags;
    if (flags == 1.0 || flags == 3.0) {
        fragColor = vec4(vColor.rgb, alpha);
        return;
    }
    vec4 h = uInvViewProj * vec4((gl_FragCoord.xy - uViewport.xy) * uViewport.zw - 1.0, gl_FragCoord.z * 2.0 - 1.0, 1.0);
    vec3 world = h.xyz / h.w;
    vec3 toEye = mix(uCameraPos - world, uBack.xyz, uBack.w);
    vec3 n;
    if (dot(vNormal, vNormal) > 0.0) {
        n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
    } else {
        n = normalize(cross(dFdx(world), dFdy(world)));
        if (dot(n, toEye) < 0.0) n = -n;
    }
    float direct = max(dot(n, -uLightDir), 0.0);
    if (direct > 0.0 && flags >= 2.0) direct *= shadowFactor(world, n);
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uLightColor * direct;
    for (int i = 0; i < MAX_POINT_LIGHTS; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - world;
        float dist = length(d);
        float fall = clamp(1.0 - dist / max(uPointPos[i].w, 0.001), 0.0, 1.0);
        light += uPointColor[i].rgb * fall * fall * max(dot(n, d / max(dist, 0.0001)), 0.0);
    }
    vec3 color = vColor.rgb * light;
    if (uFog.z > 0.5) {
        float f = clamp((distance(uCameraPos, world) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, alpha);
}
)";

// [SECTION] shadow depth ------------------------------------------------------------------------

/// Follows kInstanceFetch.
inline constexpr const char* kDepthVertex = R"(
uniform mat4 uLightViewProj;
void main() {
    ivec2 at = instanceTexel();
    vec4 p = vec4(aPosition.xyz, 1.0);
    vec4 world = vec4(dot(texelFetch(uInstances, at, 0), p), dot(texelFetch(uInstances, at + ivec2(1, 0), 0), p),
                      dot(texelFetch(uInstances, at + ivec2(2, 0), 0), p), 1.0);
    gl_Position = uLightViewProj * world;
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
        if (vFill.y <= 0.0) discard;
        // Smooth cut: the distance in pixels along the arc to the fill's edge, over one pixel.
        if (vFill.y < 1.0) c.a *= clamp(0.5 + (vFill.y - shown) * 6.28318530718 * length(vLocal), 0.0, 1.0);
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

} // namespace pw::shaders
