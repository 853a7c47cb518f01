/*
 * Holds the GLSL sources as raw strings. Those starting with #version compile alone; the rest are
 * bodies that need Version and Common in front, and the room, filter and table bakes also need
 * Bake as their prelude. The baked path draws the studio room onto cube faces, filters it by
 * roughness and into irradiance, and LitFragment reads the results with the BRDF table when uIbl
 * is 1. Colours stay linear until ToneMap and then ToGamma run at the end of the lit and sky
 * bodies, so the bloom passes read display values.
 */
#include "engine/render/GlShaders.h"

namespace engine::glsl {

// Shared by the lit, sky and bake shaders (placed after their #version
// line): the sRGB curves, tone mapping, the gradient sky and the GGX lobe.
const char* const Version = "#version 330 core\n";

// ToneMap's neutral path subtracts an offset from all channels. Below 0.08 the smallest channel x
// becomes 6.25 * x * x, which reaches 0.04 at 0.08 and so meets the constant offset without a
// step. A grey of 1.0 at exposure 1 becomes 0.96, passes the 0.76 shoulder, and is compressed to 1
// - 0.0576 / 0.44, about 0.87. Larger inputs approach 1 without reaching it. DistributionGGX takes
// the squared roughness, so callers square it first. Environment already includes uEnvExposure,
// and ToneMap applies uExposure on top.
const char* const Common = R"(
uniform vec3 uEnvZenith;
uniform vec3 uEnvHorizon;
uniform vec3 uEnvGround;
uniform float uEnvPanels;
uniform float uEnvExposure;
uniform float uExposure;
// 0 the neutral curve, 1 the filmic one (a camera's post-processing profile).
uniform int uToneMapper;

const float PI = 3.14159265;

// Every pow base and sqrt argument below is clamped: a base a rounding error
// below zero gives NaN, which reaches the screen as a black pixel.
vec3 ToLinear(vec3 c) { c = max(c, vec3(0.0)); return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c)); }
vec3 ToGamma(vec3 c) { c = max(c, vec3(0.0)); return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c)); }
float Pow5(float x) { x = clamp(x, 0.0, 1.0); float x2 = x * x; return x2 * x2 * x; }
vec3 SafeNormalize(vec3 v, vec3 fallback) { float d = dot(v, v); return d > 1e-12 ? v * inversesqrt(d) : fallback; }

// A neutral tone curve: linear up to a shoulder, so mid-tones keep their hue
// and saturation; above it the peak is compressed with the hue kept, and only
// the brightest colours drift toward white.
vec3 FilmicCurve(vec3 x)
{
    // A fitted film response: a toe in the shadows and a long shoulder.
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 ToneMap(vec3 color)
{
    color = max(color * uExposure, vec3(0.0));
    if (uToneMapper == 1) {
        return FilmicCurve(color);
    }
    const float startCompression = 0.8 - 0.04;
    const float desaturation = 0.15;
    float x = min(color.r, min(color.g, color.b));
    float offset = x < 0.08 ? x - 6.25 * x * x : 0.04;
    color -= offset;
    float peak = max(color.r, max(color.g, color.b));
    if (peak < startCompression) {
        return color;
    }
    const float d = 1.0 - startCompression;
    float newPeak = 1.0 - d * d / (peak + d - startCompression);
    color *= newPeak / peak;
    float g = 1.0 - 1.0 / (desaturation * (peak - newPeak) + 1.0);
    return mix(color, vec3(newPeak), g);
}
// Gradient sky with two long light panels overhead and a bright horizon
// band; `blur` widens every edge for rough reflections.
vec3 Environment(vec3 d, float blur)
{
    d = SafeNormalize(d, vec3(0.0, 1.0, 0.0));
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
float DistributionGGX(float NdotH, float a)
{
    float a2 = a * a;
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d + 1e-7);
}
)";

