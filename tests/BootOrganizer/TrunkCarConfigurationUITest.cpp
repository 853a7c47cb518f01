// The seat layout screen on a car with up to three rows of seats: taps walk
// each seat through the states it can take, fold its linked seats, and pick
// the trunk volume authored for the seats as they are.
#include "OrganizerCar.h"

#include "BootOrganizer/SeatUI.h"
#include "BootOrganizer/TrunkCarConfigurationUI.h"
#include "BootOrganizer/TrunkManager.h"
#include "BootOrganizer/TrunkVolume.h"
#include "Vehicles/CarAnimated.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using S = SeatState;

// The default seat can do nothing, so a bare `{}` in a row is a fixed seat. Tests fill the fields
// by position: back, flat, removable, then the two link lists. A link list holds indices of seats
// in the same row and works one way: seat 0 naming seat 1 does not make seat 1 name seat 0.
struct SeatCaps {
    bool back { false };
    bool flat { false };
    bool removable { false };
    std::vector<int> backLinked {};
    std::vector<int> flatLinked {};
};

// The enumerator's value indexes the array, so the array must keep the order of SeatState, and a
// new state needs an entry here before a test prints it.
std::string Name(S s)
{
    const char* names[] = { "USED", "NOTAVAILABLE", "BACKRESTFOLDED", "FULLFOLDED", "REMOVED" };
    return names[static_cast<int>(s)];
}

// Joins the states with commas so that a failed comparison prints readable names: FULLFOLDED then
// USED gives "FULLFOLDED,USED". An empty list gives an empty string.
std::string Names(const std::vector<S>& states)
{
    std::string out;
    for (S s : states) {
        out += (out.empty() ? "" : ",") + Name(s);
    }
    return out;
}

// Three buttons per row on the screen; the car's seats are those given, each
// with a model of its own that removing hides.
struct SeatScreen : OrganizerCar {
    engine::SceneObject& screenObject { d.world.CreateObject("SeatLayout") };
    TrunkCarConfigurationUI& screen { screenObject.AddComponent<TrunkCarConfigurationUI>() };
    engine::SceneObject& luggage { d.world.CreateObject("Luggage") };
    engine::SceneObject& error { d.world.CreateObject("Error") };
    engine::ui::Button& validate { d.world.CreateObject("Validate").AddComponent<engine::ui::Button>() };
    std::vector<TrunkVolume*> volumes;
    // The 3 cannot turn into an inner vector implicitly, so the braces pick the size constructor
    // and make three empty rows that the constructor can index at once.
    std::vector<std::vector<engine::SceneObject*>> seatModels { 3 };

    // Builds the car's description, its volumes and the screen's buttons while the screen is
    // inactive, then activates it, so the first showing finds everything in place.
    explicit SeatScreen(std::vector<std::vector<SeatCaps>> rows, std::vector<TrunkLayoutSeatsConfiguration> layouts = {})
    {
        screenObject.SetActive(false);
        luggage.SetActive(false);
        TrunkConfiguration config;
        // Pointers to the three row lists let the loop below choose a row by index. They point
        // into `config`, so they must not be used after it is moved into the manager.
        std::vector<SeatDescription>* described[] = { &config.seatsDescription.row1Seats, &config.seatsDescription.row2Seats,
            &config.seatsDescription.row3Seats };
        // Pads the missing rows with empty ones, so a test lists rows only as far as it needs
        // them.
        rows.resize(3);
        for (size_t r = 0; r < 3; ++r) {
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const SeatCaps& caps = rows[r][i];
                SeatDescription seat;
                seatModels[r].push_back(&root.CreateChild("Seat" + std::to_string(r) + std::to_string(i)));
                seat.go = seatModels[r].back();
                seat.isBackRestFoldable = caps.back;
                seat.isFullFoldable = caps.flat;
                seat.isRemovable = caps.removable;
                seat.backrestFoldableLinked = caps.backLinked;
                seat.fullFoldableLinked = caps.flatLinked;
                described[r]->push_back(seat);
            }
        }
        // Volume k belongs to layout k, and the entries keep the authored order. The tests rely on
        // both, because the later of two matching layouts wins.
        for (size_t k = 0; k < layouts.size(); ++k) {
            volumes.push_back(&root.CreateChild("Volume" + std::to_string(k)).AddComponent<TrunkVolume>());
            config.layoutToSeats.entries.emplace_back(layouts[k], volumes.back());
        }
        manager.trunkByVersion.Set("all", std::move(config));
        TrunkCarConfigurationUI::SeatButtons* buttons[] = { &screen.row1, &screen.row2, &screen.row3 };
        // The screen gets nine buttons whatever the car has, so a row with fewer seats leaves
        // spare buttons to hide. Row and seat ids count from zero, as in Tap and ClickOnSeat.
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < 3; ++i) {
                auto& seat = screenObject.CreateChild("Row" + std::to_string(r) + "Seat" + std::to_string(i)).AddComponent<SeatUI>();
                seat.rowID = r;
                seat.seatID = i;
                buttons[r]->emplace_back(&seat);
            }
        }
        screen.selectObjectsUI = &luggage;
        screen.errorText = &error;
        screen.validateButton = &validate;
        d.Step();
        screenObject.SetActive(true);
        d.Step();
    }

    // Row 0 reads `row1`, row 1 reads `row2`, and any other number falls through to `row3`, so
    // callers must pass 0 to 2.
    SeatUI& Button(int row, int seat) { return *(row == 0 ? screen.row1 : row == 1 ? screen.row2 : screen.row3)[static_cast<size_t>(seat)]; }
    // The caller gives the number of seats it described, which leaves the spare buttons out of the
    // comparison.
    std::vector<S> Row(int row, size_t count)
    {
        std::vector<S> out;
        for (size_t i = 0; i < count; ++i) {
            out.push_back(Button(row, static_cast<int>(i)).GetState());
        }
        return out;
    }
    // Goes through the button's own click, so the ids stored on the SeatUI are exercised too.
    // ClickOnSeat is called directly only where no visible button could send the numbers.
    void Tap(int row, int seat) { Button(row, seat).Click(); }
};

}

