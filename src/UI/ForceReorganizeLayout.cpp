#include "UI/ForceReorganizeLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

void ForceReorganizeLayout::OnEnable()
{
    if (auto* rect = GetComponent<engine::ui::RectTransform>()) {
        sizeConnection = rect->sizeChanged.Add(this, [this](engine::ui::RectTransform&) { LaunchReorganize(); });
    }
    LaunchReorganize();
}

void ForceReorganizeLayout::OnDisable()
{
    sizeConnection.Disconnect();
}

void ForceReorganizeLayout::Init()
{
    layout = GetComponent<engine::ui::HorizontalOrVerticalLayoutGroup>();
    if (auto* l = layout.Get()) {
        spacing = l->spacing;
    }
    initDone = true;
}

// The spacing goes to 0 and back 0.2 s later, so the group places its
// children twice, the second time once their sizes have settled.
void ForceReorganizeLayout::LaunchReorganize()
{
    if (!initDone) {
        Init();
    }
    if (auto* l = layout.Get()) {
        l->spacing = 0.0f;
    }
    Invoke("ReorganizeLayout", 0.2f, [this] { ReorganizeLayout(); });
}

void ForceReorganizeLayout::ReorganizeLayout()
{
    if (auto* l = layout.Get()) {
        l->spacing = spacing;
    }
}
