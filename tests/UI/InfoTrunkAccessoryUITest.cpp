// The luggage info panel for an object packed into the boot and for a demo
// accessory, both 0.6 m wide in the boot from a 0.5 m template.
#include "UI/InfoTrunkAccessoryUI.h"
#include "BootOrganizer/TrunkVolume.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

struct Panel {
    engine::TestDriver d;
    engine::SceneObject& panelObject { d.world.CreateObject("Info") };
    InfoTrunkAccessoryUI& info { panelObject.AddComponent<InfoTrunkAccessoryUI>() };
    engine::SceneObject& volume { d.world.CreateObject("Volume") };
    engine::SceneObject& demoParent { d.world.CreateObject("Demos") };

    Panel()
    {
        volume.AddComponent<TrunkVolume>();
        info.nameUI = &panelObject.CreateChild("Name").AddComponent<engine::ui::Text>();
        info.dimXUI = &panelObject.CreateChild("X").AddComponent<engine::ui::Text>();
        info.dimYUI = &panelObject.CreateChild("Y").AddComponent<engine::ui::Text>();
        info.dimZUI = &panelObject.CreateChild("Z").AddComponent<engine::ui::Text>();
    }
};

}

TEST(InfoTrunkAccessoryUITest, PackedObjectsShowTheirRecordAndDemoAccessoriesTheirScale)
{
    struct Row {
        bool packed;
        engine::Vec3 record;
        const char* x;
        const char* y;
        const char* z;
    } rows[] = {
        // Stretched from 0.5 m to its record's 0.6 m: the record is the size.
        { true, { 0.6f, 0.3f, 0.125f }, "60", "30", "12" },
        // A demo accessory of the 0.5 m built-in object, scaled 1.2 in x.
        { false, { 0.5f, 0.3f, 0.125f }, "60", "30", "12" },
    };
    for (const Row& row : rows) {
        Panel p;
        engine::SceneObject& parent = row.packed ? p.volume : p.demoParent;
        engine::SceneObject& object = parent.CreateChild("Weekend bag");
        object.GetTransform().SetLocalScale({ 1.2f, 1.0f, 1.0f });
        TrunkUserObject record;
        record.name = "Weekend bag";
        record.dimensions = row.record;
        p.info.UpdateInfo(object, record);
        const char* what = row.packed ? "packed object" : "demo accessory";
        EXPECT_EQ(p.info.dimXUI->text, row.x) << what << ": width in whole centimetres";
        EXPECT_EQ(p.info.dimYUI->text, row.y) << what << ": height in whole centimetres";
        EXPECT_EQ(p.info.dimZUI->text, row.z) << what << ": 12.5 cm rounds half to even";
        EXPECT_EQ(p.info.nameUI->text, "Weekend bag") << what << ": a user record shows its own name";
    }
}

TEST(InfoTrunkAccessoryUITest, ShowAndHideSwitchThePanel)
{
    Panel p;
    p.info.Hide();
    EXPECT_FALSE(p.panelObject.ActiveSelf()) << "Hide switches the panel off";
    p.info.Show();
    EXPECT_TRUE(p.panelObject.ActiveSelf()) << "Show switches it on";
}