// The studio bake: what the image lighting is filtered from.
const char* const Bake = R"(
uniform int uFace;
// The world direction of a cube face's pixel at `p` (-1..1), as GL's cube
// lookup reads it back.
vec3 CubeDir(vec2 p)
{
    if (uFace == 0) return normalize(vec3(1.0, -p.y, -p.x));
    if (uFace == 1) return normalize(vec3(-1.0, -p.y, p.x));
    if (uFace == 2) return normalize(vec3(p.x, 1.0, p.y));
    if (uFace == 3) return normalize(vec3(p.x, -1.0, -p.y));
    if (uFace == 4) return normalize(vec3(p.x, -p.y, 1.0));
    return normalize(vec3(-p.x, -p.y, -1.0));
}
float RadicalInverse(uint bits)
{
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
}
vec3 ImportanceSampleGGX(uint i, uint count, vec3 n, float a)
{
    float phi = 2.0 * PI * float(i) / float(count);
    float xi = RadicalInverse(i);
    float cosTheta = sqrt(clamp((1.0 - xi) / (1.0 + (a * a - 1.0) * xi), 0.0, 1.0));
    float sinTheta = sqrt(clamp(1.0 - cosTheta * cosTheta, 0.0, 1.0));
    vec3 up = abs(n.z) < 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(up, n));
    vec3 b = cross(n, t);
    return normalize(t * (sinTheta * cos(phi)) + b * (sinTheta * sin(phi)) + n * cosTheta);
}
// The room's radiance as multiples of the environment's colours: the walls
// far below the horizon colour, the floor as bright as the drawn studio
// floor under its lights (a brighter one would lay a white veil over every
// flank that mirrors it), the soft boxes well above both.
const float RoomWalls = 0.05;
const float RoomFloor = 6.5;
const float OverheadBox = 3.0;
const float StripBox = 2.1;
const float HighWallBand = 0.2;
float SoftRect(vec2 p, vec2 halfSize, float soft)
{
    vec2 q = abs(p) - halfSize;
    return 1.0 - smoothstep(-soft, soft, max(q.x, q.y));
}
// A neutral grey room, dim so that what a glossy body mirrors is mostly
// dark and its colour reads true: the floor is as bright as the lit studio
// floor, the walls and ceiling stay dark, and the light comes from one large
// soft box overhead and four tall strip boxes standing off the model's four
// sides, which draw long lines along the body's curves. A faint band runs
// round the walls between about 30 and 50 degrees up: a bonnet tilted toward
// the camera mirrors it, a flat roof (which mirrors the walls at the camera's
// own height) does not.
vec3 StudioRoom(vec3 d)
{
    float y = d.y;
    // NOTE: the floor is one grey out to the horizon. Blending it toward the
    // horizon colour there, times the floor's factor, made a glowing rim
    // brighter than any soft box, which every flank and side pane mirrored.
    vec3 c = y >= 0.0 ? mix(uEnvHorizon, uEnvZenith, smoothstep(0.0, 0.7, y)) * RoomWalls : uEnvGround * RoomFloor;
    c = vec3(dot(c, vec3(0.2126, 0.7152, 0.0722)));
    float boxes = 0.0;
    if (y > 0.2) {
        boxes += SoftRect(d.xz / y, vec2(0.6, 0.9), 0.2) * OverheadBox;
    }
    float around = length(d.xz);
    float azimuth = around > 1e-5 ? atan(d.z, d.x) : 0.0;
    float height = asin(clamp(y, -1.0, 1.0));
    boxes += (smoothstep(0.45, 0.55, height) - smoothstep(0.85, 0.95, height)) * HighWallBand;
    for (int k = 0; k < 4; ++k) {
        float at = float(k) * 0.5 * PI;
        float off = abs(mod(azimuth - at + PI, 2.0 * PI) - PI);
        boxes += SoftRect(vec2(off, height - 0.3), vec2(0.2, 0.38), 0.08) * StripBox;
    }
    return (c + vec3(boxes * uEnvPanels)) * uEnvExposure;
}
)";

// Mesh locations must match the streams MeshOf sets up: 0 position, 1 normal, 2 uv, 3 colour. This
// source compiles without Common, so SafeNormalize and the other helpers are not available here;
// the fragment stage normalizes again, because interpolation shortens normals. The shadow position
// is moved 0.02 world units along the normal, which keeps a lit surface from shadowing itself
// through limited depth precision. vObjPos passes on the untransformed position, so paint flakes
// on a mesh without uvs stay fixed to the body while it moves.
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

