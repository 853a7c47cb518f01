/*
 * Loads the showroom scene with the test server as its launch address and steps frames until the
 * service has cached the catalogue on disk, then checks the log and the instances the scene
 * created.
 */
#include "ContentRun.h"

#include "Scenes/Scenes.h"

// The launch's server address reaches the download service of the showroom scene.
TEST_F(ContentServerFixture, ShowroomSceneFetchesFromTheLaunchServerAddress)
{
    engine::TestDriver d;
    d.world.SetDataFolder(dataFolder);
    d.world.GetLog().SetCapture(true);
    Scenes::LaunchOptions options;
    options.server = server.GetBaseUrl() + "/";
    Scenes::ConfigurePlatform(d.world, options);
    Scenes::RegisterAll(d.world);
    d.world.Scenes().LoadScene(1);
    bool arrived = false;
    // The download runs in real time, so each frame sleeps 2 ms; 5000 frames allow at least 10 s
    // before the test gives up.
    for (int frame = 0; frame < 5000 && !arrived; ++frame) {
        d.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        arrived = fs::exists(dataFolder / "countries.json");
    }
    EXPECT_TRUE(arrived) << "the showroom scene's service cached the catalogue";
    EXPECT_TRUE(d.world.GetLog().Contains("[WebServer] url : " + server.GetBaseUrl())) << "the address is used without its trailing separator";
    EXPECT_NE(WebServer::instance(), nullptr) << "the service is the scene's persistent instance";
    EXPECT_NE(SpriteManager::instance(), nullptr) << "the image loader exists";
    EXPECT_NE(ColorsDictionnary::instance(), nullptr) << "the paint dictionary exists";
}
