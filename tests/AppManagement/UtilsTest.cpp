/*
 * Checks the static helpers that turn text, prices, times, paths, touches, layers, scene objects,
 * JSON and processes into plain results. Pure text helpers run over tables of input and expected
 * output, with the input printed on failure. Tests that touch the world, its log or the disk first
 * make a TestDriver, which lends them a fresh data folder and a log to search. Several helpers
 * report failure by a fallback value, such as the raw text, 0, -1 or an empty optional, and some
 * also log it, so those tests check both.
 */
#include "AppManagement/Utils/Application.h"
#include "AppManagement/Utils/ExternalProcess.h"
#include "AppManagement/Utils/IO.h"
#include "AppManagement/Utils/InputUtils.h"
#include "AppManagement/Utils/JsonSearch.h"
#include "AppManagement/Utils/LayersUtils.h"
#include "AppManagement/Utils/PriceFormatter.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "AppManagement/Utils/StringHelper.h"
#include "AppManagement/Utils/TimeFormat.h"
#include "engine/testing/TestDriver.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

using namespace engine;

namespace {
const std::string NNBSP = "\u202F"; // fr-FR group separator
const std::string NBSP = "\u00A0";
}

TEST(FormatPrice, FrenchGroupingAndTheCurrencyTable)
{
    struct Case {
        std::string raw;
        std::string expected;
    };
    // A price is reformatted when it is whole digits followed by a three-letter code, in either
    // letter case and with or without blanks. Dollar and pound signs go in front, the euro sign
    // behind a no-break space, and a code without a sign is written in capitals. Leading zeros go,
    // so 0007 becomes 7. Signs, decimals, inner blanks, a four-letter code or 20 digits, more than
    // 64 bits hold, return the raw text untouched, outer blanks included.
    std::vector<Case> cases {
        { "25990 EUR", "25" + NNBSP + "990" + NBSP + "€" },
        { "25990EUR", "25" + NNBSP + "990" + NBSP + "€" },
        { "  25990 eur  ", "25" + NNBSP + "990" + NBSP + "€" },
        { "25990 usd", "$25" + NNBSP + "990" },
        { "1234567 GBP", "£1" + NNBSP + "234" + NNBSP + "567" },
        { "990 XYZ", "990" + NBSP + "XYZ" },
        { "12000 xyz", "12" + NNBSP + "000" + NBSP + "XYZ" },
        { "0007 CHF", "7" + NBSP + "CHF" },
        { "25 990 EUR", "25 990 EUR" },
        { "25990.50 EUR", "25990.50 EUR" },
        { "-25990 EUR", "-25990 EUR" },
        { "EUR", "EUR" },
        { "25990 EURO", "25990 EURO" },
        { "", "" },
        { "   ", "   " },
        { "99999999999999999999 EUR", "99999999999999999999 EUR" },
    };
    for (auto& c : cases) {
        EXPECT_EQ(Utils::PriceFormatter::FormatPrice(c.raw, "fr-FR"), c.expected) << "raw: [" << c.raw << "]";
    }
}

TEST(FormatPrice, UnknownLocaleGivesTheRawTextWithAnError)
{
    TestDriver d;
    EXPECT_EQ(Utils::PriceFormatter::FormatPrice("25990 EUR", "zz-QQ"), "25990 EUR");
    EXPECT_TRUE(d.world.GetLog().Contains("[PriceFormatter] Unknown locale"));
    // Between fr-FR and en-GB the group separator changes, but the euro sign still follows the
    // number after a no-break space.
    EXPECT_EQ(Utils::PriceFormatter::FormatPrice("25990 EUR", "en-GB"), "25,990" + NBSP + "€") << "grouping follows the locale";
}

