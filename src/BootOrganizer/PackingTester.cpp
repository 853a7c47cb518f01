/*
 * Tries the packer on template objects inside a debug trunk volume and shows where they land. Both
 * runs clean up, spawn hidden instances with matching Luggage items, turn the volume into polygons
 * and pack. RunAsync goes through the Packing component and displays the result from its
 * packedDone event, one object per frame; RunSync packs and places within the call. The item's Id
 * is the link back: it indexes luggagesObj, which must stay parallel to luggages.
 */
#include "BootOrganizer/PackingTester.h"

#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/Packing.h"
#include "BootOrganizer/TrunkVolume.h"
#include "BootOrganizer/Voxel/MeshVoxelizer.h"
#include "BootOrganizer/Voxel/VoxelPacker.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <memory>

using Packing::Luggage;
using Packing::Voxel::VoxelPacker;

// The fallback equals the default of Packing::voxelSize, so RunSync also works without that
// component.
float PackingTester::VoxelSize() const { return packing ? packing->voxelSize : 0.02f; }

void PackingTester::Start()
{
    if (packing) {
        // packedDone holds a single handler, so this replaces one set earlier by another listener.
        packedDoneConnection_ = packing->packedDone.Set([this] { PackedDone(); });
    }
}

void PackingTester::Update()
{
    if (GetWorld().GetInput().GetKeyDown(engine::Key::P)) {
        RunAsync();
    }
}

void PackingTester::RunAsync()
{
    // The old items go first, since Ids are numbered from the start of the emptied lists.
    CleanUp();
    if (!trunkDebugVolume) {
        return;
    }
    if (!packing) {
        engine::Log::Warning("[PackingTester] No packing facade.");
        return;
    }
    engine::Log::Info("[PackingTester] Beginning packing");
    BuildLuggages();
    engine::Log::Info("[PackingTester] Objects generated!");
    trunkDebugVolume->Owner().SetActive(true);
    auto layout = std::make_shared<Packing::TrunkLayout>();
    layout->polygons = std::make_shared<Packing::PolygonList>(trunkDebugVolume->BuildPolygons());
    engine::Log::Info("[PackingTester] Launch packaging :");
    // The list is passed by value and its items are shared, so luggages keeps its entries while
    // the job runs.
    packing->PackLuggage(luggages, layout);
}

void PackingTester::PackedDone()
{
    engine::Log::Info("[PackingTester] Packed done!");
    // Spread over frames by a routine, because this handler runs inside the packing job's own
    // call.
    StartRoutine(DisplayRoutine());
}

engine::Routine PackingTester::DisplayRoutine()
{
    engine::Log::Info("[PackingTester] Launch display of all objects");
    if (!packing || !packing->BestPacking) {
        co_return;
    }
    // The result's list never changes once published, so it is walked as is.
    const auto placed = packing->BestPacking->PackedLuggage;
    for (const auto& item : *placed) {
        PlaceOne(*item);
        // Yielding after each placement makes the objects appear one by one, in packing order.
        co_await engine::EndOfFrame {};
    }
}

// Builds its own packer rather than using the facade, so BestPacking and Generation stay as they
// were and packedDone is not raised from here.
void PackingTester::RunSync()
{
    CleanUp();
    if (!trunkDebugVolume) {
        engine::Log::Warning("[PackingTester] Aucun trunkDebugVolume.");
        return;
    }
    trunkDebugVolume->Owner().SetActive(true);
    BuildLuggages();
    if (luggages.empty()) {
        engine::Log::Warning("[PackingTester] La liste des templates est vide.");
        return;
    }
    auto layout = std::make_shared<Packing::TrunkLayout>();
    layout->polygons = std::make_shared<Packing::PolygonList>(trunkDebugVolume->BuildPolygons());
    if (layout->polygons->empty()) {
        engine::Log::Warning("[PackingTester] Le volume ne produit aucun polygone (quads vide ?).");
        return;
    }
    VoxelPacker::SetDebugLog(packing ? packing->debugLog : false);
    VoxelPacker::Settings settings = VoxelPacker::Settings::Default;
    // Must be the cell size BuildLuggages used for the stamps; both take it from VoxelSize.
    settings.voxelSize = VoxelSize();
    VoxelPacker packer(settings);
    const auto result = packer.PackSync(luggages, layout->GetGeometry(), layout);
    for (const auto& item : *result->PackedLuggage) {
        PlaceOne(*item);
    }
    engine::Log::Info("[PackingTester] " + std::to_string(result->PackedLuggage->size()) + "/"
        + std::to_string(luggages.size()) + " objets placés.");
}