// Each case taps seat 0 only; a change on another seat of the row can therefore come only from a
// link.
TEST(TrunkCarConfigurationUITest, TapsWalkASeatThroughTheStatesItCanTakeWithItsLinks)
{
    struct Case {
        const char* what;
        std::vector<SeatCaps> row;
        std::vector<std::vector<S>> afterEachTap; // row 1's buttons after each tap on seat 0
    } cases[] = {
        { "a seat that does everything cycles through every state", { { true, true, true } },
            { { S::BACKRESTFOLDED }, { S::FULLFOLDED }, { S::REMOVED }, { S::USED } } },
        { "a flat-only seat goes flat and back", { { false, true, false } }, { { S::FULLFOLDED }, { S::USED }, { S::FULLFOLDED } } },
        { "a seat with no capability stays in use", { { false, false, false } }, { { S::USED }, { S::USED } } },
        { "a split bench folds both backrests, then both flat, then raises both", { { true, true, false, { 1 }, { 1 } }, { true, true, false } },
            { { S::BACKRESTFOLDED, S::BACKRESTFOLDED }, { S::FULLFOLDED, S::FULLFOLDED }, { S::USED, S::USED } } },
    };
    for (const Case& c : cases) {
        // A fresh car for each case keeps the states of the previous one out. The empty first row
        // puts the seats under test at row index 1.
        SeatScreen s({ {}, c.row });
        // A state the seat cannot take is skipped. With only `flat` set, tap 1 goes from USED to
        // FULLFOLDED, tap 2 back to USED, and tap 3 shows that the cycle repeats.
        for (size_t t = 0; t < c.afterEachTap.size(); ++t) {
            s.Tap(1, 0);
            EXPECT_EQ(Names(s.Row(1, c.row.size())), Names(c.afterEachTap[t])) << c.what << ", after tap " << t + 1;
        }
    }
}

TEST(TrunkCarConfigurationUITest, ShowingStartsEverySeatInUseAndHidesButtonsTheCarHasNot)
{
    // Two fixed front seats, one second-row seat that does everything, and no third row: each row
    // leaves at least one spare button.
    SeatScreen s({ { {}, {} }, { { true, true, true } } });
    // One tap folds the backrest, so the seat is out of its starting state before the screen is
    // closed and shown again.
    s.Tap(1, 0);
    s.screenObject.SetActive(false);
    s.screenObject.SetActive(true);
    EXPECT_EQ(s.Button(1, 0).GetState(), S::USED) << "a new showing starts the folded seat in use again";
    EXPECT_TRUE(s.Button(0, 1).Owner().ActiveSelf()) << "a described seat's button shows";
    EXPECT_FALSE(s.Button(0, 2).Owner().ActiveSelf()) << "a third front button is hidden on a two-seat row";
    EXPECT_FALSE(s.Button(2, 0).Owner().ActiveSelf()) << "a car with two rows hides the third row's buttons";
    // Called directly because button (0, 2) is hidden and row 3 has no buttons. Both calls must
    // return without reading past the lists.
    s.screen.ClickOnSeat(0, 2);
    s.screen.ClickOnSeat(3, 0);
    EXPECT_EQ(s.Button(0, 2).GetState(), S::USED) << "a seat the row does not describe ignores taps";
}

