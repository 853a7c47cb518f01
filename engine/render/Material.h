#pragma once

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

// A shader name and the named properties it draws with. Shaders:
// - "Standard": metallic-roughness lighting. "_Color" or "_BaseColor" (the
//   latter wins when set), "_MainTex" or "_BaseMap", "_Metallic",
//   "_Smoothness" or "_Glossiness", "_EmissionColor", "_BumpMap" with
//   "_BumpScale", "_Mode" (2 fade, 3 transparent: alpha blended).
// - "CarPaint": "_Color"/"_BaseColor", "_FresnelColor", "_FresnelColor2",
//   "_Fresnel_Power", "_Fresnel_Power2", "_Metallic", "_Fresnel_Metallic",
//   "_Glossiness"/"_Smoothness", "_Coat_Value", "_Dust", "_Tiling_Flakes",
//   "_Fresnel_Flakes", "_FlakesColor", "_FlakesBumpStrength".
// - "Glass": "_Color"/"_BaseColor" (alpha = opacity), "_Surface" (1
//   transparent, 0 opaque), "_Blend" (0 alpha, 1 premultiplied, 2 additive,
//   3 multiply), "_Smoothness", "_Metallic".
// - "Unlit": "_Color" x "_MainTex"; "_Surface" 1 blends by alpha.
// - "UI": what UI draw lists use; no properties.
// Unset properties read as the shader's defaults. A copy is an independent
// material (renderers make per-instance copies this way); textures are
// shared between copies.
class Material {
public:
    explicit Material(std::string shaderName = "Standard");

    std::string name;

    const std::string& ShaderName() const { return shader_; }
    // Keeps the properties already set.
    void SetShader(std::string shaderName);

    // Properties. Colours are authored (sRGB) values.
    void SetColor(const std::string& property, Color value);
    Color GetColor(const std::string& property) const;
    void SetFloat(const std::string& property, float value);
    float GetFloat(const std::string& property) const;
    void SetInt(const std::string& property, int value) { SetFloat(property, static_cast<float>(value)); }
    int GetInt(const std::string& property) const { return static_cast<int>(GetFloat(property)); }
    void SetVector(const std::string& property, Vec4 value);
    Vec4 GetVector(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;
    // How a texture property is sampled: uv x scale, kept as the vector
    // property name + "_ST" (scale in x, y; offset in z, w); (1, 1) unset.
    void SetTextureScale(const std::string& property, Vec2 scale);
    Vec2 GetTextureScale(const std::string& property) const;
    // True when the shader declares the property or it was set on this material.
    bool HasProperty(const std::string& property) const;
    // Property names set on this material, sorted.
    std::vector<std::string> PropertyNames() const;

    // The main colour ("_Color") and main texture ("_MainTex").
    Color GetMainColor() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> GetMainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // Shader keywords ("_ALPHABLEND_ON"...): recorded; the blend state is
    // read from the properties.
    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }

    // Draw order: below 2500 draws opaque (front to back), from 2500 on
    // blended (back to front). -1 takes the shader's default, which depends
    // on "_Surface" and "_Mode".
    int renderQueue { -1 };
    // Drawn from both sides (back faces lit with the normal turned round).
    bool doubleSided { false };
    int RenderQueue() const;
    bool IsTransparent() const { return RenderQueue() >= 2500; }

    // Whether the property was set on this material (not a shader default).
    bool IsSet(const std::string& property) const { return props_.count(property) != 0; }

private:
    enum class Kind { Float, Vector, Color, Texture };
    struct Property {
        Kind kind { Kind::Float };
        Vec4 value { 0.0f };
        std::shared_ptr<Texture> texture;
    };
    const Property* Find(const std::string& property) const;

    std::string shader_;
    std::map<std::string, Property> props_;
    std::set<std::string> keywords_;
};

}
