/*
 * Checks what a language switch does to the content bound to a TranslationManager: labels, images,
 * sounds, videos, textures and whole scene objects. Each test fills the storage tables and the
 * bindings by hand, calls SetLanguage, then reads the result off the bound component. A binding
 * pairs a reference to the component with its authored content, and that content is what the
 * storage table is searched with. For pictures, sounds, videos and textures it is also what shows
 * when the language has no variant. Bindings must be in place before SetLanguage, since the switch
 * is what applies them.
 */
#include "AppManagement/TranslationManager.h"
#include "UI/TextAuthoredAlignment.h"

#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Material.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace engine;
using L = TranslationManager::Language;

namespace {

// Gives the picture as a shared pointer, the form the sprite table and the image bindings take. An
// Image holds its own sprite value instead, so the tests compare widths there and pointers only in
// direct lookups.
std::shared_ptr<const ui::Sprite> Picture(float width)
{
    auto s = std::make_shared<ui::Sprite>();
    s->rect.width = width; // tells the pictures apart
    return s;
}

// A scene with a manager whose string table has one key filled in French,
// English and Arabic.
class TranslationBindingsTest : public testing::Test {
protected:
    // Cells not named here stay empty. LabelsSkippedByTheSwitchKeepTheirText relies on the empty
    // German cell to show the fallback to English.
    void SetUp() override
    {
        StringsArray row;
        row.strings[L::French] = "Livre";
        row.strings[L::English] = "Book";
        row.strings[L::Arabic] = "كتاب";
        manager.GetStorage().stringsTranslations.Set("[BOOK]", row);
    }

    // The label starts out showing the key itself, so "[BOOK]" after a switch means the label was
    // not touched. The caller still has to bind it to the manager.
    ui::Text& Label(const std::string& name, ui::TextAnchor alignment = ui::TextAnchor::UpperLeft)
    {
        auto& label = driver.world.CreateObject(name).AddComponent<ui::Text>();
        label.text = "[BOOK]";
        label.alignment = alignment;
        return label;
    }

    // The driver must be declared before the manager, because members are initialised in order and
    // the manager is created in driver.world.
    TestDriver driver;
    TranslationManager& manager { driver.world.CreateObject("Translations").AddComponent<TranslationManager>() };
    // A right-to-left mark, then initial kaf, medial teh, final alef and isolated beh. Beh is
    // isolated although it ends the word, because alef does not join to the letter after it.
    const std::string shapedBook { "\u200F\uFEDB\uFE98\uFE8E\uFE8F" };
};

}

// All three labels are the same ui::Text type, so the map a label is bound in decides its
// treatment: uiTexts only swaps the text, while the two Sdf maps also shape it and set direction,
// and differ in how they treat a centred label.
TEST_F(TranslationBindingsTest, EachKindOfLabelIsLaidOutItsOwnWayInArabic)
{
    auto& plain = Label("Plain", ui::TextAnchor::MiddleLeft);
    auto& scene = Label("Scene", ui::TextAnchor::MiddleCenter);
    auto& screen = Label("Screen", ui::TextAnchor::MiddleCenter);
    manager.uiTexts.Set(Ref<ui::Text>(plain), "[BOOK]");
    manager.uiSdfTexts.Set(Ref<ui::Text>(scene), "[BOOK]");
    manager.uiSdfTextUIs.Set(Ref<ui::Text>(screen), "[BOOK]");

    manager.SetLanguage(L::Arabic);
    EXPECT_EQ(plain.text, "كتاب") << "a plain label shows the cell unshaped";
    EXPECT_FALSE(plain.isRightToLeftText) << "a plain label keeps its direction";
    EXPECT_EQ(plain.alignment, ui::TextAnchor::MiddleLeft) << "and its alignment";
    EXPECT_EQ(scene.text, shapedBook) << "a 3D label is shaped";
    EXPECT_TRUE(scene.isRightToLeftText) << "right to left";
    EXPECT_FLOAT_EQ(scene.characterSpacing, -2.5f) << "with tighter spacing";
    EXPECT_EQ(scene.alignment, ui::TextAnchor::MiddleRight) << "a centred 3D label moves to the right edge";
    EXPECT_EQ(screen.text, shapedBook) << "a screen label is shaped";
    EXPECT_TRUE(screen.isRightToLeftText) << "right to left";
    EXPECT_EQ(screen.alignment, ui::TextAnchor::MiddleCenter) << "a centred screen label stays centred";

    // Going back does not undo the first switch for the 3D label. It went from centre to right in
    // Arabic, and outside Arabic a right-aligned label is mirrored to the left, so its centred
    // start is lost: MiddleCenter, MiddleRight, MiddleLeft.
    manager.SetLanguage(L::English);
    EXPECT_EQ(plain.text, "Book") << "English cell";
    EXPECT_EQ(scene.text, "Book") << "English cell";
    EXPECT_FALSE(scene.isRightToLeftText) << "back to left to right";
    EXPECT_FLOAT_EQ(scene.characterSpacing, 0.0f) << "spacing back to 0";
    EXPECT_EQ(scene.alignment, ui::TextAnchor::MiddleLeft) << "a right-aligned 3D label returns to the left";
    EXPECT_EQ(screen.alignment, ui::TextAnchor::MiddleCenter) << "the centred screen label is still centred";
}

