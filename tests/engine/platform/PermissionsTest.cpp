/*
 * Runs DesktopPermissions through each launch answer and checks that a request is answered by
 * callback on a later step, never inside the call. A fresh driver and permissions object per case
 * keeps a grant from leaking into the next one.
 */
#include "engine/platform/Permissions.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

TEST(Permissions, TheDesktopAnswerComesOnALaterFrameAsTheLaunchSays)
{
    struct Case {
        const char* text;
        bool heldAtStart;
        const char* answer;
    };
    std::vector<Case> cases {
        { "granted", true, "granted" },
        { "ask", false, "granted" },
        { "denied", false, "denied" },
    };
    for (auto& c : cases) {
        engine::TestDriver d;
        auto parsed = engine::DesktopPermissions::ParseAnswer(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        engine::DesktopPermissions permissions(d.world, *parsed);
        EXPECT_EQ(permissions.HasUserAuthorizedPermission("android.permission.CAMERA"), c.heldAtStart) << c.text;
        std::string answer;
        // The callbacks hold a reference to answer, so the step that delivers the result must run
        // while answer is still in scope.
        permissions.RequestUserPermission("android.permission.CAMERA",
            { [&](const std::string&) { answer = "granted"; }, [&](const std::string&) { answer = "denied"; }, nullptr });
        EXPECT_EQ(answer, "") << c.text << ": no answer inside the request";
        d.Step();
        EXPECT_EQ(answer, c.answer) << c.text;
        // In the "ask" case the permission was not held at the start, so this shows that the grant
        // is remembered after the callback.
        EXPECT_EQ(permissions.HasUserAuthorizedPermission("android.permission.CAMERA"), std::string(c.answer) == "granted") << c.text;
    }
    EXPECT_FALSE(engine::DesktopPermissions::ParseAnswer("maybe").has_value());
}
