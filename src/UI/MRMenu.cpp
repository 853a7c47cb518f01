/*
 * Copies each panel's own active flag to its highlight on every update; a pair with either side
 * unset is left alone.
 */
#include "UI/MRMenu.h"

#include "engine/core/SceneObject.h"

namespace {

void Follow(engine::SceneObject* highlight, engine::SceneObject* panel)
{
    if (highlight && panel) {
        highlight->SetActive(panel->ActiveSelf());
    }
}

}

void MRMenu::Update()
{
    Follow(persoHighlight.Get(), persoPanel.Get());
    Follow(axsHighlight.Get(), axsPanel.Get());
    Follow(organizerHighlight.Get(), organizerPanel.Get());
}