// The order in main matters: paint tints and dust change albedo, metallic and smoothness before
// rough, f0 and diffuseColor are derived from them. Diffuse light carries no 1 / PI, so specular
// is multiplied by PI to match. Point and spot lights fade to zero at their range: at half range
// the window is 0.9375, and the factor is 0.879 / 7.25 * 4, about 0.48. Roughness stops at 0.03 so
// that highlights keep a finite size. Transparent glass in blend modes 0 and 1 returns early with
// premultiplied colour, skipping the common ending, so a change made there does not reach it.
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
uniform sampler2D uOcclusionMap;
uniform int uHasOcclusion;
uniform int uHasCabin;
uniform mat4 uCabinFromWorld;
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

// Image lighting (the baked studio) when uIbl is 1; the gradient sky and the
// ambient colours otherwise.
uniform int uIbl;
uniform samplerCube uEnvSpecular;
uniform samplerCube uEnvIrradiance;
uniform sampler2D uBrdfLut;
uniform float uEnvMaxLod;

// The paint's view-dependent tints are authored strong; at full strength they
// wash the base colour out, so only this share of them is laid on.
const float TintShare = 0.15;
const float CoatRoughness = 0.04;
// And the glass's reflection: a side pane mirrors the bright floor, and at
// full strength that veil hides the cabin, so seven tenths of it are laid on.
const float GlassReflectionShare = 0.7;

// Inside a cabin the ambient and room light come in through the panes
// only: this share of them reaches a surface deep under the roof.
const float CabinLight = 0.7;

// How deep a point lies in its model's cabin, 0 to 1: full within the panes'
// footprint and well below the roof, fading out toward the panes and the
// roof so the body's shell keeps its light; below the panes it stays full.
float CabinDepth()
{
    if (uHasCabin == 0) {
        return 0.0;
    }
    vec3 q = (uCabinFromWorld * vec4(vWorldPos, 1.0)).xyz;
    return (1.0 - smoothstep(0.7, 1.0, abs(q.x))) * (1.0 - smoothstep(0.7, 1.0, abs(q.z))) * (1.0 - smoothstep(0.4, 1.0, q.y));
}