TEST(TrunkCarConfigurationUITest, FoldingTheSecondRowFlatRemovesTheThirdRowWhichThenStaysLocked)
{
    // Two second-row seats folding flat together; a removable third-row seat
    // and one that is not.
    SeatScreen s({ {}, { { false, true, false, {}, { 1 } }, { false, true, false } }, { { false, false, true }, { false, false, false } } });
    // Seat 0 names seat 1 in its flat links, so this single tap lays both described seats flat,
    // which is what triggers the removal in the third row.
    s.Tap(1, 0);
    EXPECT_EQ(Names(s.Row(1, 2)), Names({ S::FULLFOLDED, S::FULLFOLDED })) << "the linked second-row seat folds flat too";
    EXPECT_EQ(Names(s.Row(2, 2)), Names({ S::REMOVED, S::USED })) << "only the removable third-row seat is removed";
    EXPECT_FALSE(s.seatModels[2][0]->ActiveSelf()) << "the car hides the removed third-row seat";
    // The lock reads every second-row button, the hidden third one too.
    s.Button(1, 2).SetState(S::FULLFOLDED);
    s.Tap(2, 0);
    EXPECT_EQ(s.Button(2, 0).GetState(), S::REMOVED) << "the third row is locked while the whole second row lies flat";

    // Seat 1 has no links of its own, so it goes from FULLFOLDED to USED and leaves seat 0 flat.
    // That is enough to open the lock.
    s.Tap(1, 1);
    EXPECT_EQ(Names(s.Row(1, 2)), Names({ S::FULLFOLDED, S::USED })) << "the unlinked seat rises alone";
    EXPECT_EQ(s.Button(2, 0).GetState(), S::REMOVED) << "raising the second row leaves the third row removed";
    // The same tap was refused above; now the seat steps from REMOVED back to USED.
    s.Tap(2, 0);
    EXPECT_EQ(s.Button(2, 0).GetState(), S::USED) << "with a second-row seat up, the third-row seat can be put back";
    EXPECT_TRUE(s.seatModels[2][0]->ActiveSelf()) << "the car shows it again";
}

TEST(TrunkCarConfigurationUITest, TheLastMatchingLayoutGivesTheVolumeAndOnlyAMatchAllowsValidating)
{
    // Each layout lists the wanted states row by row. An empty row sets no condition, and a row
    // may name fewer seats than the car has: the second layout checks one of the two second-row
    // seats.
    const std::vector<TrunkLayoutSeatsConfiguration> layouts {
        { {}, { S::USED, S::USED }, {} },
        // Also matches in use: the later one wins. Row 3 is hidden on this
        // car and never blocks.
        { { S::USED }, { S::USED }, { S::REMOVED } },
        { {}, { S::BACKRESTFOLDED, S::BACKRESTFOLDED }, {} },
    };
    // One fixed front seat and two folding backrests, with seat 0 linked to seat 1. Tapping seat 0
    // moves both, while tapping seat 1 moves it alone.
    SeatScreen s({ { {} }, { { true, false, false, { 1 } }, { true, false, false } } }, layouts);
    EXPECT_EQ(s.manager.volume.Get(), s.volumes[1]) << "both in-use layouts match: the later one in authored order is chosen";
    EXPECT_TRUE(s.volumes[1]->Owner().ActiveSelf()) << "the chosen volume shows";
    EXPECT_FALSE(s.error.ActiveSelf()) << "no error while a volume matches";
    EXPECT_TRUE(s.validate.interactable) << "validating is allowed while a volume matches";

    s.Tap(1, 0);
    EXPECT_EQ(s.manager.volume.Get(), s.volumes[2]) << "both backrests folded pick the folded volume";
    EXPECT_FALSE(s.volumes[0]->Owner().ActiveSelf() || s.volumes[1]->Owner().ActiveSelf()) << "volumes ruled out are hidden";

    // Leaves the row at BACKRESTFOLDED, USED. The first two layouts want seat 0 in use and the
    // third wants seat 1 folded, so none fits.
    s.Tap(1, 1);
    EXPECT_FALSE(s.manager.volume) << "one backrest up matches no layout";
    EXPECT_TRUE(s.error.ActiveSelf()) << "the error shows without a volume";
    EXPECT_FALSE(s.validate.interactable) << "the screen cannot be validated without a volume";

    // Folds seat 1 again, which brings back the match with the third layout that Validate needs.
    s.Tap(1, 1);
    ASSERT_TRUE(s.validate.interactable);
    s.screen.Validate();
    EXPECT_TRUE(s.luggage.ActiveSelf()) << "validating opens the luggage choice";
    EXPECT_FALSE(s.screenObject.ActiveSelf()) << "and closes the seat layout";
}
