/*
 * Drives a Selector through simulated taps and stepped frames, and checks what its owner, its
 * lines and the translation registry see. The fixture builds a canvas, an event system and one
 * selector with the shared line builder, and records each reported index in `chosen`. A tap
 * changes the mark and the value at once, while the report reaches `chosen` after a delay, so a
 * test must step time before reading it. Removed lines leave the list at once but are destroyed at
 * the end of the frame, which decides whether a check stands before or after a step.
 */
#include "UI/Selector.h"
#include "UI/SelectorLine.h"
#include "SelectorLineBuilder.h"

#include "AppManagement/TranslationManager.h"

#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace uitest;
using L = TranslationManager::Language;

namespace {

// A 1000 x 800 screen holding one selector whose choices are recorded.
class SelectorTest : public testing::Test {
protected:
    // The screen size is set first because the line builder places its rows for 1000 x 800. No
    // frame is stepped here, so a test can still add components to the selector before its first
    // frame.
    SelectorTest()
    {
        ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        d.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
        selector = &BuildSelector(canvas, "Selector");
        selector->optionSelected.Add([this](int i) { chosen.push_back(i); });
    }

    void Fill(std::vector<int> indexes)
    {
        for (int i : indexes) {
            selector->AddLine("Line " + std::to_string(i), i, "");
        }
    }

    // Looks the row up by its scene path and steps the world through the tap. `position` counts in
    // the list and is not the line's index; `at` throws when it is past the end.
    bool TapLine(size_t position)
    {
        return ui::UiQuery::Tap(d.world, selector->lines.at(position)->Owner().Path(), [this] { d.Step(); });
    }

    TestDriver d;
    Selector* selector { nullptr };
    std::vector<int> chosen;
};

}

TEST_F(SelectorTest, TapMarksAtOnceAndTellsTheOwnerATenthOfASecondLater)
{
    auto& audio = selector->Owner().AddComponent<AudioSource>();
    // At 48000 samples a second the silent clip lasts two seconds on one channel, far longer than
    // a tap, so it is still playing when the check comes.
    audio.SetClip(std::make_shared<const AudioClip>("click", std::vector<float>(96000, 0.0f), 48000));
    Fill({ 0, 1, 2 });
    d.Step(); // the selector takes its audio source at its first frame

    ASSERT_TRUE(TapLine(2)) << "the line can be tapped";
    EXPECT_EQ(Marks(*selector), (std::vector<bool> { false, false, true })) << "the tapped line is marked at once";
    EXPECT_EQ(selector->GetValue(), 2) << "and is the value at once";
    EXPECT_TRUE(audio.isPlaying()) << "the tap plays the click sound";
    EXPECT_TRUE(chosen.empty()) << "the owner does not hear of it at the tap";

    // The two steps come to 0.12 s: the first stops short of the tenth and the second passes it.
    d.StepSeconds(0.06f);
    EXPECT_TRUE(chosen.empty()) << "nor before a tenth of a second";
    d.StepSeconds(0.06f);
    EXPECT_EQ(chosen, (std::vector<int> { 2 })) << "the owner hears of the line's index once the tenth has passed";
}

TEST_F(SelectorTest, SecondTapWithinTheTenthGivesASecondNotification)
{
    Fill({ 0, 1, 2 });
    ASSERT_TRUE(TapLine(0));
    ASSERT_TRUE(TapLine(1)); // a tap lasts two frames: 0.04 s after the first
    EXPECT_TRUE(chosen.empty()) << "neither tap is reported yet";
    EXPECT_EQ(selector->GetValue(), 1) << "the mark follows the last tap";

    // Long enough for both delays to run out. Getting 0 as well as 1 shows that the second tap
    // neither cancels nor replaces the report still waiting.
    d.StepSeconds(0.2f);
    EXPECT_EQ(chosen, (std::vector<int> { 0, 1 })) << "each tap is reported, in order";
}

