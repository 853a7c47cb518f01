#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <vector>

namespace engine {
class SceneObject;
}

class TutoPopup;

// The two guided sequences of hint popups: the car-control tutorial, which
// the controller launches the first time a car is shown, and the AR
// tutorial, launched when AR is first entered. A sequence has one popup on
// screen at a time; hiding it (its validator, its delay, or a button) shows
// the next, and the last one's hide raises the sequence's end event. While a
// sequence runs, `AppManager::popupDisplayed` names it, so the prompts that
// open on their own wait.
class TutoManager : public engine::Component {
public:
    using EndCarControlTuto = engine::Event<>;
    using EndARTuto = engine::Event<>;

    static constexpr const char* CarControlPopupName = "Tuto Car Control";
    static constexpr const char* ARPopupName = "Tuto AR";

    void LaunchCarControlTutoPopups();
    void NextCarControlTutoPopup();
    // Shows the first AR popup 0.5 s later at the earliest, once the AR loading indicator is gone.
    void LaunchARTutoPopups();
    void NextARTutoPopup();
    // Puts every popup of both sequences away at once, with their pending
    // self-hides and a pending AR start, and frees the prompt slot.
    void CloseAllPopups();
    // A popup of either sequence is up, or the AR sequence is about to show its first.
    bool IsRunning() const;

    EndCarControlTuto OnEndCarControlTuto;
    EndARTuto OnEndARTuto;

    std::vector<engine::Ref<TutoPopup>> carControlTutoPopups;
    std::vector<engine::Ref<TutoPopup>> arTutoPopups;
    int currentCarControlTutoIndex { 0 };
    int currentARTutoIndex { 0 };
    engine::Ref<engine::SceneObject> loadingARUI;

protected:
    void Awake() override;

private:
    // The common steps of both sequences.
    static void HideAll(const std::vector<engine::Ref<TutoPopup>>& popups);
    static bool ShowAt(const std::vector<engine::Ref<TutoPopup>>& popups, int index);
    void Advance(const std::vector<engine::Ref<TutoPopup>>& popups, int& index, engine::Event<>& end, const char* name);
    void Claim(const char* name, const std::vector<engine::Ref<TutoPopup>>& popups);
    engine::Routine StartARRoutine();

    engine::RoutineHandle arStartRoutine;
};
