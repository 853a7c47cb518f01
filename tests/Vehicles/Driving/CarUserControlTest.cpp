/*
 * Tests the path from held buttons to car commands, and the recording and replay of those drives.
 * A panel of hold buttons feeds the car's input component, which turns them into steering,
 * throttle and brake values as the world steps. While recording, the input adds commands, poses
 * and engine values to a shared DriveRecord; in replay it takes them from there and places the car
 * without simulating it. These tests step the world directly and do not use MoveFor, because that
 * would bypass the buttons.
 */
#include "DrivingFixture.h"

#include "AppManagement/HoldableButton.h"
#include "Vehicles/Driving/CarControlUI.h"
#include "Vehicles/Driving/EngineSound.h"

#include "engine/core/Transform.h"

#include <gtest/gtest.h>

namespace {

// The driving controls panel with its five hold buttons.
struct Panel {
    CarControlUI* ui { nullptr };
    explicit Panel(engine::World& world)
    {
        // Each button sits on a child object of its own, and the panel's references must be filled
        // before a test holds one. The car is not told about the panel: its input has to find it
        // in the world.
        auto& object = world.CreateObject("CarControls");
        ui = &object.AddComponent<CarControlUI>();
        ui->left = &object.CreateChild("Left").AddComponent<HoldableButton>();
        ui->right = &object.CreateChild("Right").AddComponent<HoldableButton>();
        ui->accelerate = &object.CreateChild("Accelerate").AddComponent<HoldableButton>();
        ui->brake = &object.CreateChild("Brake").AddComponent<HoldableButton>();
        ui->handbrake = &object.CreateChild("Handbrake").AddComponent<HoldableButton>();
    }
    // Calls the button's pointer handlers directly with blank event data. A held button stays down
    // over any number of steps until it is called again with false.
    static void Hold(const engine::Ref<HoldableButton>& button, bool held)
    {
        engine::ui::PointerEventData data;
        if (held) {
            button->OnPointerDown(data);
        } else {
            button->OnPointerUp(data);
        }
    }
};

TEST(CarUserControl, SteeringBuildsUpAtTwoUnitsASecondAndReturnsToExactlyZero)
{
    DrivingCar c;
    Panel panel(c.d.world);
    c.d.StepSeconds(0.2f);
    EXPECT_EQ(c.input->steering, 0.0f) << "at rest with no input the steering holds exactly at 0";

    Panel::Hold(panel.ui->right, true);
    c.d.Step(12);
    EXPECT_NEAR(c.input->steering, 0.48f, 1e-4f) << "12 steps of 0.02 s of right steering give 0.48";
    // These 25 steps would add 1.0 to the 0.48 already there. The sum of 1.48 shows the clamp at
    // work.
    c.d.Step(25);
    EXPECT_FLOAT_EQ(c.input->steering, 1.0f) << "steering stays clamped at full lock";
    EXPECT_FLOAT_EQ(c.car->CurrentSteerAngle(), c.car->m_MaximumSteerAngle) << "full lock turns the wheels by the maximum angle";

    Panel::Hold(panel.ui->right, false);
    c.d.Step(12);
    EXPECT_NEAR(c.input->steering, 0.52f, 1e-4f) << "released, the steering returns at 2 units a second";
    // After 12 steps back the steering is at 0.52, which 13 steps of 0.04 use up. Repeated float
    // subtraction need not land on 0 exactly, hence the strict comparison here.
    c.d.Step(13);
    EXPECT_EQ(c.input->steering, 0.0f) << "the return snaps to exactly 0";
    // A return that overshoots would swing between small positive and negative values, which a
    // single check could miss.
    for (int i = 0; i < 5; ++i) {
        c.d.Step();
        EXPECT_EQ(c.input->steering, 0.0f) << "at rest the steering never jitters off 0";
    }

    Panel::Hold(panel.ui->left, true);
    c.d.Step(5);
    EXPECT_NEAR(c.input->steering, -0.2f, 1e-4f) << "left steering builds up the other way";
}

TEST(CarUserControl, ButtonsBecomeCommandsAndAPanelMadeLaterIsFound)
{
    DrivingCar c;
    c.d.StepSeconds(0.1f);
    EXPECT_FALSE(c.input->accelerateButton) << "without a panel there are no buttons, and they count as released";
    // The panel is made only after the car has been stepping, so a search done once at the start
    // would not find it.
    Panel panel(c.d.world);
    // Hiding the panel does not stop this test from pressing its buttons, as Hold calls their
    // handlers itself.
    panel.ui->Owner().SetActive(false);
    Panel::Hold(panel.ui->accelerate, true);
    Panel::Hold(panel.ui->handbrake, true);
    c.d.Step();
    EXPECT_EQ(c.input->accelerateButton.Get(), panel.ui->accelerate.Get()) << "a hidden panel made later is found";
    EXPECT_EQ(c.input->accel, 1.0f) << "held accelerate gives full throttle";
    EXPECT_EQ(c.input->handbrake, 1.0f) << "held handbrake pulls it";
    EXPECT_EQ(c.input->brake, 0.0f) << "a released brake button gives no brake";
    Panel::Hold(panel.ui->brake, true);
    c.d.Step();
    EXPECT_EQ(c.input->brake, -1.0f) << "a held brake button gives -1";
}

// Drives a recorded course: throttle, a turn, the brake.
std::shared_ptr<DriveRecord> RecordDrive(std::vector<CarPosition>& seen)
{
    auto record = std::make_shared<DriveRecord>();
    record->driveCommands.push_back({ 0.3f, 1.0f, 0.0f, 0.0f }); // an old drive the recording must drop
    // The recording flag goes in through the constructor, so it is set before the car is activated
    // and the first step is already recorded.
    DrivingCar c({ 0.0f, 0.7f, 0.0f }, record, true);
    Panel panel(c.d.world);
    Panel::Hold(panel.ui->accelerate, true);
    c.d.StepSeconds(1.5f);
    Panel::Hold(panel.ui->right, true);
    c.d.StepSeconds(1.0f);
    Panel::Hold(panel.ui->accelerate, false);
    Panel::Hold(panel.ui->brake, true);
    c.d.StepSeconds(0.5f);
    // A copy, so the poses to compare against stay as they were whatever the replay later does to
    // the record.
    seen = record->carPositions;
    return record;
}

TEST(CarUserControl, ARecordedDriveReplaysToIdenticalPoses)
{
    std::vector<CarPosition> recorded;
    auto record = RecordDrive(recorded);
    ASSERT_EQ(record->driveCommands.size(), 150u) << "one entry a physics step, and nothing of the old drive";
    ASSERT_EQ(record->carPositions.size(), record->driveCommands.size()) << "a pose for every step";
    ASSERT_EQ(record->carInfos.size(), record->driveCommands.size()) << "engine values for every step";
    // Guards the replay checks below: a car that had stood still would match its poses even if
    // nothing were replayed.
    EXPECT_GT(glm::length(recorded.back().car.position - recorded.front().car.position), 5.0f) << "the recorded car went somewhere";

    // The replay must begin at the first entry for step i to line up with recorded[i].
    record->Reset();
    // Starts far from the recorded course, so only poses taken from the record can bring the car
    // onto it.
    DrivingCar replay({ 30.0f, 0.7f, -8.0f }, record);
    replay.input->useRecord = true;
    int ends = 0;
    replay.input->recordEnded += [&] { ++ends; };
    // Positions and rotations are compared exactly, without a tolerance. This holds because a
    // replay sets the stored poses; driving the commands again from another start would give
    // different numbers.
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        replay.d.Step();
        const auto& want = recorded[i];
        ASSERT_EQ(replay.root->GetTransform().LocalPosition(), want.car.position) << "step " << i << ": the car is where it was";
        ASSERT_EQ(replay.root->GetTransform().LocalRotation(), want.car.rotation) << "step " << i << ": the car faces as it did";
        for (int m = 0; m < 4; ++m) {
            ASSERT_EQ(replay.meshes[static_cast<std::size_t>(m)]->GetTransform().LocalRotation(), want.Wheel(m).rotation)
                << "step " << i << ": wheel mesh " << m << " turns as it did";
        }
    }
    EXPECT_EQ(ends, 0) << "the end is not told before the last entry is played";
    EXPECT_EQ(replay.root->GetComponent<engine::Rigidbody>(), nullptr) << "a replayed car has no rigid body";
    EXPECT_EQ(replay.car->CurrentSpeed(), 0.0f) << "without a rigid body the speed is 0";
    // The last entry has been played, so each of these three steps finds the record at its end and
    // raises the event once.
    replay.d.Step(3);
    EXPECT_EQ(ends, 3) << "at its end the record says so at every step";
    EXPECT_EQ(replay.root->GetTransform().LocalPosition(), recorded.front().car.position) << "at its end the car goes back to the first pose";
}