float Hash(vec3 p)
{
    p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
vec3 Hash3(vec3 p) { return vec3(Hash(p), Hash(p + 19.19), Hash(p + 47.77)); }

vec3 Ambient(vec3 n)
{
    if (uIbl == 1) {
        return texture(uEnvIrradiance, n).rgb;
    }
    if (uAmbientMode == 0) {
        return uAmbSky;
    }
    float y = n.y;
    return y >= 0.0 ? mix(uAmbEquator, uAmbSky, y) : mix(uAmbEquator, uAmbGround, -y);
}

// What a surface of roughness `rough` reflects along `r`.
vec3 Reflection(vec3 r, float rough)
{
    return uIbl == 1 ? textureLod(uEnvSpecular, r, rough * uEnvMaxLod).rgb : Environment(r, rough);
}

// The environment's specular weight of F0, the split-sum way when lit by the
// studio; `grazing` weighs the white rise toward grazing angles.
vec3 EnvBrdf(vec3 f0, float NdotV, float rough, float grazing)
{
    if (uIbl == 1) {
        vec2 ab = texture(uBrdfLut, vec2(NdotV, rough)).rg;
        return f0 * ab.x + ab.y * grazing;
    }
    return f0 + (max(vec3(1.0 - rough), f0) - f0) * Pow5(1.0 - NdotV) * grazing;
}

float GeometrySmith(float NdotV, float NdotL, float a)
{
    float k = (a + 1.0) * (a + 1.0) / 8.0;
    return (NdotV / (NdotV * (1.0 - k) + k)) * (NdotL / (NdotL * (1.0 - k) + k));
}
vec3 FresnelSchlick(float c, vec3 f0, float grazing) { return f0 + (1.0 - f0) * Pow5(1.0 - c) * grazing; }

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
    float occlusion = (uHasOcclusion == 1 ? texture(uOcclusionMap, vUv).r : 1.0) * mix(1.0, CabinLight, CabinDepth());
    vec3 n = SafeNormalize(vNormal, vec3(0.0, 1.0, 0.0));
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 v = SafeNormalize(uCameraPos - vWorldPos, n);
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
        n = SafeNormalize(mat3(t * invmax, b * invmax, n) * m, n);
    }
    float metallic = clamp(uMetallic, 0.0, 1.0);
    float smooth_ = clamp(uSmoothness, 0.0, 1.0);
    float NdotV = clamp(dot(n, v), 1e-4, 1.0);

    // Car paint: a faint colour shift by view angle, flakes that glint only
    // where they are big enough on screen, and the clear coat on top.
    vec3 flakeN = n;
    float flakeShare = 0.0;
    float coat = 0.0;
    if (uShader == 1) {
        float facing = 1.0 - NdotV;
        float f1 = pow(clamp(facing, 0.0, 1.0), max(uFresnelPower, 0.01));
        float f2 = pow(clamp(facing, 0.0, 1.0), max(uFresnelPower2, 0.01));
        albedo = mix(albedo, uFresnelColor, f1 * TintShare);
        albedo = mix(albedo, uFresnelColor2, f2 * TintShare);
        metallic = mix(metallic, clamp(uFresnelMetallic, 0.0, 1.0), f1 * TintShare);
        vec3 cellPos = uHasUv == 1 ? vec3(vUv * uFlakesTiling * 20.0, 0.0) : vObjPos * max(uFlakesTiling.x, 1.0) * 12.0;
        // Cells per pixel: a flake smaller than a pixel would only alias into
        // specks, so it fades out and the paint shows its averaged colour.
        float footprint = max(length(dFdx(cellPos)), length(dFdy(cellPos)));
        flakeShare = 1.0 - smoothstep(0.35, 0.9, footprint);
        vec3 r = Hash3(floor(cellPos)) * 2.0 - 1.0;
        flakeN = SafeNormalize(n + r * clamp(uFlakesBump, 0.0, 1.0) * 0.9, n);
        coat = clamp(uCoat, 0.0, 1.0);
        float dust = clamp(uDust, 0.0, 1.0);
        albedo = mix(albedo, vec3(0.32, 0.29, 0.25), dust * 0.8);
        smooth_ = mix(smooth_, 0.25, dust);
        coat *= 1.0 - dust * 0.9;
    }

    float rough = max(1.0 - smooth_, 0.03);
    float a = rough * rough;
    // Under a clear coat the paint meets varnish, not air: its own dielectric
    // reflection, the rise toward grazing angles too, all but vanishes, and
    // the coat alone lays the white sheen. The metal flakes' share keeps it.
    vec3 f0 = mix(vec3(0.04 * (1.0 - coat)), albedo, metallic);
    float grazing = mix(1.0 - coat, 1.0, metallic);
    vec3 diffuseColor = albedo * (1.0 - metallic);

    vec3 direct = vec3(0.0);
    vec3 coatDirect = vec3(0.0);
    vec3 glint = vec3(0.0);
    vec3 highlights = vec3(0.0);
    float shadow = Shadow();
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) {
            break;
        }
        vec3 l;
        float atten = 1.0;
        if (uLightPos[i].w < 0.5) {
            l = SafeNormalize(uLightPos[i].xyz, n);
        } else {
            vec3 d = uLightPos[i].xyz - vWorldPos;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float range = max(uLightColor[i].w, 1e-3);
            float ratio = dist / range;
            float window = clamp(1.0 - ratio * ratio * ratio * ratio, 0.0, 1.0);
            atten = window * window / (1.0 + 25.0 * ratio * ratio) * 4.0;
            if (uLightPos[i].w > 1.5) {
                float c = dot(-l, SafeNormalize(uLightSpot[i].xyz, -l));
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
        // A light straight behind the surface has no half vector: the view stands in.
        vec3 h = SafeNormalize(l + v, v);
        float NdotH = clamp(dot(n, h), 0.0, 1.0);
        vec3 F = FresnelSchlick(clamp(dot(h, v), 0.0, 1.0), f0, grazing);
        float D = DistributionGGX(NdotH, a);
        vec3 spec = D * GeometrySmith(NdotV, NdotL, a) * F / (4.0 * NdotV * NdotL + 1e-4);
        vec3 kd = (1.0 - F) * diffuseColor;
        direct += (kd + spec * PI) * radiance * NdotL;
        highlights += radiance * D * 0.04 * NdotL * PI * 0.25;
        if (uShader == 1) {
            float fh = clamp(dot(flakeN, h), 0.0, 1.0);
            glint += uFlakesColor * pow(fh, 80.0) * 0.5 * radiance * NdotL * clamp(uFresnelFlakes + 0.3, 0.0, 1.5) * flakeShare;
            if (coat > 0.0) {
                float ca = CoatRoughness * CoatRoughness;
                float cs = DistributionGGX(NdotH, ca) * GeometrySmith(NdotV, NdotL, ca) * 0.04 / (4.0 * NdotV * NdotL + 1e-4);
                coatDirect += vec3(cs) * radiance * NdotL * PI * coat;
            }
        }
    }

    vec3 r = reflect(-v, n);
    vec3 irradiance = Ambient(n);
    vec3 single = EnvBrdf(f0, NdotV, rough, grazing);
    vec3 ambient = irradiance * diffuseColor * occlusion;
    vec3 envSpec = Reflection(r, rough) * single * uReflection * occlusion;
    if (uIbl == 0) {
        envSpec *= mix(0.6, 1.0, metallic);
    } else {
        // Multiple bounces inside the microsurface return the energy a single
        // GGX bounce loses, tinted by F0, so a rough metal does not darken.
        vec2 ab = texture(uBrdfLut, vec2(NdotV, rough)).rg;
        float ems = clamp(1.0 - ab.x - ab.y, 0.0, 1.0);
        vec3 favg = f0 + (1.0 - f0) / 21.0;
        vec3 multi = single * favg / (1.0 - ems * favg) * ems;
        envSpec += multi * irradiance * uReflection * occlusion;
        // The diffuse is the dielectric share's, and what that share's own
        // surface reflects does not also enter it; the metal share has no
        // diffuse, so its colour must not dim the base.
        float dielectricF0 = 0.04 * (1.0 - coat);
        float dielectricReflected = dielectricF0 * ab.x + ab.y * (1.0 - coat);
        float dielectricFavg = dielectricF0 + (1.0 - dielectricF0) / 21.0;
        dielectricReflected *= 1.0 + dielectricFavg * ems / (1.0 - ems * dielectricFavg);
        ambient *= 1.0 - dielectricReflected;
    }
    vec3 color = direct + ambient + envSpec + glint;

    if (uShader == 1) {
        float Fc = (0.04 + 0.96 * Pow5(1.0 - NdotV)) * coat;
        color = color * (1.0 - Fc) + Reflection(r, CoatRoughness) * Fc * uReflection * occlusion + coatDirect;
    }
    if (uShader == 2) {
        // Glass: a tinted pane over what lies behind, with the reflection
        // and the highlights laid on top of it.
        float Fg = 0.04 + 0.96 * Pow5(1.0 - NdotV);
        vec3 refl = Reflection(r, rough) * uReflection * (uIbl == 1 ? EnvBrdf(vec3(0.04), NdotV, rough, 1.0) * GlassReflectionShare : vec3(max(Fg, 0.08))) + highlights;
        if (uTransparent == 1 && uBlendMode <= 1) {
            // Written premultiplied: the tint covers `cover` of the
            // background, and the reflection only adds light. It is added
            // in gamma as the step it makes over a dark interior.
            float cover = clamp(alpha * (1.0 - Fg), 0.0, 1.0);
            vec3 tint = ToGamma(ToneMap(albedo * Ambient(n) + uEmission));
            const vec3 Behind = vec3(0.05);
            vec3 lift = ToGamma(ToneMap(Behind + refl)) - ToGamma(ToneMap(Behind));
            fragColor = vec4(tint * cover + lift, cover);
            return;
        }
        if (uTransparent == 1) {
            color = albedo * Ambient(n) + refl;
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

// Uses the mesh layout of MeshOf without the normal at location 1. When a mesh has no colours,
// MeshOf switches off location 3, and the shader then reads the context's constant value for that
// attribute. GL starts that value as black with alpha 1, and UnlitFragment multiplies by it, so it
// has to be set to white for uColor and the texture to show unchanged.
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

// The product is written without ToneMap or ToGamma, so uColor and the vertex colour are taken as
// display values, unlike uBaseColor in LitFragment, which is linear. The colour is not multiplied
// by alpha, so blending has to apply the alpha itself. With a uColor alpha of 0.5, a texel alpha
// of 0.5 and a vertex alpha of 1, a transparent draw writes 0.25, while an opaque one writes 1
// whatever the inputs were.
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

// The red/cyan anaglyph of two eye pictures, in their gamma-encoded values:
// red from the left eye, green and blue from the right, each through its
// gain and gamma, minus a share of the other eye's channels (ghosting
// compensation), then lifted by the black depth. Neutral settings (gains and
// gammas 1, compensations and black depth 0) give a plain channel split.
const char* const AnaglyphFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform sampler2D uLeftEye;
uniform sampler2D uRightEye;
uniform vec4 uLeftEyeST;
uniform vec4 uRightEyeST;
uniform float uRedGain;
uniform float uRedGamma;
uniform float uRedCompensation;
uniform float uCyanGain;
uniform float uCyanGamma;
uniform float uCyanCompensation;
uniform float uBlackDepth;
void main()
{
    vec2 uv = vNdc * 0.5 + 0.5;
    vec3 l = texture(uLeftEye, uv * uLeftEyeST.xy + uLeftEyeST.zw).rgb;
    vec3 r = texture(uRightEye, uv * uRightEyeST.xy + uRightEyeST.zw).rgb;
    float red = clamp(uRedGain * pow(l.r, uRedGamma) + uRedCompensation * 0.5 * (r.g + r.b), 0.0, 1.0);
    vec2 cyan = clamp(uCyanGain * pow(r.gb, vec2(uCyanGamma)) + uCyanCompensation * l.r, 0.0, 1.0);
    fragColor = vec4(uBlackDepth + (1.0 - uBlackDepth) * vec3(red, cyan), 1.0);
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

// In coverage mode the texture is a mask: the vertex colour gives the hue and the red channel
// scales its alpha, so a colour alpha of 0.8 over a texel of 0.5 gives 0.4. TextureName's swizzle
// for R8 textures keeps red in place, so they work here as masks and also, in the other mode, as
// opaque grey pictures. The output is not premultiplied, and no gamma conversion takes place.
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

// Needs no vertex buffer, just a draw of three vertices with some vertex array bound, as the core
// profile demands. IDs 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3): one triangle that covers the
// screen, with the excess clipped away, so vNdc runs from -1 to 1 over the visible part. Depth
// lands exactly on the far plane, which is also the value ClearTarget writes, so a strict
// less-than depth test would reject every pixel. The other bodies that read vNdc need a vertex
// stage with this output.
const char* const SkyVertex = R"(#version 330 core
out vec2 vNdc;
void main()
{
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Takes the pixel's point on the far plane back to world space, divides by w, and looks from the
// camera toward it. uInvViewProj must be the inverse of the matrix the scene is drawn with, and
// uCameraPos must belong to the same view, or the horizon drifts against the models. The fixed
// blur of 0.15 softens the horizon and the light panels. Exposure and tone mapper uniforms should
// match those given to the lit program, because both end in the same ToneMap and ToGamma. The
// gradient is drawn here, not the baked studio room.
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

// Reads only the position, so any vertex array from MeshOf will do, whatever optional streams it
// has. The matrices are multiplied in a different order from LitVertex, which transforms to world
// space first. Rounding can therefore differ in the last bits, and a later pass should not count
// on exactly equal depths between the two.
const char* const DepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// Depth is written by the fixed pipeline, so main has nothing to do. No colour output is declared,
// so an attached colour buffer would receive undefined values unless colour writes are masked.
// Nothing is discarded either: the transparent parts of a texture still count as solid in the
// depth buffer.
const char* const DepthFragment = R"(#version 330 core
void main() { }
)";

// Pushes each vertex outward on screen by uWidth pixels. Clip space spans 2 units across the
// viewport, so 2 pixels at a width of 800 are 2 * 2 / 800 = 0.005; multiplying by clip.w cancels
// the later perspective divide, so the line keeps its width at any distance. The normal is
// transformed with w = 0 to drop the translation. One that points along the view has almost no
// screen direction, and the test leaves that vertex in place instead of dividing by zero. Vertices
// at the same position need equal normals for the shell to stay closed.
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

// The colour goes out exactly as given, with no tone mapping or gamma step, so uColor must already
// be a display value. Its alpha is passed through for blending and is not multiplied into the
// colour.
const char* const OutlineFragment = R"(#version 330 core
out vec4 fragColor;
uniform vec4 uColor;
void main() { fragColor = uColor; }
)";


// Draws one cube face per pass, chosen by uFace; any value outside 0 to 4 gives the -Z face. The
// result is linear and can go well above 1: straight up, with uEnvPanels and uEnvExposure at 1,
// the overhead box alone adds 3.0, so the target needs a floating-point format to keep it.
// PrefilterFragment reads mips up to level 7 of this cube and IrradianceFragment reads level 3, so
// the mipmaps must be generated after all six faces are drawn and before either filter runs.
const char* const StudioRoomFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
void main() { fragColor = vec4(StudioRoom(CubeDir(vNdc)), 1.0); }
)";

// GGX-filtered mip, with the view taken along the normal. Each sample reads
// the room's mip whose texels match the sample's solid angle, so 64 samples
// give a smooth result.
const char* const PrefilterFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform samplerCube uSource;
uniform float uRoughness;
uniform float uSourceSize;
void main()
{
    vec3 n = CubeDir(vNdc);
    if (uRoughness <= 0.0) {
        fragColor = vec4(textureLod(uSource, n, 0.0).rgb, 1.0);
        return;
    }
    float a = uRoughness * uRoughness;
    const uint Count = 64u;
    float texelAngle = 4.0 * PI / (6.0 * uSourceSize * uSourceSize);
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (uint i = 0u; i < Count; ++i) {
        vec3 h = ImportanceSampleGGX(i, Count, n, a);
        vec3 l = 2.0 * dot(n, h) * h - n;
        float NdotL = dot(n, l);
        if (NdotL > 0.0) {
            float pdf = DistributionGGX(clamp(dot(n, h), 0.0, 1.0), a) * 0.25 + 1e-4;
            float lod = clamp(0.5 * log2(max(1.0 / (float(Count) * pdf * texelAngle), 1.0)), 0.0, 7.0);
            sum += textureLod(uSource, l, lod).rgb * NdotL;
            weight += NdotL;
        }
    }
    fragColor = vec4(sum / max(weight, 1e-4), 1.0);
}
)";

// Cosine-weighted irradiance over a regular grid of the hemisphere, read
// from a small mip of the room; scaled so that a uniform radiance of 1 gives 1.
const char* const IrradianceFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform samplerCube uSource;
void main()
{
    vec3 n = CubeDir(vNdc);
    vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(up, n));
    vec3 b = cross(n, t);
    vec3 sum = vec3(0.0);
    const int Around = 16;
    const int Up = 6;
    for (int i = 0; i < Around; ++i) {
        float phi = (float(i) + 0.5) / float(Around) * 2.0 * PI;
        for (int j = 0; j < Up; ++j) {
            float theta = (float(j) + 0.5) / float(Up) * 0.5 * PI;
            vec3 d = (cos(phi) * t + sin(phi) * b) * sin(theta) + n * cos(theta);
            sum += textureLod(uSource, d, 3.0).rgb * cos(theta) * sin(theta);
        }
    }
    fragColor = vec4(PI * sum / float(Around * Up), 1.0);
}
)";

