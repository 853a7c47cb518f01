/*
 * Keeps each enabled light in its world's registry; disabling does nothing when no registry is
 * found.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderRegistry.h"

namespace engine {

void Light::OnEnable() { RenderRegistry::Add(RenderRegistry::Of(GetWorld()).lights, this); }

void Light::OnDisable()
{
    if (auto* r = RenderRegistry::Find(GetWorld())) {
        RenderRegistry::Remove(r->lights, this);
    }
}

}
