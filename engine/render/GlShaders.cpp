#include "engine/render/GlShaders.h"

namespace engine::glsl {

// Shared by the lit and sky shaders (placed after their #version line): the
// sRGB curves, tone mapping and the procedural studio environment.
const char* const Version = "#version 330 core\n";

const char* const Common = R"(
uniform vec3 uEnvZenith;
uniform vec3 uEnvHorizon;
uniform vec3 uEnvGround;
uniform float uEnvPanels;
uniform float uEnvExposure;

vec3 ToLinear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c)); }
vec3 ToGamma(vec3 c) { c = max(c, vec3(0.0)); return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c)); }
// Filmic curve (fitted ACES): keeps highlights from clipping harshly.
vec3 ToneMap(vec3 x)
{
    x *= 0.85;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
// Gradient sky with two long light panels overhead and a bright horizon
// band; `blur` widens every edge for rough reflections.
vec3 Environment(vec3 d, float blur)
{
    d = normalize(d);
    float y = d.y;
    vec3 sky = mix(uEnvHorizon, uEnvZenith, smoothstep(0.0, 0.6 + blur, y));
    vec3 ground = mix(uEnvHorizon, uEnvGround, smoothstep(0.0, 0.15 + blur, -y));
    vec3 c = y >= 0.0 ? sky : ground;
    float band = exp(-abs(y) * (40.0 / (1.0 + 20.0 * blur))) * 0.6;
    c += uEnvHorizon * band;
    if (uEnvPanels > 0.0 && y > 0.0) {
        vec2 p = d.xz / max(y, 1e-3);
        float e = 0.05 + blur * 1.5;
        float strip1 = smoothstep(0.35 + e, 0.35 - e * 0.5, abs(p.x - 0.6)) * smoothstep(1.6 + e, 1.6 - e, abs(p.y));
        float strip2 = smoothstep(0.35 + e, 0.35 - e * 0.5, abs(p.x + 0.6)) * smoothstep(1.6 + e, 1.6 - e, abs(p.y));
        float top = smoothstep(0.3, 0.9, y);
        c += vec3(4.0) * uEnvPanels * (strip1 + strip2) * top / (1.0 + blur * 6.0);
    }
    return c * uEnvExposure;
}
)";

const char* const LitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec3 vObjPos;
out vec4 vShadowPos;
void main()
{
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorldPos = world.xyz;
    vNormal = normalize(uNormalMatrix * aNormal);
    vUv = aUv;
    vObjPos = aPos;
    vShadowPos = uShadowMatrix * vec4(world.xyz + vNormal * 0.02, 1.0);
    gl_Position = uViewProj * world;
}
)";

const char* const LitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec3 vObjPos;
in vec4 vShadowPos;
out vec4 fragColor;

uniform int uShader; // 0 Standard, 1 CarPaint, 2 Glass
uniform vec4 uBaseColor; // linear rgb, alpha
uniform sampler2D uMainTex;
uniform float uMetallic;
uniform float uSmoothness;
uniform vec3 uEmission;
uniform sampler2D uBumpMap;
uniform int uHasBump;
uniform float uBumpScale;
uniform int uTransparent;
uniform int uBlendMode;

uniform vec3 uFresnelColor;
uniform vec3 uFresnelColor2;
uniform float uFresnelPower;
uniform float uFresnelPower2;
uniform float uFresnelMetallic;
uniform float uCoat;
uniform float uDust;
uniform vec2 uFlakesTiling;
uniform float uFresnelFlakes;
uniform vec3 uFlakesColor;
uniform float uFlakesBump;
uniform int uHasUv;

uniform int uLightCount;
uniform vec4 uLightPos[4]; // xyz position or direction to the light; w 0 directional, 1 point, 2 spot
uniform vec4 uLightColor[4]; // linear colour x intensity; w range
uniform vec4 uLightSpot[4]; // xyz spot direction, w cos of the half angle
uniform int uShadowLight;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;

uniform int uAmbientMode;
uniform vec3 uAmbSky;
uniform vec3 uAmbEquator;
uniform vec3 uAmbGround;
uniform float uReflection;
uniform vec3 uCameraPos;

const float PI = 3.14159265;

float Hash(vec3 p)
{
    p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
vec3 Hash3(vec3 p) { return vec3(Hash(p), Hash(p + 19.19), Hash(p + 47.77)); }

vec3 Ambient(vec3 n)
{
    if (uAmbientMode == 0) {
        return uAmbSky;
    }
    float y = n.y;
    return y >= 0.0 ? mix(uAmbEquator, uAmbSky, y) : mix(uAmbEquator, uAmbGround, -y);
}

float DistributionGGX(float NdotH, float a)
{
    float a2 = a * a;
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d + 1e-7);
}
float GeometrySmith(float NdotV, float NdotL, float a)
{
    float k = (a + 1.0) * (a + 1.0) / 8.0;
    return (NdotV / (NdotV * (1.0 - k) + k)) * (NdotL / (NdotL * (1.0 - k) + k));
}
vec3 FresnelSchlick(float c, vec3 f0) { return f0 + (1.0 - f0) * pow(1.0 - c, 5.0); }