// The split-sum table: scale (r) and bias (g) of F0 by view angle (x) and roughness (y).
const char* const BrdfLutFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
void main()
{
    vec2 uv = vNdc * 0.5 + 0.5;
    float NdotV = max(uv.x, 1e-3);
    float a = max(uv.y * uv.y, 1e-4);
    vec3 v = vec3(sqrt(clamp(1.0 - NdotV * NdotV, 0.0, 1.0)), 0.0, NdotV);
    const vec3 n = vec3(0.0, 0.0, 1.0);
    const uint Count = 64u;
    float k = a / 2.0;
    vec2 sum = vec2(0.0);
    for (uint i = 0u; i < Count; ++i) {
        vec3 h = ImportanceSampleGGX(i, Count, n, a);
        float VdotH = clamp(dot(v, h), 0.0, 1.0);
        vec3 l = 2.0 * VdotH * h - v;
        float NdotL = clamp(l.z, 0.0, 1.0);
        if (NdotL > 0.0) {
            float g = NdotV / (NdotV * (1.0 - k) + k) * NdotL / (NdotL * (1.0 - k) + k);
            float gv = g * VdotH / max(clamp(h.z, 0.0, 1.0) * NdotV, 1e-4);
            float fc = Pow5(1.0 - VdotH);
            sum += vec2((1.0 - fc) * gv, fc * gv);
        }
    }
    fragColor = vec4(sum / float(Count), 0.0, 1.0);
}
)";


