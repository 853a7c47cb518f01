/*
 * Gives a popup tab its own click source and, on each selection change, switches the content and
 * the two looks together. A reference that is not set is skipped while the others still follow the
 * selection.
 */
#include "UI/InfoPopupTab.h"

#include "engine/core/SceneObject.h"
#include "engine/media/AudioSource.h"

void InfoPopupTab::Awake()
{
    auto& source = Owner().AddComponent<engine::AudioSource>();
    source.SetClip(clickAudio);
    audioSrc = &source;
    if (auto* c = content.Get()) {
        c->SetActive(false);
    }
}

void InfoPopupTab::SetSelected(bool selected)
{
    if (auto* o = selectedObj.Get()) {
        o->SetActive(selected);
    }
    if (auto* o = unSelectedObj.Get()) {
        o->SetActive(!selected);
    }
    if (auto* c = content.Get()) {
        c->SetActive(selected);
    }
    // The click may be set after the tab was made.
    if (auto* source = audioSrc.Get(); selected && source && clickAudio) {
        source->SetClip(clickAudio);
        source->Play();
    }
}
