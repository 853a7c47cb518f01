/*
 * Drives toggles, sliders, switches and drop-downs with simulated taps and drags, and checks both
 * their state and the events they raise. The fixture assembles toggles and sliders from their
 * parts; switches and the drop-down are put together in the tests. Handlers append to local lists
 * or raise a counter, so a check can see the order and number of reports and not just the last
 * value. One test sets values silently and expects the state to change with no report at all.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace uitest;

namespace {

struct WidgetsTest : UiFixture {
    // Builds an image that takes the tap with a smaller check image inside it. The toggle starts
    // off, and group may be null for one that stands alone.
    Toggle& MakeToggle(const std::string& name, Vec2 at, ToggleGroup* group)
    {
        auto& rt = Box(Root(), name, at, { 100, 50 });
        rt.Owner().AddComponent<Image>();
        auto& check = RectTransform::Create(rt.Owner(), "Check");
        check.StretchToParent({ 10, 10, 10, 10 });
        auto& checkImage = check.Owner().AddComponent<Image>();
        // The check image covers the middle of the toggle, where it would take a tap before the
        // image behind it; as no raycast target it lets the tap through.
        checkImage.raycastTarget = false;
        auto& t = rt.Owner().AddComponent<Toggle>();
        t.graphic = &checkImage;
        // Done once graphic is set, and before the toggle joins a group or has listeners. The
        // toggle thus enters the group switched off, whatever its default, and nothing is
        // reported.
        t.SetIsOnWithoutNotify(false);
        if (group) {
            t.SetGroup(group);
        }
        return t;
    }

    // The track covers x 100 to 500 and y 100 to 140, and the tests work out their press positions
    // from these numbers. Fill and handle each sit in an area stretched over the whole track.
    Slider& MakeSlider()
    {
        auto& rt = Box(Root(), "Slider", { 100, 100 }, { 400, 40 });
        rt.Owner().AddComponent<Image>();
        auto& fillArea = RectTransform::Create(rt.Owner(), "Fill Area");
        fillArea.StretchToParent();
        auto& fill = RectTransform::Create(fillArea.Owner(), "Fill");
        // With no size of its own added, the fill can match the track exactly, which is the 400
        // wide fill expected at the maximum.
        fill.SetSizeDelta({ 0, 0 });
        fill.Owner().AddComponent<Image>().raycastTarget = false;
        auto& handleArea = RectTransform::Create(rt.Owner(), "Handle Area");
        handleArea.StretchToParent();
        auto& handle = RectTransform::Create(handleArea.Owner(), "Handle");
        handle.SetSizeDelta({ 20, 0 });
        handle.Owner().AddComponent<Image>();
        auto& s = rt.Owner().AddComponent<Slider>();
        s.fillRect = &fill;
        s.handleRect = &handle;
        return s;
    }
};

}

TEST_F(WidgetsTest, ToggleGroupKeepsOneOnUnlessSwitchOffIsAllowed)
{
    auto& group = Root().AddComponent<ToggleGroup>();
    auto& a = MakeToggle("A", { 0, 0 }, &group);
    auto& b = MakeToggle("B", { 200, 0 }, &group);
    std::vector<std::string> log;
    // Both handlers write to one log, so it shows the order of reports between the two toggles as
    // well as their values.
    a.onValueChanged.Add([&](bool on) { log.push_back(std::string("A=") + (on ? "on" : "off")); });
    b.onValueChanged.Add([&](bool on) { log.push_back(std::string("B=") + (on ? "on" : "off")); });

    UiQuery::Tap(d.world, "Canvas/A", Stepper());
    EXPECT_TRUE(a.IsOn()) << "a tap turns A on";
    // Without the third argument Find skips inactive objects, so finding the check mark also
    // proves that it is shown.
    EXPECT_TRUE(UiQuery::Find(d.world, "Canvas/A/Check")) << "its check mark shows";
    UiQuery::Tap(d.world, "Canvas/B", Stepper());
    EXPECT_TRUE(b.IsOn() && !a.IsOn()) << "B on turns A off";
    // Tapping A gives "A=on"; tapping B then gives "A=off" followed by "B=on". A handler of B can
    // therefore rely on A being off already.
    EXPECT_EQ(log, (std::vector<std::string> { "A=on", "A=off", "B=on" })) << "the group turns the old one off before the new one reports";
    UiQuery::Tap(d.world, "Canvas/B", Stepper());
    EXPECT_TRUE(b.IsOn()) << "the only toggle on cannot be tapped off";
    // The rule is changed on a group already in use, and the same tap that was refused above now
    // turns B off.
    group.allowSwitchOff = true;
    UiQuery::Tap(d.world, "Canvas/B", Stepper());
    EXPECT_FALSE(group.AnyTogglesOn()) << "with allowSwitchOff every toggle may be off";
    EXPECT_FALSE(UiQuery::Find(d.world, "Canvas/B/Check")) << "an off toggle hides its check mark";
    EXPECT_TRUE(UiQuery::Find(d.world, "Canvas/B/Check", true)) << "but it can still be found among the inactive";
}

TEST_F(WidgetsTest, SilentSetsRaiseNothing)
{
    auto& group = Root().AddComponent<ToggleGroup>();
    group.allowSwitchOff = true;
    auto& t = MakeToggle("T", { 0, 0 }, &group);
    auto& s = MakeSlider();
    auto& swRect = Box(Root(), "Switch", { 600, 600 }, { 120, 60 });
    swRect.Owner().AddComponent<Image>();
    auto& knob = Widget(swRect.Owner(), "Knob", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 50, 50 });
    auto& sw = swRect.Owner().AddComponent<Switch>();
    sw.knob = &knob;
    // The three handlers share one counter, so a report from any of the widgets is enough to fail
    // the check.
    int events = 0;
    t.onValueChanged.Add([&](bool) { ++events; });
    s.onValueChanged.Add([&](float) { ++events; });
    sw.onValueChanged.Add([&](bool) { ++events; });

    EXPECT_TRUE(UiQuery::SetToggleSilently(d.world, "Canvas/T", true));
    EXPECT_TRUE(UiQuery::SetSliderSilently(d.world, "Canvas/Slider", 0.75f));
    EXPECT_TRUE(UiQuery::SetSwitchSilently(d.world, "Canvas/Switch", true));
    // A frame runs before the counter is read, so an event raised late, during the step, would be
    // counted too.
    d.Step();
    EXPECT_EQ(events, 0) << "silent sets raise no value events";
    EXPECT_TRUE(t.IsOn()) << "the toggle took the state";
    EXPECT_FLOAT_EQ(s.Value(), 0.75f) << "the slider took the value";
    EXPECT_TRUE(sw.IsOn() && !sw.IsAnimating()) << "the switch is on without animating";
    EXPECT_FLOAT_EQ(knob.AnchoredPosition().x, sw.knobOnX) << "its knob is already at the on place";
    EXPECT_FALSE(UiQuery::SetToggleSilently(d.world, "Canvas/Nothing", true)) << "a missing widget is reported";
}

TEST_F(WidgetsTest, SwitchTapAnimatesTheKnobAndReportsOnce)
{
    auto& swRect = Box(Root(), "Switch", { 600, 600 }, { 120, 60 });
    swRect.Owner().AddComponent<Image>();
    auto& knob = Widget(swRect.Owner(), "Knob", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 50, 50 });
    // The knob lies over the switch's own image, so it must not be a raycast target if the tap is
    // to reach that image.
    knob.Owner().AddComponent<Image>().raycastTarget = false;
    auto& sw = swRect.Owner().AddComponent<Switch>();
    sw.knob = &knob;
    // Long enough that the frames run by the tap cannot finish the slide, and shorter than the 0.3
    // seconds stepped later, which must finish it.
    sw.animationSeconds = 0.2f;
    std::vector<bool> reports;
    sw.onValueChanged.Add([&](bool on) { reports.push_back(on); });
    d.Step();
    EXPECT_FLOAT_EQ(knob.AnchoredPosition().x, sw.knobOffX) << "off: knob at the off place";
    UiQuery::Tap(d.world, "Canvas/Switch", Stepper());
    EXPECT_EQ(reports, std::vector<bool> { true }) << "one tap, one report";
    EXPECT_TRUE(sw.IsAnimating()) << "the knob is on its way";
    // Read after the tap has stepped the world, so the knob must be strictly between its two
    // places; a knob that jumped or had not started would fail.
    float mid = knob.AnchoredPosition().x;
    EXPECT_GT(mid, sw.knobOffX) << "it has left the off place";
    EXPECT_LT(mid, sw.knobOnX) << "and not yet arrived";
    d.StepSeconds(0.3f);
    EXPECT_FALSE(sw.IsAnimating()) << "the slide ends";
    EXPECT_FLOAT_EQ(knob.AnchoredPosition().x, sw.knobOnX) << "at the on place";
}

TEST_F(WidgetsTest, SliderFollowsPressAndDragWithWholeNumbers)
{
    auto& s = MakeSlider();
    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = true;
    std::vector<float> values;
    s.onValueChanged.Add([&](float v) { values.push_back(v); });
    // The slider spans x 100..500.
    UiQuery::TapAt(d.world, { 220, 120 }, Stepper());
    EXPECT_FLOAT_EQ(s.Value(), 3.0f) << "a press at 30% of the track gives 3 (whole numbers)";
    // Four moves of 100 go from x 300 to 700. The press gives 5, x 400 gives 7.5 and so 8, x 500
    // gives 10, and 600 and 700 lie past the end and stay at 10 without a new report.
    UiQuery::DragAt(d.world, { 300, 120 }, { 700, 120 }, 4, Stepper());
    EXPECT_FLOAT_EQ(s.Value(), 10.0f) << "dragging past the end clamps to the maximum";
    EXPECT_EQ(values, (std::vector<float> { 3, 5, 8, 10 })) << "press at 50%, then 75% (7.5 rounds half to even: 8), then the end; repeats are not reported";
    // Gives the fill a frame to take its new size before it is measured.
    d.Step();
    Rect fill = ScreenRect(*s.fillRect);
    EXPECT_NEAR(fill.width, 400.0f, 0.01f) << "the fill covers the whole track at the maximum";
    s.SetValue(42.0f);
    EXPECT_FLOAT_EQ(s.Value(), 10.0f) << "code cannot set a value past the maximum";
}

TEST_F(WidgetsTest, DropdownOpensAListAndChoosingSetsTheValue)
{
    auto& rt = Box(Root(), "Language", { 100, 500 }, { 300, 60 });
    rt.Owner().AddComponent<Image>();
    auto& caption = RectTransform::Create(rt.Owner(), "Label");
    caption.StretchToParent();
    auto& captionText = caption.Owner().AddComponent<Text>();
    // The caption stretches over the whole drop-down, so as a raycast target it would lie in the
    // way of the tap.
    captionText.raycastTarget = false;
    auto& dd = rt.Owner().AddComponent<Dropdown>();
    dd.captionText = &captionText;
    dd.options = { { "English", {} }, { "Ελληνικά", {} }, { "Русский", {} } };
    // The options are assigned straight to the field, so the caption is brought up to date by this
    // call.
    dd.RefreshShownValue();
    std::vector<int> values;
    dd.onValueChanged.Add([&](int v) { values.push_back(v); });
    EXPECT_EQ(UiQuery::ReadText(d.world, "Canvas/Language"), "English") << "the caption shows the current option";

    ASSERT_TRUE(UiQuery::Tap(d.world, "Canvas/Language", Stepper()));
    EXPECT_TRUE(dd.IsExpanded()) << "a tap opens the list";
    // The list is found under the canvas beside the drop-down, not inside it, and its rows are
    // numbered from 0.
    EXPECT_EQ(UiQuery::ReadText(d.world, "Canvas/Dropdown List/Item 2"), "Русский") << "rows carry the options";
    Rect item0 = ScreenRect(*UiQuery::FindComponent<RectTransform>(d.world, "Canvas/Dropdown List/Item 0"));
    // The y axis points up: the drop-down's lower edge is at 500 and a row is 60 high, so the
    // first row starts at 500 - 60 = 440.
    EXPECT_TRUE(Near(item0, { 100, 440, 300, 60 })) << "the first row hangs right under the drop-down: " << item0;

    ASSERT_TRUE(UiQuery::Tap(d.world, "Canvas/Dropdown List/Item 2", Stepper()));
    EXPECT_FALSE(dd.IsExpanded()) << "choosing closes the list";
    EXPECT_EQ(dd.Value(), 2) << "the chosen row becomes the value";
    EXPECT_EQ(values, std::vector<int> { 2 }) << "reported once";
    EXPECT_EQ(captionText.text, "Русский") << "the caption follows";
    // Inactive objects are included in this search, so a null result means the list was removed
    // and not just hidden.
    EXPECT_EQ(UiQuery::Find(d.world, "Canvas/Dropdown List", true), nullptr) << "the list is gone";

    UiQuery::Tap(d.world, "Canvas/Language", Stepper());
    // The point { 900, 50 } is clear of both the drop-down, which spans x 100 to 400, and the rows
    // below it.
    UiQuery::TapAt(d.world, { 900, 50 }, Stepper());
    EXPECT_FALSE(dd.IsExpanded()) << "a tap outside the list closes it";
    EXPECT_EQ(values.size(), 1u) << "without choosing anything";
}