TEST(CleanString, StripsAccentsAndForeignLettersAndCollapsesBlanks)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // Accented letters fall back to their base letter, while letters with no Latin base and the fi
    // ligature vanish. Punctuation is dropped without leaving a blank, so 1.5 becomes 15 and
    // E-Tech becomes ETech, but the plus sign stays. Tabs and no-break spaces count as blanks;
    // runs of them shrink to one space and the ends are trimmed, which is why the dash between two
    // words leaves a single space.
    std::vector<Case> cases {
        { "Électrique  Édition – Première", "Electrique Edition Premiere" },
        { "Techno+ 1.5 dCi 115", "Techno+ 15 dCi 115" },
        { "   ", "" },
        { "", "" },
        { "Ελληνικά Кириллица", "" },
        { "Esprit\u00A0Alpine\tE-Tech", "Esprit Alpine ETech" },
        { " Zoé (R135) ", "Zoe R135" },
        { "ÅNGSTRÖM ﬁ", "ANGSTROM" },
    };
    for (auto& c : cases) {
        EXPECT_EQ(Utils::StringHelper::CleanString(c.input), c.expected) << "input: [" << c.input << "]";
    }
}

TEST(TouchHelpers, ActiveTouchesOnly)
{
    TestDriver d;
    d.TouchDown(0, { 10, 20 });
    d.TouchDown(1, { 30, 40 });
    d.Step();
    // Finger 1 is lifted and one frame stepped, so the counts below are taken in the frame that
    // sees its end, with finger 0 still down.
    d.TouchUp(1, { 30, 40 });
    d.Step();
    EXPECT_EQ(Utils::Input::GetActiveTouchCount(), 1) << "the lifted finger is no longer active";
    Utils::Input::TouchData data;
    EXPECT_TRUE(Utils::Input::TryGetTouchData(0, data));
    EXPECT_EQ(data.position, Vec2(10, 20));
    EXPECT_FALSE(Utils::Input::TryGetTouchData(1, data)) << "one finger down, one just ended";
    // The same variable still held finger 0's data from the successful call, so a phase of None
    // shows that the failed call overwrote it.
    EXPECT_EQ(data.phase, TouchPhase::None) << "data is zeroed on failure";
    EXPECT_FALSE(Utils::Input::TryGetTouchData(-1, data));
    // Finger 0 has not been lifted; the count drops to zero because of this flag alone.
    d.world.GetInput().touchSupported = false;
    EXPECT_EQ(Utils::Input::GetActiveTouchCount(), 0) << "no touchscreen";
    for (auto [phase, active] : std::vector<std::pair<TouchPhase, bool>> { { TouchPhase::Began, true }, { TouchPhase::Moved, true },
             { TouchPhase::Stationary, true }, { TouchPhase::Ended, false }, { TouchPhase::Canceled, false }, { TouchPhase::None, false } }) {
        EXPECT_EQ(Utils::Input::IsActiveTouchPhase(phase), active);
    }
}

TEST(Layers, MaskToLayerAndRecursiveSet)
{
    // With several bits set the highest one wins: bits 3 and 9 give 9. Zero and negative masks
    // have no layer and give -1, and bit 30 is the highest a positive 32-bit int can carry.
    EXPECT_EQ(Utils::LayersUtils::LayermaskToLayer((1 << 3) | (1 << 9)), 9);
    EXPECT_EQ(Utils::LayersUtils::LayermaskToLayer(0), -1);
    EXPECT_EQ(Utils::LayersUtils::LayermaskToLayer(-8), -1);
    EXPECT_EQ(Utils::LayersUtils::LayermaskToLayer(1 << 30), 30);
    TestDriver d;
    auto& root = d.world.CreateObject("Car");
    auto& wheel = root.CreateChild("Wheels").CreateChild("Wheel_FL");
    Utils::LayersUtils::SetLayerRecursively(root, 8);
    EXPECT_EQ(wheel.Layer(), 8);
    // Layer 0b1011 is 11; clearing bit 1 takes away 2 and leaves 0b1001, which is 9.
    root.SetLayer(0b1011);
    Utils::LayersUtils::RemoveLayer(root, 1);
    EXPECT_EQ(root.Layer(), 0b1001) << "clears the bit of the layer number itself";
    EXPECT_TRUE(d.world.GetLog().Contains("[LayersUtils] Remove layer : 1 of Car"));
}