// Same path as the 3D label in the test above, with a TextAuthoredAlignment beside it. The way
// back then ends at MiddleCenter instead of MiddleLeft.
TEST_F(TranslationBindingsTest, A3DLabelGetsItsAuthoredAlignmentBackOutsideArabic)
{
    auto& scene = Label("Scene", ui::TextAnchor::MiddleCenter);
    // Added while the label is still centred, before Arabic moves it to the right.
    scene.Owner().AddComponent<TextAuthoredAlignment>();
    manager.uiSdfTexts.Set(Ref<ui::Text>(scene), "[BOOK]");
    manager.SetLanguage(L::Arabic);
    EXPECT_EQ(scene.alignment, ui::TextAnchor::MiddleRight) << "a centred 3D label moves to the right edge in Arabic";
    manager.SetLanguage(L::English);
    EXPECT_EQ(scene.alignment, ui::TextAnchor::MiddleCenter) << "its remembered alignment brings it back to the centre";
}

// Each label meets a different obstacle in a single switch, so the test also shows that one
// skipped entry does not stop the entries beside it.
TEST_F(TranslationBindingsTest, LabelsSkippedByTheSwitchKeepTheirText)
{
    auto& excluded = Label("Excluded");
    auto& unknown = Label("Unknown");
    auto& gone = Label("Gone");
    auto& fallback = Label("Fallback");
    manager.uiTexts.Set(Ref<ui::Text>(excluded), "[BOOK]");
    // The label stays bound as well, which shows that the exclusion wins over the binding.
    manager.uiTextsExcludes.push_back(Ref<ui::Text>(excluded));
    manager.uiTexts.Set(Ref<ui::Text>(unknown), "[NO_ROW]");
    manager.uiTexts.Set(Ref<ui::Text>(gone), "[BOOK]");
    manager.uiTexts.Set(Ref<ui::Text>(fallback), "[BOOK]");
    // Only the object goes; its binding stays in uiTexts. The Step lets the destruction take
    // effect, so the switch meets a reference to an object that no longer exists.
    driver.world.Destroy(gone.Owner());
    driver.Step();

    manager.SetLanguage(L::German);
    EXPECT_EQ(excluded.text, "[BOOK]") << "an excluded label is left alone";
    // The label was bound with "[NO_ROW]" but still reads "[BOOK]", so the switch wrote nothing at
    // all, not even the missing key.
    EXPECT_EQ(unknown.text, "[BOOK]") << "a key without a row is skipped";
    EXPECT_EQ(fallback.text, "Book") << "an empty German cell falls back to English; a destroyed label broke nothing";
}

// Only French has a variant, so the other languages must show the authored picture of width 10.
TEST_F(TranslationBindingsTest, ImageShowsItsLanguageVariantOrTheAuthoredPicture)
{
    auto authored = Picture(10.0f);
    auto french = Picture(20.0f);
    SpritesArray variants;
    variants.sprites[L::French] = french;
    manager.GetStorage().spritesTranslations.Set(authored, variants);
    auto& image = driver.world.CreateObject("Flag").AddComponent<ui::Image>();
    image.sprite = *authored;
    manager.uiImages.Set(Ref<ui::Image>(image), authored);

    // French comes twice on purpose. By the last case the image shows the authored picture again,
    // and the variant of width 20 must still be found through the binding.
    const std::pair<L, float> cases[] = { { L::French, 20.0f }, { L::English, 10.0f }, { L::Arabic, 10.0f }, { L::French, 20.0f } };
    for (auto& [language, width] : cases) {
        manager.SetLanguage(language);
        // The next line dereferences the sprite, so an empty one has to end the test here.
        ASSERT_TRUE(image.sprite.has_value());
        EXPECT_EQ(image.sprite->rect.width, width) << "picture in " << TranslationManager::LanguageName(language);
    }
    // Depends on the last case above having left the manager in French.
    EXPECT_EQ(manager.Translate(authored), french) << "the picture lookup gives the French variant in French";
    EXPECT_EQ(manager.Translate(Picture(30.0f))->rect.width, 30.0f) << "a picture without a row comes back as it is";
}

