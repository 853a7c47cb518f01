#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class SceneObject;
}

class SelectorLine;

// A pick list of text lines, one of which carries a mark at its end (the
// current value). A tap on a line moves the mark there at once, plays the
// click sound and, a tenth of a second later, tells the owner which line was
// chosen; every tap is reported, a second one within that tenth included.
// The language and country screen fills two of them.
class Selector : public engine::Component {
public:
    // Raised with the chosen line's index. Listeners may clear the list or
    // hide the selector.
    using OptionSelected = engine::Event<int>;
    // Builds one line under `parent` and returns its object, which carries a
    // SelectorLine. Scene objects cannot be cloned here, so the scene gives
    // the line's builder rather than a template object.
    using LineTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // Removes every line: the lines list empties at once, the line objects
    // leave the screen at once and are destroyed at the end of the frame.
    void Clear();
    // Appends a line; `keyText` "" keeps `text` across language changes.
    void AddLine(const std::string& text, int index, const std::string& keyText);
    // Marks the line(s) whose index equals `index`, none when no line does.
    void SetValue(int index);
    // The list position of the first marked line; 0 when none is marked.
    int GetValue() const;

    // The owner's handler, assigned before the list is filled.
    OptionSelected optionSelected;
    LineTemplate lineTemplate;
    // Where the lines are created.
    engine::Ref<engine::SceneObject> listParent;
    std::vector<engine::Ref<SelectorLine>> lines;
    // The audio source on the selector's own object, taken at the first frame.
    engine::Ref<engine::AudioSource> audioSrc;
    // Lines are laid out for the current language's writing direction and
    // re-translated from their keys.
    bool isTranlated { false };

protected:
    void Start() override;

private:
    engine::Routine ClickRoutine(int id);
};
