#pragma once

#include "UI/Selector.h"
#include "UI/SelectorLine.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace uitest {

// A line as a scene would build it: a tappable row 36 px high, stacked
// downwards from the top of a 1000 x 800 screen by its place among its
// siblings, with a label and an end mark that starts hidden.
inline engine::SceneObject& BuildSelectorLine(engine::SceneObject& parent)
{
    using namespace engine::ui;
    const float top = 760.0f - 40.0f * static_cast<float>(parent.ChildCount());
    auto& row = RectTransform::Create(parent, "Line" + std::to_string(parent.ChildCount()));
    row.SetAnchors({ 0.0f, 0.0f }, { 0.0f, 0.0f });
    row.SetPivot({ 0.0f, 0.0f });
    row.SetSizeDelta({ 300.0f, 36.0f });
    row.SetAnchoredPosition({ 0.0f, top });
    row.Owner().AddComponent<Image>();
    auto& button = row.Owner().AddComponent<Button>();

    auto& labelRect = RectTransform::Create(row.Owner(), "Label");
    auto& label = labelRect.Owner().AddComponent<Text>();
    label.raycastTarget = false;
    auto& markRect = RectTransform::Create(row.Owner(), "Mark");
    auto& mark = markRect.Owner().AddComponent<Image>();
    mark.raycastTarget = false;
    mark.SetEnabled(false);

    auto& line = row.Owner().AddComponent<SelectorLine>();
    line.textUI = &label;
    line.endLineImageUI = &mark;
    line.button = &button;
    return row.Owner();
}

// A selector object under `parent`, its lines under a "List" child, covering the screen.
inline Selector& BuildSelector(engine::SceneObject& parent, const std::string& name)
{
    using namespace engine::ui;
    auto& rect = RectTransform::Create(parent, name);
    rect.SetAnchors({ 0.0f, 0.0f }, { 1.0f, 1.0f });
    rect.SetOffsetMin({ 0.0f, 0.0f });
    rect.SetOffsetMax({ 0.0f, 0.0f });
    auto& list = RectTransform::Create(rect.Owner(), "List");
    list.SetAnchors({ 0.0f, 0.0f }, { 1.0f, 1.0f });
    list.SetOffsetMin({ 0.0f, 0.0f });
    list.SetOffsetMax({ 0.0f, 0.0f });
    auto& selector = rect.Owner().AddComponent<Selector>();
    selector.listParent = &list.Owner();
    selector.lineTemplate = BuildSelectorLine;
    return selector;
}

// The labels of a selector's lines, in list order.
inline std::vector<std::string> LineTexts(const Selector& selector)
{
    std::vector<std::string> out;
    for (auto& line : selector.lines) {
        out.push_back(line && line->textUI ? line->textUI->GetText() : "<gone>");
    }
    return out;
}

// Which lines carry the mark, in list order.
inline std::vector<bool> Marks(const Selector& selector)
{
    std::vector<bool> out;
    for (auto& line : selector.lines) {
        out.push_back(line && line->endLineImageUI && line->endLineImageUI->IsEnabled());
    }
    return out;
}

}
