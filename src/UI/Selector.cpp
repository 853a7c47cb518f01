/*
 * Fills a list parent with lines built by the template, wires each line's button to a click
 * routine, and keeps the end mark on the picked one. The lines list is the shared state: AddLine
 * appends to it, SetValue and GetValue walk it, and Clear empties it. The template and the parent
 * have to be set before AddLine, which otherwise logs an error and adds nothing.
 */
#include "UI/Selector.h"

#include "AppManagement/TranslationManager.h"
#include "UI/SelectorLine.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void Selector::Start()
{
    audioSrc = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void Selector::Clear()
{
    if (auto* parent = listParent.Get()) {
        auto* manager = TranslationManager::instance();
        for (auto* child : parent->ChildrenSnapshot()) {
            if (auto* line = child->GetComponent<SelectorLine>(); line && manager) {
                // Taken out of the manager before the line is destroyed, so that no later language
                // change reaches a dead line.
                manager->RemoveRuntimeObjectToTranslate(line);
            }
            // Destruction waits for the end of the frame; hidden now, a dying
            // line neither shows nor takes a tap beside the lines added next.
            child->SetActive(false);
            GetWorld().Destroy(*child);
        }
    }
    lines.clear();
}

void Selector::AddLine(const std::string& text, int index, const std::string& keyText)
{
    auto* parent = listParent.Get();
    if (!parent || !lineTemplate) {
        engine::Log::Error("[Selector] No line template or list parent on " + Owner().Name());
        return;
    }
    engine::SceneObject& made = lineTemplate(*parent);
    auto* line = made.GetComponent<SelectorLine>();
    if (!line) {
        engine::Log::Error("[Selector] The line template of " + Owner().Name() + " made no SelectorLine");
        GetWorld().Destroy(made);
        return;
    }
    line->index = index;
    if (auto* button = line->button.Get()) {
        // The index is copied into the handler, so a tap reports the value given here.
        button->onClick.Add(this, [this, index] { StartRoutine(ClickRoutine(index)); });
    }
    auto* manager = TranslationManager::instance();
    if (auto* label = line->textUI.Get()) {
        if (isTranlated && manager) {
            manager->UpdateTextUIForArabic(*label);
        }
        label->SetText(text);
    }
    line->keyText = keyText;
    line->isTranslated = isTranlated;
    lines.emplace_back(line);
    if (manager) {
        // Registered last, with the key and the flag filled in, since Translate reads both.
        manager->AddRuntimeObjectToTranslate(line);
    }
}

void Selector::SetValue(int index)
{
    for (auto& ref : lines) {
        auto* line = ref.Get();
        if (!line) {
            continue;
        }
        if (auto* mark = line->endLineImageUI.Get()) {
            // Every line is written, not just the match, which is what clears the previous mark.
            mark->SetEnabled(line->index == index);
        }
    }
}

int Selector::GetValue() const
{
    // With lines added under indices 5 and 7, SetValue(7) marks the second one and this returns 1.
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* line = lines[i].Get();
        auto* mark = line ? line->endLineImageUI.Get() : nullptr;
        if (mark && mark->IsEnabled()) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

engine::Routine Selector::ClickRoutine(int id)
{
    SetValue(id);
    if (auto* source = audioSrc.Get()) {
        source->Play();
    }
    co_await engine::Seconds { 0.1f };
    // Raised last: a listener may clear the list, and nothing after this touches it.
    optionSelected.Invoke(id);
}