TEST(CarUserControl, AReplayWritesEachStepsEngineValues)
{
    auto record = std::make_shared<DriveRecord>();
    // Three made-up entries that differ from each other: x is 0, 1, 2 and the revs are 1000, 2000,
    // 3000. Only entry 1 is shifting, so being off by one entry shows in each value.
    for (int i = 0; i < 3; ++i) {
        record->driveCommands.push_back({});
        record->carPositions.push_back({});
        record->carPositions.back().car.position = { static_cast<float>(i), 0.0f, 0.0f };
        record->carInfos.push_back({ 1000.0f * static_cast<float>(i + 1), 10.0f * static_cast<float>(i), i == 1, true, false });
    }
    DrivingCar c({ 0.0f, 0.7f, 0.0f }, record);
    // The sound is only added below the car and not assigned to the input, yet the replayed values
    // have to reach it.
    auto& sound = c.root->CreateChild("EngineSound").AddComponent<EngineSound>();
    c.input->useRecord = true;
    for (int i = 0; i < 3; ++i) {
        c.d.Step();
        EXPECT_EQ(c.root->GetTransform().LocalPosition().x, static_cast<float>(i)) << "step " << i << " takes entry " << i << "'s pose";
        EXPECT_EQ(sound.engineCurrentRPM, 1000.0f * static_cast<float>(i + 1)) << "and entry " << i << "'s engine values";
        EXPECT_EQ(sound.isShifting, i == 1) << "the shifting flag of entry " << i;
    }
}