// Sounds, videos and textures follow one rule: the variant if the language has one, otherwise the
// authored asset. The checks compare pointers, so equal content in another object would not pass.
TEST_F(TranslationBindingsTest, SoundsVideosAndTexturesSwitchWithTheLanguage)
{
    auto authoredSound = std::make_shared<const AudioClip>("hello", std::vector<float>(200, 0.0f), 48000);
    auto germanSound = std::make_shared<const AudioClip>("hallo", std::vector<float>(200, 0.0f), 48000);
    AudioClipsArray sounds;
    sounds.clips[L::German] = germanSound;
    manager.GetStorage().audioClipsTranslations.Set(authoredSound, sounds);
    auto& source = driver.world.CreateObject("Voice").AddComponent<AudioSource>();
    source.SetClip(authoredSound);
    // The authored clip is given twice: SetClip is what the source holds now, while the binding is
    // what later switches look up and fall back to.
    manager.audioSources.Set(Ref<AudioSource>(source), authoredSound);

    auto authoredVideo = std::make_shared<const VideoClip>(VideoClip { "intro", "intro.mp4" });
    auto germanVideo = std::make_shared<const VideoClip>(VideoClip { "intro_de", "intro_de.mp4" });
    VideoClipsArray videos;
    videos.clips[L::German] = germanVideo;
    manager.GetStorage().videoClipsTranslations.Set(authoredVideo, videos);
    auto& player = driver.world.CreateObject("Screen").AddComponent<VideoPlayer>();
    player.SetClip(authoredVideo);
    manager.videoPlayers.Set(Ref<VideoPlayer>(player), authoredVideo);

    // The three textures have the same size; only their identity tells them apart.
    auto authoredTexture = std::make_shared<Texture2D>(2, 2);
    auto germanTexture = std::make_shared<Texture2D>(2, 2);
    auto untranslated = std::make_shared<Texture2D>(2, 2);
    TexturesArray textures;
    textures.textures[L::German] = germanTexture;
    manager.GetStorage().texturesTranslations.Set(authoredTexture, textures);
    auto poster = std::make_shared<Material>("Unlit");
    poster->SetMainTexture(authoredTexture);
    auto plain = std::make_shared<Material>("Unlit");
    plain->SetMainTexture(untranslated);
    // Materials are bound in the storage, unlike the components, which are bound in maps on the
    // manager itself.
    manager.GetStorage().materials.Set(poster, authoredTexture);
    manager.GetStorage().materials.Set(plain, untranslated);

    manager.SetLanguage(L::German);
    EXPECT_EQ(source.clip(), germanSound) << "the German sound";
    EXPECT_FALSE(source.isPlaying()) << "assigning the clip does not start it";
    EXPECT_EQ(player.clip(), germanVideo) << "the German video";
    EXPECT_EQ(poster->GetMainTexture(), germanTexture) << "the German texture";
    EXPECT_EQ(plain->GetMainTexture(), untranslated) << "a texture without a row is kept";

    // The components hold German assets at this point, so getting the authored ones back shows
    // that the fallback comes from the binding and not from whatever was showing before.
    manager.SetLanguage(L::Italian);
    EXPECT_EQ(source.clip(), authoredSound) << "no Italian sound: the authored one";
    EXPECT_EQ(player.clip(), authoredVideo) << "no Italian video: the authored one";
    EXPECT_EQ(poster->GetMainTexture(), authoredTexture) << "no Italian texture: the authored one";
}

// Every language gets its own object, and the bound object doubles as the Spanish variant. A
// switch must leave exactly one of them active.
TEST_F(TranslationBindingsTest, ObjectVariantSwitchesWithTheLanguage)
{
    auto& bound = driver.world.CreateObject("Sign");
    SceneObjectsArray variants;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < L::NbLanguage; ++i) {
        SceneObject& variant = i == L::Spanish ? bound : driver.world.CreateObject("Sign_" + std::to_string(i));
        variants.sceneObjects[static_cast<size_t>(i)] = Ref<SceneObject>(variant);
        objects.push_back(&variant);
    }
    manager.sceneObjectsTranslations.Set(Ref<SceneObject>(bound), variants);

    // Spanish keeps the bound object visible, and Greek then has to hide it although it is the key
    // of the binding.
    for (L language : { L::Spanish, L::Greek }) {
        manager.SetLanguage(language);
        for (int i = 0; i < L::NbLanguage; ++i) {
            EXPECT_EQ(objects[static_cast<size_t>(i)]->ActiveSelf(), i == language)
                << "in " << TranslationManager::LanguageName(language) << " variant " << i;
        }
    }
    EXPECT_FALSE(bound.ActiveSelf()) << "the bound object is hidden when it is not the language's variant";
}