// Post-processing: a full-screen triangle, then the bloom's bright pass,
// its separable blur and its additive composite. They work on displayed
// (gamma) colours, which is what the camera's target holds.
const char* const PostVertex = R"(#version 330 core
out vec2 vUv;
void main()
{
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const BloomBrightFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
// The camera's rectangle in the source texture, as offset and size in UV.
uniform vec4 uRect;
uniform float uThreshold;
void main()
{
    vec2 uv = uRect.xy + vUv * uRect.zw;
    vec3 c = texture(uSource, uv).rgb;
    float b = max(c.r, max(c.g, c.b));
    // A soft knee, so that the glow grows in rather than switching on.
    float knee = 0.1;
    float w = clamp((b - uThreshold + knee) / (2.0 * knee), 0.0, 1.0);
    float above = max(b - uThreshold, 0.0) + w * w * knee * 0.5;
    fragColor = vec4(c * (above / max(b, 1e-4)), 1.0);
}
)";

// Run it twice, once with uStep along x and once along y, each time into a texture other than the
// one being read, since sampling the texture being drawn into is undefined. The weights add up to
// 0.227 + 2 * (0.316 + 0.070) = 1, so the blur spreads light without brightening or dimming the
// picture. The offsets fall between texels on purpose: 1.38 blends the first and second neighbours
// in one fetch, which works only with linear filtering. Edge clamping keeps light from wrapping
// round to the opposite side.
const char* const BloomBlurFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
// One texel of the source along the blur's direction, times the radius.
uniform vec2 uStep;
void main()
{
    // Nine taps of a Gaussian through five bilinear fetches.
    vec3 c = texture(uSource, vUv).rgb * 0.2270270;
    c += (texture(uSource, vUv + uStep * 1.3846154).rgb + texture(uSource, vUv - uStep * 1.3846154).rgb) * 0.3162162;
    c += (texture(uSource, vUv + uStep * 3.2307692).rgb + texture(uSource, vUv - uStep * 3.2307692).rgb) * 0.0702703;
    fragColor = vec4(c, 1.0);
}
)";

// Meant for additive blending with a source factor of one. The alpha of 0 then leaves the target's
// own alpha as it was, while a blend weighted by source alpha would add nothing at all. A blurred
// value of 0.15 at intensity 0.5 adds 0.075 to the display colour, and an 8-bit target cuts the
// sum off at 1.
const char* const BloomCompositeFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
uniform float uIntensity;
void main()
{
    fragColor = vec4(texture(uSource, vUv).rgb * uIntensity, 0.0);
}
)";

}