float Shadow()
{
    if (uShadowLight < 0) {
        return 1.0;
    }
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) {
        return 1.0;
    }
    // 3 x 3 taps, each a bilinear 2 x 2 comparison: a soft edge for 9 lookups.
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.75, p.z - 0.0015));
        }
    }
    return mix(1.0, sum / 9.0, uShadowStrength);
}

void main()
{
    vec4 tex = texture(uMainTex, vUv);
    vec3 albedo = uBaseColor.rgb * ToLinear(tex.rgb);
    float alpha = uBaseColor.a * tex.a;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 v = normalize(uCameraPos - vWorldPos);
    if (uHasBump == 1) {
        // Cotangent frame from screen derivatives: no tangent stream needed.
        vec3 dp1 = dFdx(vWorldPos), dp2 = dFdy(vWorldPos);
        vec2 duv1 = dFdx(vUv), duv2 = dFdy(vUv);
        vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
        vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
        vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
        float invmax = inversesqrt(max(dot(t, t), dot(b, b)) + 1e-12);
        vec3 m = texture(uBumpMap, vUv).xyz * 2.0 - 1.0;
        m.xy *= uBumpScale;
        n = normalize(mat3(t * invmax, b * invmax, n) * m);
    }
    float metallic = clamp(uMetallic, 0.0, 1.0);
    float smooth_ = clamp(uSmoothness, 0.0, 1.0);
    float NdotV = max(dot(n, v), 1e-4);

    // Car paint: colour shifts by view angle, flakes sparkle, the clear coat reflects.
    vec3 flakeN = n;
    float coat = 0.0;
    if (uShader == 1) {
        float facing = 1.0 - NdotV;
        float f1 = pow(facing, max(uFresnelPower, 0.01));
        float f2 = pow(facing, max(uFresnelPower2, 0.01));
        albedo = mix(albedo, uFresnelColor, clamp(f1, 0.0, 1.0));
        albedo = mix(albedo, uFresnelColor2, clamp(f2, 0.0, 1.0));
        metallic = mix(metallic, clamp(uFresnelMetallic, 0.0, 1.0), f1);
        vec3 cellPos = uHasUv == 1 ? vec3(vUv * uFlakesTiling * 20.0, 0.0) : vObjPos * max(uFlakesTiling.x, 1.0) * 12.0;
        vec3 cell = floor(cellPos);
        vec3 r = Hash3(cell) * 2.0 - 1.0;
        flakeN = normalize(n + r * clamp(uFlakesBump, 0.0, 1.0) * 0.9);
        coat = clamp(uCoat, 0.0, 1.0);
        float dust = clamp(uDust, 0.0, 1.0);
        albedo = mix(albedo, vec3(0.32, 0.29, 0.25), dust * 0.8);
        smooth_ = mix(smooth_, 0.25, dust);
        coat *= 1.0 - dust * 0.9;
    }

    float rough = max(1.0 - smooth_, 0.03);
    float a = rough * rough;
    vec3 f0 = mix(vec3(0.04), albedo, metallic);
    vec3 diffuseColor = albedo * (1.0 - metallic);

    vec3 direct = vec3(0.0);
    vec3 coatDirect = vec3(0.0);
    vec3 sparkle = vec3(0.0);
    float shadow = Shadow();
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) {
            break;
        }
        vec3 l;
        float atten = 1.0;
        if (uLightPos[i].w < 0.5) {
            l = normalize(uLightPos[i].xyz);
        } else {
            vec3 d = uLightPos[i].xyz - vWorldPos;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float range = max(uLightColor[i].w, 1e-3);
            float ratio = dist / range;
            float window = clamp(1.0 - ratio * ratio * ratio * ratio, 0.0, 1.0);
            atten = window * window / (1.0 + 25.0 * ratio * ratio) * 4.0;
            if (uLightPos[i].w > 1.5) {
                float c = dot(-l, normalize(uLightSpot[i].xyz));
                float outer = uLightSpot[i].w;
                float inner = mix(outer, 1.0, 0.25);
                atten *= smoothstep(outer, inner, c);
            }
        }
        if (i == uShadowLight) {
            atten *= shadow;
        }
        vec3 radiance = uLightColor[i].rgb * atten;
        float NdotL = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float NdotH = max(dot(n, h), 0.0);
        vec3 F = FresnelSchlick(max(dot(h, v), 0.0), f0);
        vec3 spec = DistributionGGX(NdotH, a) * GeometrySmith(NdotV, NdotL, a) * F / (4.0 * NdotV * NdotL + 1e-4);
        vec3 kd = (1.0 - F) * diffuseColor;
        direct += (kd + spec * PI) * radiance * NdotL;
        if (uShader == 1) {
            float fh = max(dot(flakeN, h), 0.0);
            sparkle += uFlakesColor * pow(fh, 600.0) * 2.0 * radiance * NdotL * clamp(uFresnelFlakes + 0.3, 0.0, 1.5);
            if (coat > 0.0) {
                float ca = 0.03 * 0.03;
                float cs = DistributionGGX(NdotH, ca) * GeometrySmith(NdotV, NdotL, ca) * 0.04 / (4.0 * NdotV * NdotL + 1e-4);
                coatDirect += vec3(cs) * radiance * NdotL * PI * coat;
            }
        }
    }

    vec3 r = reflect(-v, n);
    vec3 ambient = Ambient(n) * diffuseColor;
    vec3 Fr = f0 + (max(vec3(1.0 - rough), f0) - f0) * pow(1.0 - NdotV, 5.0);
    vec3 envSpec = Environment(r, rough) * Fr * uReflection * mix(0.6, 1.0, metallic);
    vec3 color = direct + ambient + envSpec + sparkle;

    if (uShader == 1) {
        float Fc = (0.04 + 0.96 * pow(1.0 - NdotV, 5.0)) * coat;
        color = color * (1.0 - Fc) + Environment(r, 0.02) * Fc * uReflection + coatDirect;
    }
    if (uShader == 2) {
        // Glass: a faint tint that lets the background through, plus
        // reflections and highlights that grow toward grazing angles and
        // stay visible on their own.
        float Fg = 0.04 + 0.96 * pow(1.0 - NdotV, 5.0);
        vec3 highlights = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            if (i >= uLightCount) {
                break;
            }
            vec3 l = uLightPos[i].w < 0.5 ? normalize(uLightPos[i].xyz) : normalize(uLightPos[i].xyz - vWorldPos);
            vec3 h = normalize(l + v);
            float NdotL = max(dot(n, l), 0.0);
            highlights += uLightColor[i].rgb * DistributionGGX(max(dot(n, h), 0.0), a) * 0.04 * NdotL * PI * 0.25;
        }
        vec3 refl = Environment(r, rough) * uReflection * max(Fg, 0.08) + highlights;
        if (uTransparent == 1) {
            float reflAlpha = clamp(dot(refl, vec3(0.33)), 0.0, 1.0);
            color = albedo * Ambient(n) * alpha + refl;
            alpha = clamp(alpha * 0.6 + reflAlpha, 0.0, 1.0);
            color /= max(alpha, 1e-3);
        } else {
            color = albedo * (Ambient(n) + direct) + refl;
        }
    }
    color += uEmission;
    vec3 outColor = ToGamma(ToneMap(color));
    if (uTransparent == 0) {
        alpha = 1.0;
    }
    if (uTransparent == 1 && uBlendMode == 1) {
        outColor *= alpha;
    }
    fragColor = vec4(outColor, alpha);
}
)";

