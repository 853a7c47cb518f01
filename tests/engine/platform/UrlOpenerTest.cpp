/*
 * Checks which links may be opened and how the desktop opener starts its helper program.
 * IsOpenable is tested on plain strings, while OpenURL is tested with a harmless program and with
 * one that does not exist, reading the refusals from the driver's log.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

TEST(UrlOpener, OnlyHttpAndHttpsLinksWithAHostAreOpenable)
{
    struct Case {
        std::string url;
        bool openable;
    };
    // The scheme is matched without regard to case and must be the very start of the text. A host
    // is required, spaces and newlines are refused, and so is an overlong link even when its form
    // is otherwise valid.
    std::vector<Case> cases {
        { "https://example.test/page?q=1", true },
        { "http://example.test", true },
        { "HTTPS://example.test", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "vordi://open?headsetID&h1", false },
        { "-https://example.test", false },
        { "https://", false },
        { "https:///path", false },
        { "https://example.test/a b", false },
        { "https://example.test/\n--x", false },
        { "", false },
        { "https://" + std::string(5000, 'a'), false },
    };
    for (auto& c : cases) {
        EXPECT_EQ(engine::UrlOpener::IsOpenable(c.url), c.openable) << c.url;
    }
}

TEST(UrlOpener, TheDesktopOpenerSpawnsItsProgramAndRefusesOtherSchemes)
{
    engine::TestDriver d;
    engine::DesktopUrlOpener opener;
    opener.program = "true"; // stands in for xdg-open: takes the link as an argument and ends
    EXPECT_TRUE(opener.OpenURL("https://example.test/$(touch${IFS}x)")) << "the link is an argument, never shell text";
    EXPECT_FALSE(opener.OpenURL("file:///etc/passwd"));
    EXPECT_TRUE(d.world.GetLog().Contains("[UrlOpener] Refused to open \"file:///etc/passwd\""));

    // The link itself is acceptable here, so the false result can only come from failing to start
    // the program.
    opener.program = "vordi-no-such-opener";
    EXPECT_FALSE(opener.OpenURL("https://example.test")) << "a missing opener is a failure, not a crash";
    EXPECT_TRUE(d.world.GetLog().Contains("[UrlOpener] Cannot start vordi-no-such-opener"));
}
