/*
 * Checks the objects that register with the manager to be called at each language switch, and
 * TranslateText, a component that registers itself while it is enabled. The first group uses Part,
 * which writes its label into a journal shared by the fixture, so one comparison shows who was
 * called and in what order. These tests change the registry between switches and during one, by
 * removal, destruction or an exception. The TranslateText tests read the label beside the
 * component instead.
 */
#include "AppManagement/TranslateText.h"
#include "AppManagement/TranslationManager.h"
#include "UI/TextAuthoredAlignment.h"

#include "engine/testing/TestDriver.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using L = TranslationManager::Language;

namespace {

// A screen part that records each translation and may run a side effect.
struct Part : Component, ITranslatedObject {
    // Translate uses this without a null check, so it has to be set before the first switch.
    // MakePart does that.
    std::vector<std::string>* journal { nullptr };
    std::string label;
    std::function<void()> onTranslate;
    void Translate() override
    {
        // Recorded before the side effect runs, so a part that throws still appears in the
        // journal.
        journal->push_back(label);
        if (onTranslate) {
            onTranslate();
        }
    }
};

class TranslationRegistryTest : public testing::Test {
protected:
    // Creates the part but does not register it; each test does that itself, because the order of
    // registration is what it checks.
    Part& MakePart(const std::string& name)
    {
        auto& p = driver.world.CreateObject(name).AddComponent<Part>();
        p.journal = &journal;
        p.label = name;
        return p;
    }

    TestDriver driver;
    TranslationManager& manager { driver.world.CreateObject("Translations").AddComponent<TranslationManager>() };
    // Parts point into this journal. It is declared last and so destroyed before the driver's
    // world, which means no part may be translated during teardown.
    std::vector<std::string> journal;
};

}

TEST_F(TranslationRegistryTest, RegisteredPartsAreTranslatedInRegistrationOrder)
{
    auto& a = MakePart("A");
    auto& b = MakePart("B");
    manager.AddRuntimeObjectToTranslate(&a);
    manager.AddRuntimeObjectToTranslate(&b);
    manager.AddRuntimeObjectToTranslate(&a);
    manager.SetLanguage(L::German);
    EXPECT_EQ(journal, (std::vector<std::string> { "A", "B", "A" })) << "an object added twice is translated twice";

    journal.clear();
    // The registry goes from A, B, A to B, A. An object registered twice therefore needs two
    // removals before it is no longer called.
    manager.RemoveRuntimeObjectToTranslate(&a);
    manager.SetLanguage(L::French);
    EXPECT_EQ(journal, (std::vector<std::string> { "B", "A" })) << "one removal takes away the first occurrence only";
}

// The dead registration is expected to go away as well as be skipped: two were added, and one is
// left after the switch.
TEST_F(TranslationRegistryTest, DestroyedRegistrantIsSkippedAndDropped)
{
    auto& gone = MakePart("Gone");
    auto& kept = MakePart("Kept");
    manager.AddRuntimeObjectToTranslate(&gone);
    manager.AddRuntimeObjectToTranslate(&kept);
    driver.world.Destroy(gone.Owner());
    driver.Step(); // destruction takes effect at the end of the frame

    manager.SetLanguage(L::German);
    EXPECT_EQ(journal, (std::vector<std::string> { "Kept" })) << "a destroyed part is never called";
    EXPECT_EQ(manager.RuntimeObjectCount(), 1u) << "and its registration is dropped";
}

TEST_F(TranslationRegistryTest, RegistrantsChangingTheRegistryMidSwitchBreakNothing)
{
    auto& first = MakePart("First");
    auto& second = MakePart("Second");
    auto& late = MakePart("Late");
    // First removes Second and itself and adds Late while the switch walks.
    first.onTranslate = [&] {
        manager.RemoveRuntimeObjectToTranslate(&second);
        manager.RemoveRuntimeObjectToTranslate(&first);
        manager.AddRuntimeObjectToTranslate(&late);
    };
    manager.AddRuntimeObjectToTranslate(&first);
    manager.AddRuntimeObjectToTranslate(&second);

    manager.SetLanguage(L::German);
    EXPECT_EQ(journal, (std::vector<std::string> { "First" })) << "a part removed mid-walk is not called; one added mid-walk waits";
    EXPECT_FALSE(driver.world.GetLog().Contains("error on set Language")) << "the switch completes";

    // First and Second were both removed during the last switch, so Late is the only registration
    // left.
    journal.clear();
    manager.SetLanguage(L::French);
    EXPECT_EQ(journal, (std::vector<std::string> { "Late" })) << "the next switch sees the registry as changed";
}

TEST_F(TranslationRegistryTest, RegistrantDestroyingAnotherMidSwitchIsSafe)
{
    auto& killer = MakePart("Killer");
    auto& victim = MakePart("Victim");
    Ref<SceneObject> victimObject(victim.Owner());
    // Runs at both switches. By the second one the victim is gone and its Ref tests false, so the
    // check prevents dereferencing a dead object.
    killer.onTranslate = [&] {
        if (victimObject) {
            driver.world.Destroy(*victimObject);
        }
    };
    manager.AddRuntimeObjectToTranslate(&killer);
    manager.AddRuntimeObjectToTranslate(&victim);
    manager.SetLanguage(L::German);
    // Carries out the queued destruction now, without a full driver step.
    driver.world.ProcessDestroyQueue();
    // Drops what the first switch recorded. Whether Victim was still called then is left open; the
    // test only rules out a call after its destruction.
    journal.clear();
    manager.SetLanguage(L::French);
    EXPECT_EQ(journal, (std::vector<std::string> { "Killer" })) << "the destroyed part is skipped at the next switch";
}

