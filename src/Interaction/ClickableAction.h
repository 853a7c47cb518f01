#pragma once

#include "UI/ClickableItem.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
class SceneObject;
class World;
}
class CarAnimated;

// A car hotspot that plays one of the car's animations when tapped: a door,
// the boot. Which trigger fires depends on the body animator's current state
// (a closed door opens, an open one closes); a tap in neither listed state
// does nothing.
//
// The hotspot is inert for a second after creation and then accepts at most
// one tap a second. Other features may block it for a while: each blocker
// adds one override and gives it back; the hotspot answers taps only while
// none is held.
class ClickableAction : public ClickableItem {
public:
    // Model records: "ClickableAction" on a hotspot's node, and
    // "InfoPopupReference" on the node whose collider a tap hits.
    static void Register(engine::World& world);

    void OnClick() override;

    // Blockers.
    void AddOverride() { ++overriders; }
    // Never below zero, so a stray give-back cannot unblock another's hold.
    void RemoveOverride()
    {
        if (overriders > 0) {
            --overriders;
        }
    }
    bool IsOverridden() const { return overriders > 0; }
    int OverrideCount() const { return overriders; }
    void Desactivate();

    // The ring that pulses while it is shown.
    engine::Ref<engine::SceneObject> circleOutline;
    engine::Ref<CarAnimated> car;

    // Triggers and the body animator states each is allowed in.
    std::string firstClickTrigger;
    std::vector<std::string> firstClickStatesToCheck;
    std::string secondClickTrigger;
    std::vector<std::string> secondClickStatesToCheck;
    int animationLayerToCheck { 0 };

    // The sound of each action, played on the hotspot's own audio source a
    // while after its trigger fires; none without a source or a clip.
    std::shared_ptr<const engine::AudioClip> firstClip;
    float firstClipDelay { 0.0f };
    std::shared_ptr<const engine::AudioClip> secondClip;
    float secondClipDelay { 0.0f };
    engine::Ref<engine::AudioSource> audioSrc;

    // Raised by every accepted tap, before the trigger is chosen.
    engine::Event<> onClickEvent;

    static constexpr float StartupDelay = 1.0f;
    static constexpr float ClickDebounce = 1.0f;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override { isContentsVisible = false; }

private:
    void PlayClipLater(const std::shared_ptr<const engine::AudioClip>& clip, float delay);

    int overriders { 0 };
    float startTime { 0.0f };
};
