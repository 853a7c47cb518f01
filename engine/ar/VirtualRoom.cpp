/*
 * Builds the picture of a simple room from unlit, textured surfaces. Small helpers paint images in
 * memory, Unlit wraps an image in a material, and AddSurface makes one child object from a mesh, a
 * pose and a material. Build puts these together into the floor, ceiling, four walls and any
 * boxes, all under one root object on the given layer.
 */
#include "engine/ar/VirtualRoom.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/image/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The buffer starts at 255 in every byte and the loop writes only the three colour bytes of each
// pixel, so alpha stays opaque.
Image Filled(int width, int height, Rgb c)
{
    Image image { width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 255) };
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = c.r;
        image.pixels[i + 1] = c.g;
        image.pixels[i + 2] = c.b;
    }
    return image;
}

// Expects x and y to lie inside the image; it leaves the pixel's alpha as it is.
void Put(Image& image, int x, int y, Rgb c)
{
    uint8_t* p = image.pixels.data() + static_cast<size_t>(y) * image.Stride() + static_cast<size_t>(x) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Two tones of tile in a checker with grout between them, one tile a
// detection cell, so the camera picture shows how far the floor reaches.
Image FloorTiles(int tilesX, int tilesZ)
{
    constexpr int tile = 32;
    constexpr Rgb light { 196, 178, 150 }, dark { 170, 150, 122 }, grout { 120, 112, 102 };
    Image image = Filled(tilesX * tile, tilesZ * tile, light);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The first pixel row and column of each tile are grout, so neighbouring tiles share
            // one line one pixel wide.
            const bool joint = x % tile == 0 || y % tile == 0;
            // The parity of column plus row makes the checker: tile (0, 0) is light, (1, 0) dark,
            // (1, 1) light again.
            const bool odd = ((x / tile) + (y / tile)) % 2 == 1;
            Put(image, x, y, joint ? grout : odd ? dark : light);
        }
    }
    return image;
}

// A painted wall with a dark skirting board along its foot.
Image WallPaint(float height)
{
    constexpr int rows = 256;
    constexpr Rgb paint { 222, 220, 212 }, skirting { 92, 84, 76 };
    Image image = Filled(4, rows, paint);
    // The board is 0.1 high in room units. For a height of 2.6 that is 0.1 / 2.6 * 256 = 9.8,
    // rounded to 10 rows; in a very tall room it still keeps 2.
    const int board = std::max(2, static_cast<int>(std::lround(0.1f / height * rows)));
    for (int y = rows - board; y < rows; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Put(image, x, y, skirting);
        }
    }
    return image;
}

std::shared_ptr<Material> Unlit(const std::string& name, const Image& picture)
{
    auto material = std::make_shared<Material>("Unlit");
    material->name = name;
    material->SetTexture("_MainTex", Texture2D::FromImage(picture));
    return material;
}

// The pose is local to `room`, which may be the room's root or a box, so a surface moves and turns
// with its parent. The mesh and material are taken by value and moved into the new object.
void AddSurface(World& world, SceneObject& room, const char* name, Mesh mesh, Vec3 position, Quat rotation, Vec3 scale,
                std::shared_ptr<Material> material, int layer)
{
    SceneObject& surface = world.CreateObject(name);
    surface.SetParent(&room, false);
    surface.SetLayer(layer);
    surface.GetTransform().SetLocalPosition(position);
    surface.GetTransform().SetLocalRotation(rotation);
    surface.GetTransform().SetLocalScale(scale);
    surface.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(std::move(mesh));
    auto& renderer = surface.AddComponent<MeshRenderer>();
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.SetSharedMaterial(std::move(material));
}

}

