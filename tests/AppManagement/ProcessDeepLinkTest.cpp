/*
 * Checks how links that open the application add headset ids to the stored "HeadsetID" preference.
 * The fixture puts a DeepLinks service into the world before a receiver is created; the tests then
 * hand over links through Deliver, or set absoluteURL for a launch link. Results are read from the
 * preference, the captured log and the receiver's deeplinkURL.
 */
#include "AppManagerFixture.h"

#include "AppManagement/ProcessDeepLink.h"

#include "engine/platform/DeepLinks.h"

namespace {
struct DeepLinkFixture : AppManagerFixture {
    std::shared_ptr<engine::DeepLinks> links { std::make_shared<engine::DeepLinks>() };
    DeepLinkFixture() { d.world.SetService<engine::DeepLinks>(links); }

    ProcessDeepLink& Receiver(const std::string& name = "DeepLink")
    {
        return d.world.CreateObject(name).AddComponent<ProcessDeepLink>();
    }
};
}

TEST_F(DeepLinkFixture, OnlyAHeadsetLinkOfExactlyTwoPartsStoresIds)
{
    struct Case {
        std::string url;
        std::string stored;
        std::string logged;
    };
    // Ids are split at semicolons, empty ones are dropped and each kept one is stored with a
    // semicolon after it: ";h1;;" becomes "h1;". Text from a second question mark on is cut off.
    // One bad id refuses the whole list, and a line break in a refused list is logged as a
    // question mark.
    std::vector<Case> cases {
        { "vordi://open?headsetID&h1;h2", "h1;h2;", "[DeepLink] Args : headsetID&h1;h2 => 2 args!" },
        { "vordi://open?headsetID&h1?utm=x", "h1;", "[DeepLink] Set HeadsetID to : h1" },
        { "vordi://open?headsetID&;h1;;", "h1;", "[DeepLink] Set HeadsetID to : ;h1;;" },
        { "vordi://open?headsetID=h1", "", "[DeepLink] Args : headsetID=h1 => 1 args!" },
        { "vordi://open?HeadsetID&h1", "", "[DeepLink] Args : HeadsetID&h1 => 2 args!" },
        { "vordi://open?headsetID&h1&h2", "", "[DeepLink] Args : headsetID&h1&h2 => 3 args!" },
        { "vordi://open", "", "[DeepLink] No query in link : vordi://open" },
        { "vordi://open?headsetID&ok;../etc", "", "[DeepLink] Refused headset ids : ok;../etc" },
        { "vordi://open?headsetID&ok;a\nb", "", "[DeepLink] Refused headset ids : ok;a?b" },
        { "vordi://open?headsetID&" + std::string(AppManager::MaxHeadsetIdLength + 1, 'h'), "", "[DeepLink] Refused headset ids" },
    };
    auto& receiver = Receiver();
    for (auto& c : cases) {
        // Accepted ids are added to those already stored, so each case has to start without the
        // key.
        Prefs().DeleteKey("HeadsetID");
        d.world.GetLog().ClearCaptured();
        links->Deliver(c.url);
        EXPECT_EQ(Prefs().GetString("HeadsetID", ""), c.stored) << c.url;
        EXPECT_TRUE(Logged(c.logged)) << c.url << " logs " << c.logged;
        EXPECT_EQ(receiver.deeplinkURL, c.url) << "the last link is kept";
    }
}

TEST_F(DeepLinkFixture, TooManyIdsOrATooLongLinkChangeNothing)
{
    auto& receiver = Receiver();
    std::string many;
    // The "less or equal" makes one id more than the cap: h0 up to h followed by MaxHeadsetIds.
    for (size_t i = 0; i <= AppManager::MaxHeadsetIds; ++i) {
        many += "h" + std::to_string(i) + ";";
    }
    Prefs().SetString("HeadsetID", "a;");
    links->Deliver("vordi://open?headsetID&" + many);
    EXPECT_EQ(Prefs().GetString("HeadsetID"), "a;") << "a list above the cap is refused whole";

    links->Deliver("vordi://open?headsetID&b");
    // The filler alone is as long as the limit, so the prefix pushes the link over it. The id c in
    // front must not be stored either.
    std::string huge = "vordi://open?headsetID&c;" + std::string(ProcessDeepLink::MaxLinkLength, 'x');
    links->Deliver(huge);
    EXPECT_EQ(Prefs().GetString("HeadsetID"), "a;b;");
    EXPECT_EQ(receiver.deeplinkURL, "vordi://open?headsetID&b") << "a refused link is not kept";
    EXPECT_TRUE(Logged("[DeepLink] Refused link of "));
}

TEST_F(DeepLinkFixture, TheLaunchLinkIsHandledOnceByTheFirstReceiver)
{
    // Set before the receiver exists, since the launch link is read while the component is being
    // created.
    links->absoluteURL = "vordi://open?headsetID&h1";
    auto& first = Receiver();
    EXPECT_EQ(ProcessDeepLink::Instance(), &first);
    EXPECT_EQ(Prefs().GetString("HeadsetID"), "h1;") << "the launch link is handled at creation";
    EXPECT_TRUE(first.Owner().IsPersistent()) << "the receiver stays for the run";

    d.world.GetLog().ClearCaptured();
    // The returned reference is dropped on purpose, as this object is gone after the next step.
    Receiver("DeepLink copy");
    d.Step();
    EXPECT_EQ(d.world.FindObject("DeepLink copy"), nullptr) << "a second receiver removes itself";
    EXPECT_FALSE(Logged("[DeepLink] Args")) << "and does not handle the launch link again";
    EXPECT_EQ(ProcessDeepLink::Instance(), &first);

    links->Deliver("vordi://open?headsetID&h2");
    EXPECT_EQ(Prefs().GetString("HeadsetID"), "h1;h2;") << "later links reach the first receiver, once";
}

TEST_F(DeepLinkFixture, WithoutALaunchLinkTheReceiverSaysNone)
{
    auto& receiver = Receiver();
    EXPECT_EQ(receiver.deeplinkURL, "[none]");
    EXPECT_FALSE(Prefs().HasKey("HeadsetID")) << "nothing is stored without a link";
}