void PackingTester::PlaceOne(const Packing::PackedLuggage& packed)
{
    // An item without an Id falls back to index 0; an index outside luggagesObj is ignored below.
    const int index = packed.Luggage ? packed.Luggage->Id.value_or(0) : 0;
    if (index < 0 || index >= static_cast<int>(luggagesObj.size())) {
        return;
    }
    engine::SceneObject* object = luggagesObj[static_cast<size_t>(index)].Get();
    // The reference can be empty when the instance has been destroyed since it was spawned.
    if (!object) {
        return;
    }
    const Packing::Cuboid& box = packed.PlacedBox;
    engine::Transform& t = object->GetTransform();
    // The rotation has to be set before the bounds are measured, because turning the object
    // changes its world box and centre.
    t.SetRotation(box.Rotation);
    const Utils::WorldBox bounds = Utils::SceneObjects::GetBoundsFromMesh(*object);
    const engine::Vec3 center = box.Origin + engine::Vec3(box.Width, box.Height, box.Depth) * 0.5f;
    // Moves by the gap between the two centres, so the object's pivot need not be at its middle. A
    // box at (1, 0, 0) sized (0.4, 0.2, 0.6) has its centre at (1.2, 0.1, 0.3); with measured
    // bounds centred at (0.2, 0.1, 0), the object shifts by (1, 0, 0.3).
    t.SetPosition(t.Position() + center - bounds.center);
    object->SetActive(true);
}

// Looks among the volume's direct children only, by name, and returns null when there is no volume
// or no such child.
engine::SceneObject* PackingTester::Container() const
{
    if (!trunkDebugVolume) {
        return nullptr;
    }
    engine::SceneObject& volume = trunkDebugVolume->Owner();
    for (size_t i = 0; i < volume.ChildCount(); ++i) {
        engine::SceneObject* child = volume.Child(i);
        if (child && child->Name() == ContainerName) {
            return child;
        }
    }
    return nullptr;
}