SceneObject& VirtualRoom::Build(World& world, int layer) const
{
    SceneObject& room = world.CreateObject("AR Virtual Room");
    room.SetLayer(layer);
    // A width of 6 with cells of 0.5 gives 12 tiles. A width that is no whole number of cells is
    // rounded, and the tiles stretch slightly to fill the floor; at least one tile is kept so the
    // image is never empty.
    const int tilesX = std::max(1, static_cast<int>(std::lround(width / cellSize)));
    const int tilesZ = std::max(1, static_cast<int>(std::lround(length / cellSize)));
    auto floor = Unlit("AR Room Floor", FloorTiles(tilesX, tilesZ));
    // One wall material serves all four walls, since the skirting depends on the height alone.
    auto wall = Unlit("AR Room Wall", WallPaint(height));
    auto ceiling = Unlit("AR Room Ceiling", Filled(2, 2, { 238, 238, 234 }));

    // Planes face +y and quads -z: each surface is turned to face the room's inside.
    AddSurface(world, room, "Floor", Mesh::Plane(1.0f), { 0.0f, 0.0f, 0.0f }, Math::Identity(), { width, 1.0f, length }, floor, layer);
    // The half turn about x points the plane's +y face down into the room.
    AddSurface(world, room, "Ceiling", Mesh::Plane(1.0f), { 0.0f, height, 0.0f }, Math::Euler(180.0f, 0.0f, 0.0f),
               { width, 1.0f, length }, ceiling, layer);
    // This wall stands at +z, so a quad facing -z already looks inward and needs no turn.
    AddSurface(world, room, "Wall Far", Mesh::Quad(1.0f), { 0.0f, height * 0.5f, length * 0.5f }, Math::Identity(),
               { width, height, 1.0f }, wall, layer);
    AddSurface(world, room, "Wall Near", Mesh::Quad(1.0f), { 0.0f, height * 0.5f, -length * 0.5f }, Math::Euler(0.0f, 180.0f, 0.0f),
               { width, height, 1.0f }, wall, layer);
    // Turned by -90 degrees the quad faces +x, into the room, and its width runs along z; hence
    // the scale takes `length` where the far and near walls take `width`.
    AddSurface(world, room, "Wall Left", Mesh::Quad(1.0f), { -width * 0.5f, height * 0.5f, 0.0f }, Math::Euler(0.0f, -90.0f, 0.0f),
               { length, height, 1.0f }, wall, layer);
    AddSurface(world, room, "Wall Right", Mesh::Quad(1.0f), { width * 0.5f, height * 0.5f, 0.0f }, Math::Euler(0.0f, 90.0f, 0.0f),
               { length, height, 1.0f }, wall, layer);
    // Each box as five unlit faces (quads facing out, the bottom left out), the top lightest, so its edges read on the camera picture.
    for (const Box& box : boxes) {
        // The box object carries the position and yaw, so the faces below can be laid out as if
        // the box were unturned. Its origin is the centre of the bottom face.
        SceneObject& object = world.CreateObject("Box");
        object.SetParent(&room, false);
        object.SetLayer(layer);
        object.GetTransform().SetLocalPosition(box.base);
        object.GetTransform().SetLocalRotation(Math::Euler(0.0f, box.yaw, 0.0f));
        // Clamping before the conversion keeps a brightened colour within a byte: 0.62 * 1.25 =
        // 0.775 gives 197, while 0.9 * 1.25 is held at 1 and gives 255.
        const auto shade = [&box](float k) {
            return Rgb { static_cast<uint8_t>(std::clamp(box.color.x * k, 0.0f, 1.0f) * 255.0f),
                         static_cast<uint8_t>(std::clamp(box.color.y * k, 0.0f, 1.0f) * 255.0f),
                         static_cast<uint8_t>(std::clamp(box.color.z * k, 0.0f, 1.0f) * 255.0f) };
        };
        const Vec3 s = box.size;
        struct Face {
            const char* name;
            Vec3 centre;
            Quat rotation;
            Vec3 scale;
            float light;
        };
        const Face faces[] = {
            { "Top", { 0.0f, s.y, 0.0f }, Math::Identity(), { s.x, 1.0f, s.z }, 1.25f },
            { "Front", { 0.0f, s.y * 0.5f, -s.z * 0.5f }, Math::Identity(), { s.x, s.y, 1.0f }, 1.0f },
            { "Back", { 0.0f, s.y * 0.5f, s.z * 0.5f }, Math::Euler(0.0f, 180.0f, 0.0f), { s.x, s.y, 1.0f }, 0.8f },
            { "Left", { -s.x * 0.5f, s.y * 0.5f, 0.0f }, Math::Euler(0.0f, 90.0f, 0.0f), { s.z, s.y, 1.0f }, 0.7f },
            { "Right", { s.x * 0.5f, s.y * 0.5f, 0.0f }, Math::Euler(0.0f, -90.0f, 0.0f), { s.z, s.y, 1.0f }, 0.85f },
        };
        for (const Face& face : faces) {
            // Side faces are centred at half the height, so for any nonzero height only the top
            // matches. The exact comparison works because its centre is a copy of the same value.
            const bool top = face.centre.y == s.y;
            // Each face gets its own small picture and material, because the shade differs from
            // face to face.
            AddSurface(world, object, face.name, top ? Mesh::Plane(1.0f) : Mesh::Quad(1.0f), face.centre, face.rotation, face.scale,
                       Unlit(std::string("AR Room Box ") + face.name, Filled(2, 2, shade(face.light))), layer);
        }
    }
    return room;
}

}
