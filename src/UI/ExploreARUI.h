#pragma once

#include "AppManagement/AppUIManager.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
class ARPlaneManager;
class SceneObject;
namespace ui {
class Switch;
}
}

class ChooseCarUI;
class ChooseVersionUI;
class TutoManager;

// The two prompts that steer the user toward AR. 20 s after a car is shown
// it proposes to explore the car in AR, until AR has been used once or the
// user asked never to be asked again. 30 s after AR is entered without any
// floor found it reports an AR problem with a way back to the 3D studio, and
// withdraws the report once a floor is found. One watching routine runs at a
// time: a car display or an entry into AR replaces the one that runs.
class ExploreARUI : public engine::Component {
public:
    static constexpr const char* DontDisplayAnymorePref = "DontDisplayExploreARUIAnymore";
    static constexpr const char* ARHasBeenUsedPref = "ARHasBeenUsed";
    static constexpr const char* ARAvailablePopupName = "ARAvailable";
    static constexpr const char* ARProblemPopupName = "ARProblem";
    static constexpr float ProposalDelay = 20.0f;
    static constexpr float ProblemDelay = 30.0f;

    void ShowARAvailable();
    void HideARAvailable();
    void ShowARProblem();
    void HideARProblem();
    void OnCarDisplayed();
    void OnAppModeChanged(AppUIManager::AppARMode newMode);
    bool CheckDontDisplayAnymore() const;
    bool CheckARHasBeenUsed() const;
    // The proposal's never-ask-again button.
    void DontDisplayAnymore();
    bool SetARHasBeenUsed();
    // The problem report's button: back to the studio, tutorials closed.
    void BackTo3d();

    engine::Ref<TutoManager> tutoManager;
    engine::Ref<engine::ui::Switch> modeSwitch;
    engine::Ref<AppUIManager> appUIManager;
    engine::Ref<ChooseCarUI> chooseCarUI;
    engine::Ref<ChooseVersionUI> chooseVersionUI;
    engine::Ref<engine::ARPlaneManager> arPlaneManager;
    engine::Ref<engine::SceneObject> proposeToExploreARUI;
    engine::Ref<engine::SceneObject> rollbackToExploreARUI;
    float lastCarDisplayTime { 0.0f };
    float arActivationTime { 0.0f };
    // The proposal waits until this button shows.
    engine::Ref<engine::SceneObject> arSwitchButton;

protected:
    void Start() override;

private:
    void SetPrompts(bool proposal, bool problem, const char* popupName);
    bool ScreenFree() const;
    bool PlaneTracked() const;
    void Restart(engine::Routine routine);
    engine::Routine ProposalRoutine();
    engine::Routine ProblemRoutine();
    float Now() const;

    engine::RoutineHandle checkDisplayPopupRoutine;
    // What held the prompt slot before a prompt took it.
    std::string slotHolder;
    engine::ScopedConnection carDisplayedConnection;
    engine::ScopedConnection modeConnection;
};