TEST_F(TranslationBindingsTest, ObjectWithoutVariantsIsSimplyActivated)
{
    auto& bound = driver.world.CreateObject("Banner");
    // Hidden first, so that an active object afterwards can only be the work of the switch.
    bound.SetActive(false);
    manager.sceneObjectsTranslations.Set(Ref<SceneObject>(bound), SceneObjectsArray {});
    manager.SetLanguage(L::German);
    EXPECT_TRUE(bound.ActiveSelf()) << "no variant for the language: the object itself shows";
}

// A null variant must cost no more than a log line: the other variants still change and the
// registered objects are still called.
TEST_F(TranslationBindingsTest, HoleInTheVariantsIsSkippedAndTheSwitchGoesOn)
{
    auto& bound = driver.world.CreateObject("Sign");
    auto& german = driver.world.CreateObject("Sign_de");
    auto& french = driver.world.CreateObject("Sign_fr");
    SceneObjectsArray variants;
    // Each slot is filled with the bound object first, so that Latvian is the only null slot once
    // the German and French ones are replaced.
    for (int i = 0; i < L::NbLanguage; ++i) {
        variants.sceneObjects[static_cast<size_t>(i)] = Ref<SceneObject>(bound);
    }
    variants.sceneObjects[L::German] = Ref<SceneObject>(german);
    variants.sceneObjects[L::French] = Ref<SceneObject>(french);
    variants.sceneObjects[L::Latvian] = nullptr; // the hole
    manager.sceneObjectsTranslations.Set(Ref<SceneObject>(bound), variants);
    auto& label = driver.world.CreateObject("Later").AddComponent<ui::Text>();

    // Counts its calls. Exactly one shows that the switch got as far as the registered objects and
    // visited this one once.
    struct Later : Component, ITranslatedObject {
        int calls = 0;
        void Translate() override { ++calls; }
    };
    auto& registrant = driver.world.CreateObject("Registrant").AddComponent<Later>();
    manager.AddRuntimeObjectToTranslate(&registrant);
    manager.uiSdfTextUIs.Set(Ref<ui::Text>(label), "[BOOK]");

    manager.SetLanguage(L::German);
    EXPECT_TRUE(german.ActiveSelf()) << "the German variant shows";
    EXPECT_FALSE(french.ActiveSelf()) << "the French one hides";
    EXPECT_FALSE(bound.ActiveSelf()) << "the bound object hides";
    EXPECT_TRUE(driver.world.GetLog().Contains("[TranslationManager] Sign has no variant for Latvian, skipped")) << "the hole is reported";
    EXPECT_EQ(registrant.calls, 1) << "the registered parts are still translated";
    EXPECT_FALSE(driver.world.GetLog().Contains("error on set Language")) << "the switch was not cut short";
}

TEST_F(TranslationBindingsTest, QueriesFindTheBoundElements)
{
    auto& a = Label("A");
    auto& b = Label("B");
    manager.uiTexts.Set(Ref<ui::Text>(a), "[BOOK]");
    manager.uiSdfTextUIs.Set(Ref<ui::Text>(b), "[BOOK]");
    auto objects = manager.GetSceneObjects(std::string("[BOOK]"));
    // Must stop the test on a wrong size, since objects[0] is read next.
    ASSERT_EQ(objects.size(), 2u) << "one object per bound label";
    EXPECT_EQ(objects[0], &a.Owner()) << "plain labels first";
    EXPECT_TRUE(manager.CheckStringIsPresentInElements("[BOOK]")) << "the key is bound";
    EXPECT_FALSE(manager.CheckStringIsPresentInElements("[OTHER]")) << "another key is not";
}

// The label has to show "Book" before the restore, otherwise the final "[BOOK]" could be the text
// it started with.
TEST_F(TranslationBindingsTest, RestoreOriginalsPutsTheAuthoredContentBack)
{
    auto& plain = Label("Plain");
    manager.uiTexts.Set(Ref<ui::Text>(plain), "[BOOK]");
    manager.SetLanguage(L::English);
    ASSERT_EQ(plain.text, "Book");
    manager.RestoreOriginals();
    EXPECT_EQ(plain.text, "[BOOK]") << "the key is the authored text";
}