TEST(SceneObjectHelpers, FindInGrandChildrenAndDestroyChildren)
{
    TestDriver d;
    auto& root = d.world.CreateObject("Root");
    auto& a = root.CreateChild("A");
    auto& hidden = a.CreateChild("Target");
    a.SetActive(false);
    // A name that merely starts with the wanted one must not be taken for it.
    root.CreateChild("Target2");
    EXPECT_EQ(Utils::SceneObjects::FindObjectInGrandChildren(root, "Target"), &hidden) << "inactive ones included";
    EXPECT_EQ(Utils::SceneObjects::FindObjectInGrandChildren(root, "Root"), &root) << "the origin itself first";
    EXPECT_EQ(Utils::SceneObjects::FindObjectInGrandChildren(root, "None"), nullptr);
    Utils::SceneObjects::DestroyChildren(root);
    // The two direct children are A and Target2. Destruction is deferred, so code that counts
    // children right after the call still sees them until a frame has run.
    EXPECT_EQ(root.ChildCount(), 2u) << "still counted until the end of the frame";
    d.Step();
    EXPECT_EQ(root.ChildCount(), 0u);
}

TEST(SecondsToString, RoundsHalfToEven)
{
    // 125.25 seconds are 2 minutes, 5 seconds and 25 hundredths.
    EXPECT_EQ(Utils::Time::SecondsToString(125.25f, true), "02:05:25");
    // Minutes are taken before the seconds are rounded, and a rounded 60 is not carried over: 59.5
    // rounds to the even 60 and reads 00:60. For 60.5, one minute leaves 0.5, which rounds to the
    // even 0 and reads 01:00.
    EXPECT_EQ(Utils::Time::SecondsToString(59.5f, false), "00:60");
    EXPECT_EQ(Utils::Time::SecondsToString(60.5f, false), "01:00");
    EXPECT_EQ(Utils::Time::SecondsToString(0.0f, true), "00:00:00");
}

TEST(AppVersion, ReadsADecimalIntegerOrZeroWithAnError)
{
    TestDriver d;
    EXPECT_EQ(Utils::Application::ParseAppVersion("142"), 142);
    // The whole text must be a number; the leading 1 of a dotted version is not used. Callers
    // therefore see 0 for a version that cannot be read.
    EXPECT_EQ(Utils::Application::ParseAppVersion("1.4.2"), 0);
    EXPECT_TRUE(d.world.GetLog().Contains("[VRWrapper] Error when trying to convert app version to Int : 1.4.2"));
    EXPECT_EQ(Utils::Application::ParseAppVersion(""), 0);
    EXPECT_GT(Utils::Application::GetAppVersionInt(), 0) << "the build's own version reads";
    EXPECT_EQ(Utils::Application::platform, Utils::RuntimePlatform::Android);
    EXPECT_EQ(Utils::Application::GetProductNameWithoutVersion(), "VordiShowroom");
}

TEST(HeadsetSerial, MachineIdOrTheComposedFallback)
{
    TestDriver d;
    auto id = d.DataFolder() / "machine-id";
    { std::ofstream(id) << "abc123\n"; }
    // The line break at the end of the file is not part of the serial.
    EXPECT_EQ(Utils::Application::GetHeadsetSerial(id.string(), "/nonexistent"), "abc123");
    auto fallback = d.DataFolder() / "device-id";
    { std::ofstream(fallback) << "dev42\n"; }
    std::string serial = Utils::Application::GetHeadsetSerial("/nonexistent/machine-id", fallback.string());
    // The middle part of the composed serial is not checked; rfind from position 0 tests the
    // start, and the last six characters must be the fallback file's content behind an underscore.
    EXPECT_EQ(serial.rfind("Android", 0), 0u) << serial;
    EXPECT_EQ(serial.substr(serial.size() - 6), "_dev42") << serial;
    // The failed read of the first file is logged even though a usable serial is returned.
    EXPECT_TRUE(d.world.GetLog().Contains("[QuestInfo] Error when trying to get os version & serial : "));
}