TEST_F(SelectorTest, SetValueMarksMatchingIndexesAndGetValueGivesTheFirstMarkedPosition)
{
    struct Case {
        const char* name;
        std::vector<int> indexes;
        int set; // -1: SetValue not called
        std::vector<bool> marks;
        int value;
    };
    // The last case tells index and position apart: index 4 stands third in { 5, 3, 4 }, so the
    // value is 2. A value of 0 can mean the first line or no marked line, so the marks are
    // compared too.
    const Case cases[] = {
        { "empty list", {}, -1, {}, 0 },
        { "empty list, value set", {}, 1, {}, 0 },
        { "no line marked", { 0, 1, 2 }, -1, { false, false, false }, 0 },
        { "last line", { 0, 1, 2 }, 2, { false, false, true }, 2 },
        { "index no line carries", { 0, 1, 2 }, 7, { false, false, false }, 0 },
        { "two lines share the index", { 0, 1, 1 }, 1, { false, true, true }, 1 },
        { "indexes not in list order", { 5, 3, 4 }, 4, { false, false, true }, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selector->Clear();
        Fill(c.indexes);
        // With -1 taken as "not called", the table cannot pass a negative index itself; the next
        // test does.
        if (c.set >= 0) {
            selector->SetValue(c.set);
        }
        EXPECT_EQ(Marks(*selector), c.marks) << "exactly the lines carrying the index are marked";
        EXPECT_EQ(selector->GetValue(), c.value) << "the value is the list position of the first marked line, else 0";
    }
}

TEST_F(SelectorTest, SetValueWithAMissingIndexUnmarksTheCurrentLine)
{
    Fill({ 0, 1, 2 });
    selector->SetValue(1);
    // The table above starts each case from unmarked lines; here a mark is already set and has to
    // go.
    selector->SetValue(-1);
    EXPECT_EQ(Marks(*selector), (std::vector<bool> { false, false, false })) << "no line keeps a mark";
    EXPECT_EQ(selector->GetValue(), 0) << "and the value reads 0";
}

TEST_F(SelectorTest, ClearEmptiesTheListAtOnceAndNextLinesStartAfresh)
{
    auto& manager = d.world.CreateObject("Translations").AddComponent<TranslationManager>();
    const size_t registeredBefore = manager.RuntimeObjectCount();
    Fill({ 0, 1, 2 });
    ASSERT_EQ(manager.RuntimeObjectCount(), registeredBefore + 3) << "each line registers for language changes";
    auto& list = *selector->listParent;
    // Taken before Clear, while the line is still listed. The Ref follows the object itself: it
    // can be read until the frame ends and turns false once the object is destroyed.
    Ref<SceneObject> oldLine = &selector->lines[0]->Owner();

    selector->Clear();
    EXPECT_TRUE(selector->lines.empty()) << "the list is empty at once";
    EXPECT_EQ(manager.RuntimeObjectCount(), registeredBefore) << "the lines leave the translation registry at once";
    EXPECT_FALSE(oldLine->ActiveSelf()) << "an old line leaves the screen at once";

    selector->AddLine("Fresh", 0, "");
    selector->AddLine("New", 1, "");
    d.Step();
    EXPECT_FALSE(oldLine) << "the old line objects are destroyed at the end of the frame";
    EXPECT_EQ(list.ChildCount(), 2u) << "only the new lines remain under the list parent";
    EXPECT_EQ(LineTexts(*selector), (std::vector<std::string> { "Fresh", "New" })) << "lines added next start a fresh list";

    ASSERT_TRUE(TapLine(1));
    d.StepSeconds(0.2f);
    EXPECT_EQ(chosen, (std::vector<int> { 1 })) << "a new line reports its own index";
}

TEST_F(SelectorTest, KeyedLinesFollowTheLanguageWhenTheSelectorTranslates)
{
    auto& manager = d.world.CreateObject("Translations").AddComponent<TranslationManager>();
    // Cells are matched to languages by position. "Hallo" is the fifth, the one the German check
    // expects, and the loop pads the row with empty cells to 25.
    std::string cells = "\"Bonjour\",\"Hello\",\"\",\"\",\"Hallo\"";
    for (int i = 5; i < 25; ++i) {
        cells += ",\"\"";
    }
    manager.ImportDataFromJSON(R"({"rows":{"rowsData":[{"key":"[HELLO]","translatedStrings":{"strings":[)" + cells + "]}}]}}", true);

    for (bool translated : { true, false }) {
        SCOPED_TRACE(translated ? "translated selector" : "plain selector");
        // The pass before ends on Arabic, so the language goes back to French before the lines are
        // built again.
        manager.SetLanguage(L::French);
        selector->isTranlated = translated;
        selector->Clear();
        selector->AddLine("FIXED", 0, "");
        selector->AddLine("Bonjour", 1, "[HELLO]");

        manager.SetLanguage(L::German);
        EXPECT_EQ(selector->lines[0]->textUI->GetText(), "FIXED") << "a line without a key keeps its given text";
        EXPECT_EQ(selector->lines[1]->textUI->GetText(), translated ? "Hallo" : "Bonjour")
            << "a keyed line is re-translated only when the selector translates";

        manager.SetLanguage(L::Arabic);
        EXPECT_EQ(selector->lines[1]->textUI->isRightToLeftText, translated)
            << "a translated line is laid out for the language's writing direction";
        EXPECT_FALSE(selector->lines[0]->textUI->isRightToLeftText) << "a line without a key is left as it was laid out";
    }
}

TEST_F(SelectorTest, ATemplateThatMakesNoLineAddsNothing)
{
    // A template returns a reference and so cannot answer with nothing; an object without a
    // SelectorLine is how it fails.
    selector->lineTemplate = [](SceneObject& parent) -> SceneObject& { return parent.CreateChild("NotALine"); };
    selector->AddLine("Nothing", 0, "");
    EXPECT_TRUE(selector->lines.empty()) << "no line is listed";
    EXPECT_TRUE(d.world.GetLog().Contains("[Selector] The line template of Selector made no SelectorLine")) << "the fault is logged";
    // The stray object goes at the end of the frame, so the children are counted after a step.
    d.Step();
    EXPECT_EQ(selector->listParent->ChildCount(), 0u) << "the stray object is removed";
}
