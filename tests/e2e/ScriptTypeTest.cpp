/*
 * Checks in process that a script's `type` command works like a user: it taps an input field to
 * focus it, then enters the text. The test builds a small canvas with one field, gives the runner
 * a hook that turns widget paths into screen points, and steps the world until the script ends. A
 * second script names a field that does not exist and must fail.
 */
#include "ScriptRunner.h"

#include "engine/core/ScreenSize.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A script's `type` runs in process, frame by frame as the player runs it,
// on a screen with one input field; a tap is what focuses the field.
TEST(ScriptType, TypesIntoTheFieldItTapsWithItsChangeEvents)
{
    engine::TestDriver d { 1.0f / 60.0f };
    engine::ScreenSize::Of(d.world).size = { 800.0f, 600.0f };
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<engine::ui::Canvas>();
    d.world.CreateObject("EventSystem").AddComponent<engine::ui::EventSystem>();
    auto& rect = engine::ui::RectTransform::Create(canvas.Owner(), "Code");
    rect.SetSizeDelta({ 400.0f, 60.0f });
    rect.Owner().AddComponent<engine::ui::Image>();
    auto& text = engine::ui::RectTransform::Create(rect.Owner(), "Text").Owner().AddComponent<engine::ui::Text>();
    // Keeps the label from taking the tap, which has to land on the field's own object around it.
    text.raycastTarget = false;
    auto& field = rect.Owner().AddComponent<engine::ui::InputField>();
    field.textComponent = &text;
    std::vector<std::string> changes;
    // Records every change in order. The check below expects a single entry, so the text must
    // arrive in one change; typing it character by character would give five.
    field.onValueChanged.Add([&](const std::string& s) { changes.push_back(s); });

    std::string error;
    auto commands = ParseScript("frames 2\ntype Canvas/Code AB 12\n", error);
    ASSERT_TRUE(commands) << error;
    ScriptRunner::Hooks hooks;
    // Both runners use this hook. An empty result stands for a widget that is not there, which the
    // runner reports as a failure. It refers to the local world, so it must not outlive it.
    hooks.widgetCenter = [&](const std::string& path) -> std::optional<engine::Vec2> {
        auto* object = engine::ui::UiQuery::Find(d.world, path);
        return object ? engine::ui::UiQuery::ScreenCenter(*object) : std::nullopt;
    };
    ScriptRunner runner(std::move(*commands), hooks, d.delta);
    for (int frame = 0; frame < 600 && runner.BeforeFrame(d.world); ++frame) {
        d.Step();
    }
    EXPECT_FALSE(runner.Failed()) << runner.Error();
    EXPECT_EQ(field.GetText(), "AB 12") << "the text after the path, blanks included, is typed";
    EXPECT_EQ(text.text, "AB 12") << "and shows in the field";
    EXPECT_EQ(changes, std::vector<std::string> { "AB 12" }) << "the field reports the change as for a user's typing";
    EXPECT_TRUE(field.IsFocused()) << "the field keeps the focus, as after typing";

    // Parsing succeeds because paths are looked up only when the step runs.
    auto missing = ParseScript("type Canvas/Nowhere AB\n", error);
    ASSERT_TRUE(missing) << error;
    ScriptRunner lost(std::move(*missing), hooks, d.delta);
    for (int frame = 0; frame < 10 && lost.BeforeFrame(d.world); ++frame) {
        d.Step();
    }
    EXPECT_NE(lost.Error().find("no visible widget at Canvas/Nowhere"), std::string::npos) << "a field that is not there fails the run: " << lost.Error();
}

}