const char* const UnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

const char* const UnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform int uTransparent;
void main()
{
    vec4 c = uColor * texture(uMainTex, vUv) * vColor;
    fragColor = vec4(c.rgb, uTransparent == 1 ? c.a : 1.0);
}
)";

const char* const UiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform int uOverlay;
uniform vec2 uScreenSize;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    if (uOverlay == 1) {
        gl_Position = vec4(aPos.xy / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
    } else {
        gl_Position = uViewProj * vec4(aPos, 1.0);
    }
}
)";

const char* const UiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uCoverage;
void main()
{
    vec4 t = texture(uTex, vUv);
    fragColor = uCoverage == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

const char* const SkyVertex = R"(#version 330 core
out vec2 vNdc;
void main()
{
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const SkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
void main()
{
    vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(p.xyz / p.w - uCameraPos);
    fragColor = vec4(ToGamma(ToneMap(Environment(d, 0.15))), 1.0);
}
)";

const char* const DepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

const char* const DepthFragment = R"(#version 330 core
void main() { }
)";

const char* const OutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec2 uViewportSize;
uniform float uWidth;
void main()
{
    vec4 clip = uViewProj * uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    vec4 clipN = uViewProj * vec4(n, 0.0);
    vec2 dir = length(clipN.xy) > 1e-6 ? normalize(clipN.xy) : vec2(0.0);
    clip.xy += dir * uWidth * 2.0 / uViewportSize * clip.w;
    gl_Position = clip;
}
)";

const char* const OutlineFragment = R"(#version 330 core
out vec4 fragColor;
uniform vec4 uColor;
void main() { fragColor = uColor; }
)";

}