// Appends to luggages and luggagesObj together, one entry in each per resolved template. The
// caller must have checked trunkDebugVolume, which is dereferenced when the container has to be
// created.
void PackingTester::BuildLuggages()
{
    engine::SceneObject* container = Container();
    if (!container) {
        container = &trunkDebugVolume->Owner().CreateChild(ContainerName);
    }
    const TrunkData* catalogue = trunkData.Get();
    for (size_t i = 0; i < templatesToSpawn.size(); ++i) {
        const TemplateObject& source = templatesToSpawn[i];
        if (!source) {
            continue;
        }
        engine::SceneObject& instance = source.instantiate(*container);
        instance.SetName(source.name + "-" + std::to_string(i));
        // Stays hidden until PlaceOne gives it a position, so items that do not fit are not shown.
        instance.SetActive(false);
        const Utils::WorldBox bounds = Utils::SceneObjects::GetBoundsFromMesh(instance);
        // Extents are half sizes, hence the doubling.
        const engine::Vec3 size = bounds.extents * 2.0f;

        // The template's type: its accessory, then the built-in object that
        // accessory stands for.
        const TrunkAccesory* accessory = catalogue ? catalogue->GetTrunkAccessory(source.name) : nullptr;
        const std::string equivalent = accessory ? accessory->userObjectEquivalent : std::string();
        const TrunkUserObject* userObject
            = accessory ? catalogue->GetTrunkUserObjectFromDemo(accessory->userObjectEquivalent) : nullptr;
        // This also covers an unset catalogue: accessory is then null, and so is userObject. Past
        // this check, catalogue can be dereferenced.
        if (!userObject) {
            engine::Log::Error("[PackingTester] '" + source.name
                + "' non résolu via TrunkAccessoriesStorage (accessoire introuvable ou userObjectEquivalent '"
                + equivalent + "' sans TrunkUserObject) -> objet ignoré.");
            // The instance stays in the container, inactive, until the next CleanUp.
            continue;
        }
        // The Id is the count of items kept so far, not i. If template 0 is skipped, template 1
        // gets Id 0 although its name ends in -1, and Id 0 is its place in luggagesObj.
        auto luggage = std::make_shared<Luggage>(Packing::BoundingBox(size.x, size.y, size.z),
            static_cast<int>(luggages.size()), instance.Name(), Luggage::HARD, false, false, "", std::nullopt,
            std::nullopt);
        const TrunkAccessoryType& type = catalogue->GetType(userObject->typeID);
        luggage->CanRotate = type.canRotate;
        luggage->Rigide = type.rigide;
        // Measured from the instance's mesh here, not taken from the accessory's baked stampBits,
        // so it follows the current voxel size.
        luggage->Stamp = Packing::Voxel::MeshVoxelizer::Voxelize(instance, VoxelSize());
        luggages.push_back(std::move(luggage));
        luggagesObj.emplace_back(&instance);
    }
}

void PackingTester::CleanUp()
{
    luggages.clear();
    luggagesObj.clear();
    // Only a lookup: with no container nothing was spawned, and BuildLuggages creates one when
    // needed.
    engine::SceneObject* container = Container();
    if (!container) {
        return;
    }
    // Destruction takes effect at the end of the frame.
    for (size_t i = container->ChildCount(); i > 0; --i) {
        if (engine::SceneObject* child = container->Child(i - 1)) {
            GetWorld().Destroy(*child);
        }
    }
}

// Makes a translucent object from the polygons, using their points as mesh positions unchanged.
engine::SceneObject& PackingTester::GenerateMesh(const Packing::PolygonList& polygons)
{
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Trunk";
    std::vector<uint32_t> triangles;
    for (const Packing::Polygon& polygon : polygons) {
        const auto& points = polygon.Points();
        if (points.size() != 3 && points.size() != 4) {
            engine::Log::Warning("[PackingTester] Only triangles and quads are supported.");
            continue;
        }
        // Index of this polygon's first vertex. Vertices are not shared between polygons, so each
        // face keeps its own flat normal.
        const auto s = static_cast<uint32_t>(mesh->positions.size());
        for (const engine::Vec3& p : points) {
            mesh->positions.push_back(p);
            mesh->normals.push_back(polygon.Normal());
        }
        triangles.insert(triangles.end(), { s, s + 1, s + 2 });
        if (points.size() == 4) {
            // The second half of a quad, split along the diagonal from its first point: with s = 4
            // the triangles are (4, 5, 6) and (4, 6, 7). Both keep the polygon's winding, and the
            // split assumes a convex quad.
            triangles.insert(triangles.end(), { s, s + 2, s + 3 });
        }
    }
    mesh->SetTriangles(std::move(triangles));
    // Has to follow the filling of positions, from which the bounds are derived.
    mesh->RecalculateBounds();

    engine::SceneObject& object = GetWorld().CreateObject("Trunk");
    object.AddComponent<engine::MeshFilter>().mesh = mesh;
    auto material = std::make_shared<engine::Material>("Standard");
    material->SetMainColor(engine::Color(0.3f, 0.3f, 0.3f, 0.5f));
    material->SetFloat("_Smoothness", 0.5f);
    // A transparent surface blended by its alpha.
    material->SetFloat("_Surface", 1.0f);
    // The half-transparent main colour relies on this keyword together with the surface setting
    // above.
    material->EnableKeyword("_ALPHABLEND_ON");
    object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
    return object;
}