TEST(MakeRelativePath, RelativeAddressesAndErrors)
{
    TestDriver d;
    struct Case {
        std::string from, to;
        std::optional<std::string> expected;
    };
    // A start path ending in a slash is a folder; otherwise its last part is a file and the walk
    // begins in the folder holding it. From Scenes/main.scene that means one step up and then into
    // Cars. Escapes such as %20 are decoded, schemes are compared without letter case, and a
    // target under another scheme comes back unchanged. An empty argument gives no path.
    std::vector<Case> cases {
        { "/data/project/Assets/", "/data/project/Assets/Cars/a.png", "Cars/a.png" },
        { "/data/project/Assets/Scenes/main.scene", "/data/project/Assets/Cars/a%20b.png", "../Cars/a b.png" },
        { "file:///a/b/c.txt", "FILE:///a/d.txt", "../d.txt" },
        { "http://host/a/b", "file:///a/b", "file:///a/b" },
        { "", "/a", std::nullopt },
        { "/a", "", std::nullopt },
    };
    for (auto& c : cases) {
        EXPECT_EQ(Utils::IO::MakeRelativePath(c.from, c.to), c.expected) << c.from << " -> " << c.to;
    }
    // The log names the argument that was empty, one entry for each of the last two cases.
    EXPECT_TRUE(d.world.GetLog().Contains("fromPath"));
    EXPECT_TRUE(d.world.GetLog().Contains("toPath"));
}

TEST(IsFileLocked, SeesAnotherHoldersLock)
{
    TestDriver d;
    auto file = d.DataFolder() / "locked.bin";
    { std::ofstream(file) << "x"; }
    EXPECT_FALSE(Utils::IO::IsFileLocked(file));
    // An flock lock belongs to the open file, not to the process, so a lock held through this
    // descriptor conflicts with another open of the same file even inside one process.
    int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(Utils::IO::IsFileLocked(file));
    ::close(fd);
    // Closing the only descriptor released the lock; the file itself was left in place.
    EXPECT_FALSE(Utils::IO::IsFileLocked(file));
}

TEST(JsonSearch, WalksInDocumentOrder)
{
    // The ordered JSON type keeps keys as written, where the default one sorts them; the order
    // checks below depend on it.
    auto doc = nlohmann::ordered_json::parse(R"({"id":1,"car":{"id":2,"name":"Aster","parts":[{"id":3,"name":"ASTER"}]},"list":[{"id":4}]})");
    // The results are pointers into the document, so it must outlive them; dumping them to text
    // makes the lists comparable.
    auto texts = [](const std::vector<const nlohmann::ordered_json*>& v) {
        std::vector<std::string> out;
        for (auto* t : v) {
            out.push_back(t->dump());
        }
        return out;
    };
    EXPECT_EQ(texts(Utils::Json::FindValuesByKey(doc, "id", false)), (std::vector<std::string> { "1" })) << "property values are not searched";
    EXPECT_EQ(texts(Utils::Json::FindValuesByKey(doc["list"], "id", false)), (std::vector<std::string> { "4" })) << "array elements always are";
    EXPECT_EQ(texts(Utils::Json::FindValuesByKey(doc, "id", true)), (std::vector<std::string> { "1", "2", "3", "4" }));
    // The two hits are Aster on the car and ASTER on its part.
    EXPECT_EQ(Utils::Json::FindValue(doc, "aster", true).size(), 2u) << "case is ignored";
    // An object must hold both keys: the root and the list entry have an id but no name, so they
    // are left out.
    auto objects = Utils::Json::FindTokenWithKeys(doc, { "id", "name" });
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ((*objects[0])["id"], 3) << "inner matches come first";
    EXPECT_EQ((*objects[1])["id"], 2);
}

TEST(ExternalProcess, StartsWithoutAShellAndKills)
{
    TestDriver d;
    // The long sleep keeps the child alive until it is killed; without it the first KillProcess
    // could find nothing to end.
    int pid = Utils::ExternalProcess::Start({ "sleep", "30" }, "/", true);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Utils::ExternalProcess::KillProcess(pid), 0);
    EXPECT_EQ(Utils::ExternalProcess::KillProcess(pid), -1) << "already gone";
    // A shell would split this text at the semicolon; as one list element it is looked up as a
    // single program name, which does not exist, so Start gives -1.
    EXPECT_EQ(Utils::ExternalProcess::Start({ "no-such-program-xyz; rm -rf /" }, "/", true), -1) << "the whole text is one program name";
}
