#include "engine/render/ParticleSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A white dot whose alpha falls smoothly from its centre to nothing at its
// rim: a square drawn with it reads as a round puff with no edge.
std::shared_ptr<Texture2D> SoftDot()
{
    constexpr int Side = 32;
    auto dot = std::make_shared<Texture2D>(Side, Side);
    dot->name = "SoftDot";
    dot->wrapMode = TextureWrapMode::Clamp;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(Side * Side * 4), 255);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / Side * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / Side * 2.0f - 1.0f;
            const float edge = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const float alpha = edge * edge * (3.0f - 2.0f * edge);
            pixels[static_cast<std::size_t>((y * Side + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(255.0f * alpha));
        }
    }
    dot->SetPixelData(pixels);
    dot->Apply();
    return dot;
}

}

void ParticleSystem::Awake()
{
    state_ = seed ? seed : 1u;
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = "Particles";
    auto* filter = GetComponent<MeshFilter>();
    if (!filter) {
        filter = &Owner().AddComponent<MeshFilter>();
    }
    filter->mesh = mesh_;
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) {
        renderer = &Owner().AddComponent<MeshRenderer>();
    }
    material_ = std::make_shared<Material>("Standard");
    material_->name = "Particles";
    material_->SetFloat("_Smoothness", 0.0f);
    material_->SetFloat("_Metallic", 0.0f);
    renderer->SetSharedMaterial(material_);
    renderer->castShadows = false;
}

void ParticleSystem::Start()
{
    // The tunables are set after the component is added, so the colour and the seed are read here.
    material_->SetColor("_Color", color);
    if (soft) {
        // Dust is light itself rather than lit: unlit, blended by alpha, seen from both sides.
        material_->SetShader("Unlit");
        material_->SetFloat("_Surface", 1.0f);
        material_->SetTexture("_MainTex", SoftDot());
        material_->doubleSided = true;
    }
    state_ = seed ? seed : 1u;
}

float ParticleSystem::Opacity(float life) const
{
    if (!soft) {
        return 1.0f;
    }
    // A quick rise over the first tenth of the life, then a steady fade to nothing.
    const float rise = std::min(1.0f, life / 0.1f);
    return std::clamp(rise * (1.0f - life), 0.0f, 1.0f);
}

void ParticleSystem::Play()
{
    if (!playing_) {
        owed_ = 0.0f;
    }
    playing_ = true;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::OnDisable()
{
    // A hidden system starts over: nothing it threw lingers for the next drive.
    playing_ = false;
    particles_.clear();
    lastEmitterPosition_.reset();
    RebuildMesh();
}

float ParticleSystem::Random()
{
    // xorshift32: cheap, and the same sequence for the same seed.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(Vec3 at, Vec3 up)
{
    if (static_cast<int>(particles_.size()) >= maxParticles) {
        particles_.erase(particles_.begin());
    }
    Particle p;
    p.position = at;
    const float tilt = Math::Deg2Rad * spread * Random();
    const float turn = 6.28318530718f * Random();
    const Quat toUp = Math::FromToRotation(Math::Up, up);
    const Vec3 local { std::sin(tilt) * std::cos(turn), std::cos(tilt), std::sin(tilt) * std::sin(turn) };
    p.velocity = toUp * local * (startSpeed * (0.5f + Random()));
    p.angle = 360.0f * Random();
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float seconds)
{
    if (seconds <= 0.0f) {
        return;
    }
    for (auto& p : particles_) {
        p.age += seconds;
        p.velocity.y -= gravity * seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
    const auto& t = GetTransform();
    const Vec3 at = t.Position();
    const float travelled = lastEmitterPosition_ ? glm::distance(at, *lastEmitterPosition_) : 0.0f;
    lastEmitterPosition_ = at;
    if (playing_) {
        owed_ += rate * seconds + rateOverDistance * travelled;
        const Vec3 up = t.Up();
        for (; owed_ >= 1.0f; owed_ -= 1.0f) {
            Emit(at, up);
        }
    }
}

void ParticleSystem::Update()
{
    Simulate(GetWorld().GetTime().deltaTime());
    RebuildMesh();
}

// Pass 1: each particle's corners in world space, sized by its age.
// Pass 2: into the object's space, since the renderer draws with its transform.
void ParticleSystem::RebuildMesh()
{
    if (!mesh_) {
        return;
    }
    mesh_->Clear();
    if (particles_.empty()) {
        mesh_->MarkChanged();
        return;
    }
    const Mat4 toLocal = GetTransform().WorldToLocalMatrix();
    std::vector<uint32_t> indices;
    static const Mesh cube = Mesh::Cube(1.0f);
    static const Mesh square = Mesh::Plane(1.0f);
    const Mesh& shape = flat || soft ? square : cube;
    // Soft puffs in the air face the camera, so they read round from every side;
    // the square lies in x-z, so it is first stood up to face -z.
    std::optional<Quat> facing;
    if (soft && !flat) {
        if (const Camera* camera = Camera::Main(GetWorld())) {
            facing = camera->GetTransform().Rotation() * Math::AngleAxis(-90.0f, Math::Right);
        }
    }
    const auto& shapeIndices = shape.GetIndices(0);
    mesh_->positions.reserve(particles_.size() * shape.positions.size());
    for (const auto& p : particles_) {
        const float life = lifetime > 0.0f ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f;
        const float size = startSize + (endSize - startSize) * life;
        const Quat spin = Math::AngleAxis(p.angle, Math::Up);
        const Quat turn = facing ? *facing * spin : spin;
        const float opacity = Opacity(life);
        const auto base = static_cast<uint32_t>(mesh_->positions.size());
        for (std::size_t v = 0; v < shape.positions.size(); ++v) {
            const Vec3 world = p.position + turn * (shape.positions[v] * size);
            mesh_->positions.push_back(Vec3(toLocal * Vec4(world, 1.0f)));
            mesh_->normals.push_back(glm::normalize(Vec3(toLocal * Vec4(turn * shape.normals[v], 0.0f))));
            mesh_->uv.push_back(shape.uv.empty() ? Vec2(0.0f) : shape.uv[v]);
            if (soft) {
                mesh_->colors.push_back(Color { 1.0f, 1.0f, 1.0f, opacity });
            }
        }
        for (auto i : shapeIndices) {
            indices.push_back(base + i);
        }
    }
    mesh_->SetTriangles(std::move(indices));
    mesh_->RecalculateBounds();
    mesh_->MarkChanged();
}

}
