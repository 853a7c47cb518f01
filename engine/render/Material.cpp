/*
 * Stores the properties set on a material and falls back to a per-shader table of defaults for the
 * rest. Setters write one map entry per name; getters look there first through Find, then in the
 * table through FindDeclared, and end at zero values. RenderQueue reads its inputs through the
 * same getters, so set values and defaults both decide whether a material blends.
 */
#include "engine/render/Material.h"

#include <unordered_map>

namespace engine {

namespace {

// Properties each shader declares, for HasProperty and the defaults.
struct Declared {
    const char* name;
    // A one-number Vec4 fills all four parts, and GetFloat reads x. Texture entries only declare
    // the name, as GetTexture never reads this value.
    Vec4 value;
};

const std::unordered_map<std::string, std::vector<Declared>>& ShaderTable()
{
    // Built on the first call and constant afterwards, so pointers into it stay valid.
    static const std::unordered_map<std::string, std::vector<Declared>> table {
        { "Standard",
            { { "_Color", Vec4(1) }, { "_BaseColor", Vec4(1) }, { "_MainTex", Vec4(0) }, { "_BaseMap", Vec4(0) }, { "_Metallic", Vec4(0) },
                { "_Smoothness", Vec4(0.5f) }, { "_Glossiness", Vec4(0.5f) }, { "_EmissionColor", Vec4(0, 0, 0, 1) }, { "_EmissionMap", Vec4(0) },
                { "_BumpMap", Vec4(0) }, { "_BumpScale", Vec4(1) }, { "_MetallicGlossMap", Vec4(0) }, { "_OcclusionMap", Vec4(0) }, { "_Mode", Vec4(0) },
                { "_Surface", Vec4(0) }, { "_SrcBlend", Vec4(1) }, { "_DstBlend", Vec4(0) }, { "_Cutoff", Vec4(0.5f) } } },
        { "CarPaint",
            { { "_Color", Vec4(1) }, { "_BaseColor", Vec4(1) }, { "_FresnelColor", Vec4(1) }, { "_FresnelColor2", Vec4(1) }, { "_Fresnel_Power", Vec4(2) },
                { "_Fresnel_Power2", Vec4(4) }, { "_Metallic", Vec4(0.5f) }, { "_Fresnel_Metallic", Vec4(0.5f) }, { "_Glossiness", Vec4(0.8f) },
                { "_Smoothness", Vec4(0.8f) }, { "_Coat_Value", Vec4(1) }, { "_Dust", Vec4(0) }, { "_Tiling_Flakes", Vec4(40, 40, 0, 0) },
                { "_Fresnel_Flakes", Vec4(0.5f) }, { "_FlakesColor", Vec4(1) }, { "_FlakesBumpStrength", Vec4(0.3f) }, { "_MainTex", Vec4(0) },
                { "_BaseMap", Vec4(0) } } },
        { "Glass",
            { { "_Color", Vec4(0.8f, 0.85f, 0.9f, 0.3f) }, { "_BaseColor", Vec4(0.8f, 0.85f, 0.9f, 0.3f) }, { "_Surface", Vec4(1) }, { "_Blend", Vec4(0) },
                { "_Smoothness", Vec4(0.95f) }, { "_Metallic", Vec4(0) }, { "_MainTex", Vec4(0) }, { "_BaseMap", Vec4(0) } } },
        { "Unlit", { { "_Color", Vec4(1) }, { "_BaseColor", Vec4(1) }, { "_MainTex", Vec4(0) }, { "_BaseMap", Vec4(0) }, { "_Surface", Vec4(0) } } },
        { "UI", {} },
    };
    return table;
}

// Compares the text of the names, case included; an unknown shader and an undeclared property both
// give null.
const Declared* FindDeclared(const std::string& shader, const std::string& property)
{
    auto it = ShaderTable().find(shader);
    if (it == ShaderTable().end()) {
        return nullptr;
    }
    for (const auto& d : it->second) {
        if (property == d.name) {
            return &d;
        }
    }
    return nullptr;
}

}

Material::Material(std::string shaderName)
    : shader_(std::move(shaderName))
{
}

// Values already set go on hiding the new shader's defaults, even for names it doesn't declare.
void Material::SetShader(std::string shaderName) { shader_ = std::move(shaderName); }

const Material::Property* Material::Find(const std::string& property) const
{
    auto it = props_.find(property);
    return it == props_.end() ? nullptr : &it->second;
}

// Setting a name again reuses its entry and replaces the kind, but a texture stored there stays.
void Material::SetColor(const std::string& property, Color value)
{
    auto& p = props_[property];
    p.kind = Kind::Color;
    p.value = value;
}

Color Material::GetColor(const std::string& property) const
{
    // The kind isn't checked, so a float set as 0.7 reads back here as (0.7, 0, 0, 0).
    if (const auto* p = Find(property)) {
        return p->value;
    }
    const auto* d = FindDeclared(shader_, property);
    return d ? Color(d->value) : Color(0, 0, 0, 0);
}

void Material::SetFloat(const std::string& property, float value)
{
    auto& p = props_[property];
    p.kind = Kind::Float;
    // Clears y, z and w, unlike a table default: setting 0.5 reads as (0.5, 0, 0, 0) through
    // GetVector, while an unset "_Smoothness" of "Standard" gives 0.5 in all four.
    p.value = Vec4(value, 0, 0, 0);
}

float Material::GetFloat(const std::string& property) const
{
    if (const auto* p = Find(property)) {
        return p->value.x;
    }
    const auto* d = FindDeclared(shader_, property);
    return d ? d->value.x : 0.0f;
}

void Material::SetVector(const std::string& property, Vec4 value)
{
    auto& p = props_[property];
    p.kind = Kind::Vector;
    p.value = value;
}

void Material::SetTextureScale(const std::string& property, Vec2 scale)
{
    // Carries the offset over: (1, 1, 0.25, 0) with scale (2, 2) becomes (2, 2, 0.25, 0).
    Vec4 st = IsSet(property + "_ST") ? GetVector(property + "_ST") : Vec4(1, 1, 0, 0);
    SetVector(property + "_ST", Vec4(scale, st.z, st.w));
}

Vec2 Material::GetTextureScale(const std::string& property) const
{
    // Tested with IsSet because GetVector would give zeros for an undeclared name, a scale of 0
    // instead of 1.
    return IsSet(property + "_ST") ? Vec2(GetVector(property + "_ST")) : Vec2(1.0f);
}

Vec4 Material::GetVector(const std::string& property) const
{
    if (const auto* p = Find(property)) {
        return p->value;
    }
    const auto* d = FindDeclared(shader_, property);
    return d ? d->value : Vec4(0.0f);
}

// A null texture still leaves an entry, so IsSet is true while GetTexture returns null.
void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> texture)
{
    auto& p = props_[property];
    p.kind = Kind::Texture;
    p.texture = std::move(texture);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const
{
    const auto* p = Find(property);
    return p ? p->texture : nullptr;
}

bool Material::HasProperty(const std::string& property) const { return Find(property) != nullptr || FindDeclared(shader_, property) != nullptr; }

std::vector<std::string> Material::PropertyNames() const
{
    std::vector<std::string> out;
    for (const auto& [k, v] : props_) {
        out.push_back(k);
    }
    return out;
}

int Material::RenderQueue() const
{
    // Zero counts as an explicit queue; any negative value picks the default.
    if (renderQueue >= 0) {
        return renderQueue;
    }
    if (shader_ == "Glass" || shader_ == "Unlit") {
        // Unset, "_Surface" is 1 for "Glass" and 0 for "Unlit", so they default to 3000 and 2000.
        return GetFloat("_Surface") >= 0.5f ? 3000 : 2000;
    }
    if (shader_ == "UI") {
        return 3000;
    }
    if (shader_ == "Standard") {
        float mode = GetFloat("_Mode");
        // The 1.5 threshold splits whole modes: 1 stays at 2000, 2 and 3 give 3000. Either
        // property alone is enough to blend.
        return (mode >= 1.5f || GetFloat("_Surface") >= 0.5f) ? 3000 : 2000;
    }
    // "CarPaint" and unknown shader names end here, whatever their "_Surface" says.
    return 2000;
}

}