// The exception must not escape SetLanguage. It ends up as a log line carrying its message, and
// the parts registered after the failing one miss that switch, although the language has already
// changed.
TEST_F(TranslationRegistryTest, FailingRegistrantEndsTheSwitchWithAnErrorLine)
{
    auto& bad = MakePart("Bad");
    auto& after = MakePart("After");
    bad.onTranslate = [] { throw std::runtime_error("broken label"); };
    manager.AddRuntimeObjectToTranslate(&bad);
    manager.AddRuntimeObjectToTranslate(&after);
    manager.SetLanguage(L::German);
    EXPECT_TRUE(driver.world.GetLog().Contains("Translation Manager : error on set Language -> broken label")) << "the failure is logged";
    EXPECT_EQ(journal, (std::vector<std::string> { "Bad" })) << "the rest of that switch is skipped";
    EXPECT_EQ(manager.currentLanguage, L::German) << "the language keeps its new value";
}

// Follows one component through its life: enabling fills the label and registers, a switch updates
// the label, disabling unregisters.
TEST(TranslateTextTest, FillsItsLabelAndFollowsLanguageChanges)
{
    TestDriver driver;
    auto& manager = driver.world.CreateObject("Translations").AddComponent<TranslationManager>();
    StringsArray row;
    row.strings[L::French] = "Télécharger";
    row.strings[L::English] = "Download";
    manager.GetStorage().stringsTranslations.Set("[BUTTON_DOWNLOAD]", row);
    manager.SetLanguage(L::French);

    auto& object = driver.world.CreateObject("Button");
    auto& label = object.AddComponent<ui::Text>();
    // The object is inactive while the component is added, so that enabling happens only after the
    // tag is set. On an active object there would be no tag yet.
    object.SetActive(false);
    auto& translate = object.AddComponent<TranslateText>();
    translate.translationTag = "[BUTTON_DOWNLOAD]";
    object.SetActive(true);
    EXPECT_EQ(label.text, "Télécharger") << "enabling fills the label on its own object";
    EXPECT_EQ(manager.RuntimeObjectCount(), 1u) << "and registers it";

    manager.SetLanguage(L::English);
    EXPECT_EQ(label.text, "Download") << "a language change re-translates it";

    object.SetActive(false);
    EXPECT_EQ(manager.RuntimeObjectCount(), 0u) << "disabling removes it";
    // The French text is available, so "Download" staying on the label shows that the disabled
    // component was not called.
    manager.SetLanguage(L::French);
    EXPECT_EQ(label.text, "Download") << "a disabled label is left alone";
}

// Enabling must work in a scene without a manager, where there is nothing to register with and
// Translate gives the key back.
TEST(TranslateTextTest, ShowsTheKeyWithoutAManager)
{
    TestDriver driver;
    auto& object = driver.world.CreateObject("Button");
    auto& label = object.AddComponent<ui::Text>();
    object.SetActive(false);
    object.AddComponent<TranslateText>().translationTag = "[BUTTON_DOWNLOAD]";
    object.SetActive(true);
    EXPECT_EQ(label.text, "[BUTTON_DOWNLOAD]") << "the key, as Translate gives it";
}

// Calls UpdateTextUIForArabic directly on labels that are not bound, so the switches only set the
// language and the call does the layout. LowerRight appears twice with different endings: alone it
// is taken for a mirrored label and goes to LowerLeft, while with a remembered alignment it
// returns to LowerRight.
TEST(TranslateTextTest, ArabicGivesTheLabelItsDirectionSpacingAndAlignment)
{
    TestDriver driver;
    auto& manager = driver.world.CreateObject("Translations").AddComponent<TranslationManager>();
    struct Case {
        ui::TextAnchor authored;
        ui::TextAnchor inArabic;
        ui::TextAnchor backInFrench;
        const char* why;
        // Defaults to false, so only the last case has to name it.
        bool remembered { false };
    };
    const Case cases[] = {
        { ui::TextAnchor::MiddleLeft, ui::TextAnchor::MiddleRight, ui::TextAnchor::MiddleLeft, "left becomes right and back" },
        { ui::TextAnchor::UpperCenter, ui::TextAnchor::UpperCenter, ui::TextAnchor::UpperCenter, "centred stays centred" },
        { ui::TextAnchor::LowerRight, ui::TextAnchor::LowerRight, ui::TextAnchor::LowerLeft,
            "right without a remembered alignment goes left outside Arabic" },
        { ui::TextAnchor::LowerRight, ui::TextAnchor::LowerRight, ui::TextAnchor::LowerRight,
            "right with a remembered alignment stays right outside Arabic", true },
    };
    for (const auto& c : cases) {
        auto& object = driver.world.CreateObject("Label");
        auto& label = object.AddComponent<ui::Text>();
        label.alignment = c.authored;
        if (c.remembered) {
            // Added after the authored alignment is set and before the first layout call changes
            // anything.
            object.AddComponent<TextAuthoredAlignment>();
        }
        manager.SetLanguage(L::Arabic);
        manager.UpdateTextUIForArabic(label);
        EXPECT_EQ(label.alignment, c.inArabic) << c.why;
        EXPECT_TRUE(label.isRightToLeftText) << "Arabic lays out right to left";
        EXPECT_FLOAT_EQ(label.characterSpacing, -2.5f) << "Arabic tightens the spacing";
        manager.SetLanguage(L::French);
        manager.UpdateTextUIForArabic(label);
        EXPECT_EQ(label.alignment, c.backInFrench) << c.why;
        EXPECT_FALSE(label.isRightToLeftText) << "French lays out left to right";
        EXPECT_FLOAT_EQ(label.characterSpacing, 0.0f) << "no extra spacing outside Arabic";
    }
}
