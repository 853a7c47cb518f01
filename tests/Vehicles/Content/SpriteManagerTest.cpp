/*
 * Checks how the sprite manager shares and times image downloads, using images served by the local
 * test server. One test queues two slow ids and watches the download event to see that a reply
 * which outlived its time-out leaves the queue alone. The other registers two cards for one id and
 * expects a single fetch to fill both.
 */
#include "ContentRun.h"

#include "engine/ui/Image.h"

TEST_F(ContentServerFixture, LateImageReplyAfterItsTimeOutDoesNotFinishTheNextImage)
{
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    // A's HEAD and GET each take 1.4 s, so its reply lands after its own 2 s time-out and
    // well before B's; B never answers in time.
    run->sprites->timeoutSeconds = 2.0f;
    fs::copy_file(serverRoot / "images" / "RED.png", serverRoot / "images" / "A.png");
    // The delay applies to each request, so A's reply comes at about 2.8 s. B is at the head of
    // the queue from about 2 s to 4 s, which leaves the late reply well inside B's wait.
    SetFaults(R"({"/images/A.png": {"delayMs": 1400}, "/images/B.png": {"delayMs": 6000}})");
    bool lateReplyMovedQueue = false;
    bool lateReplySeen = false;
    bool whileBWaits = false;
    run->web->imageDownloaded.Add([&](std::string id, bool) {
        if (id == "A") {
            lateReplySeen = true;
            // The state is sampled inside the event, since both ids have left the queue by the
            // time the wait below returns.
            whileBWaits = !run->sprites->filesToLoad.empty() && run->sprites->filesToLoad.front() == "B";
            lateReplyMovedQueue = run->sprites->isImageDownloaded;
        }
    });
    run->sprites->AddSpriteToLoad("A");
    run->sprites->AddSpriteToLoad("B");
    ASSERT_TRUE(run->RunAtWallTime([&] { return run->sprites->filesToLoad.empty() && lateReplySeen; }, std::chrono::seconds(10)))
        << "both ids leave the queue and A's reply comes";
    ASSERT_TRUE(whileBWaits) << "A's reply came after its time-out, while B was on its way";
    EXPECT_FALSE(lateReplyMovedQueue) << "A's late reply does not count as B's";
    EXPECT_TRUE(run->Logged("[ChooseCarUI] Timeout on get Images")) << "time-out log line";
}

TEST_F(ContentServerFixture, OneFetchServesEveryImageRegisteredForAnId)
{
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    NewRequests();
    engine::ui::Sprite loading;
    // A width of 7 cannot be mistaken for the 2x2 picture, so the checks can tell which of the two
    // a card is showing.
    loading.rect = { 0.0f, 0.0f, 7.0f, 7.0f };
    run->sprites->loadingSprite = loading;
    auto& a = run->d.world.CreateObject("CardA").AddComponent<engine::ui::Image>();
    auto& b = run->d.world.CreateObject("CardB").AddComponent<engine::ui::Image>();
    fs::copy_file(serverRoot / "images" / "RED.png", serverRoot / "images" / "Vordi_Aster.png");
    int calls = 0;
    run->sprites->RegisterSprite("Vordi_Aster", &a, true, nullptr);
    run->sprites->RegisterSprite("Vordi_Aster", &b, true, [&](const std::string&) { ++calls; });
    ASSERT_TRUE(a.sprite && b.sprite) << "both cards show the loading image";
    EXPECT_EQ(a.sprite->rect.width, 7.0f) << "the loading image, not the picture";
    ASSERT_TRUE(run->RunUntil([&] { return calls > 0; })) << "the picture arrives";
    EXPECT_EQ(a.sprite->textureSize.x, 2.0f) << "card A gets the 2x2 picture";
    EXPECT_EQ(b.sprite->textureSize.x, 2.0f) << "card B gets the 2x2 picture";
    auto gets = Only(NewRequests(), "GET");
    EXPECT_EQ(gets, std::vector<std::string> { "GET /images/Vordi_Aster.png" }) << "one fetch for both cards";

    int later = 0;
    // No frame is stepped before the check, so the call-back has to run inside RegisterSprite
    // itself. The image may be null here because only the call-back is wanted.
    run->sprites->RegisterSprite("Vordi_Aster", nullptr, false, [&](const std::string& id) { later += id == "Vordi_Aster"; });
    EXPECT_EQ(later, 1) << "registering a loaded id calls the new call-back at once";
}