TEST(CarUserControl, ARecordShortOfPositionsRewindsAndOneWithoutThemLeavesTheCarAlone)
{
    auto record = std::make_shared<DriveRecord>();
    // Three commands but a single position: the first step uses up that position, and the second
    // finds none at index 1 although commands remain.
    record->driveCommands.resize(3);
    record->carPositions.resize(1);
    record->carPositions[0].car.position = { 5.0f, 1.0f, 0.0f };
    DrivingCar c({ 0.0f, 0.7f, 0.0f }, record);
    c.input->useRecord = true;
    c.d.Step();
    EXPECT_EQ(record->currentValue, 1) << "the first entry plays";
    c.d.Step();
    EXPECT_EQ(record->currentValue, 0) << "when the positions run out the replay rewinds";

    auto empty = std::make_shared<DriveRecord>();
    DrivingCar still({ 2.0f, 0.7f, 3.0f }, empty);
    still.input->useRecord = true;
    int ends = 0;
    // With no commands at all, the first step is already past the end, so two steps raise the
    // event twice.
    still.input->recordEnded += [&] { ++ends; };
    still.d.Step(2);
    EXPECT_EQ(ends, 2) << "an empty record is at its end at once";
    EXPECT_EQ(still.root->GetTransform().Position(), (engine::Vec3 { 2.0f, 0.7f, 3.0f })) << "with no pose recorded the car stays put";
}

}
