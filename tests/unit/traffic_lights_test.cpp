/*
 * Drives the traffic-light helpers against a fake window to pin down how button placement is
 * recorded and restored. The first placement stores the window's current origins as base
 * positions; collapsing moves the buttons to the shifted set and expanding returns them to that
 * recorded base, even after the system has laid them out differently. Reapply restores the last
 * placement, but only once base positions exist, and a window whose origins cannot be read is left
 * unmoved with its state unchanged.
 */
#include "traffic_lights.h"

#include <gtest/gtest.h>

using namespace tessel;

namespace {

// A window whose buttons the system lays out at `defaults` whenever it re-lays the title bar.
class FakeButtons : public WindowButtons {
public:
    // Starts at the given origins, as a freshly laid-out title bar would.
    explicit FakeButtons(ButtonOrigins defaults)
        : current(defaults)
    {
    }
    std::optional<ButtonOrigins> origins() const override
    {
        // Simulates a window whose buttons cannot be found, so origins reports nothing.
        if (missing)
            return std::nullopt;
        return current;
    }
    void move(ButtonOrigins const& origins) override
    {
        current = origins;
        // Counts every move so tests can tell a skipped move from a move to the same place.
        ++moves;
    }

    ButtonOrigins current;
    bool missing = false;
    int moves = 0;
};

ButtonOrigins const defaults { { { 7, 6 }, { 27, 6 }, { 47, 6.5 } } };
// Each shifted origin is its default plus 50 in x with y kept, so a collapse offsets the whole row
// sideways.
ButtonOrigins const shifted { { { 57, 6 }, { 77, 6 }, { 97, 6.5 } } };

}

TEST(TrafficLights, CollapsingTwiceMovesOnce)
{
    FakeButtons window(defaults);
    TrafficLightState state;
    ASSERT_TRUE(traffic_lights::set_window_collapsed(&window, true, state).has_value());
    ASSERT_TRUE(traffic_lights::set_window_collapsed(&window, true, state).has_value());
    // The result equals a single shift: repeating the collapse does not add another 50.
    EXPECT_EQ(window.current, shifted);
    EXPECT_TRUE(state.collapsed());
}

TEST(TrafficLights, ExpandingReturnsToTheRecordedPositions)
{
    FakeButtons window(defaults);
    TrafficLightState state;
    traffic_lights::apply(&window, true, state);
    traffic_lights::apply(&window, false, state);
    EXPECT_EQ(window.current, defaults);
    EXPECT_FALSE(state.collapsed());
    traffic_lights::apply(&window, true, state);
    EXPECT_EQ(window.current, shifted);
}

TEST(TrafficLights, BasePositionsAreRecordedOnlyTheFirstTime)
{
    FakeButtons window(defaults);
    TrafficLightState state;
    traffic_lights::apply(&window, false, state);
    // The system later lays the title bar out differently; placement stays relative to the first record.
    window.current = ButtonOrigins { { { 9, 10 }, { 29, 10 }, { 49, 10 } } };
    traffic_lights::apply(&window, true, state);
    EXPECT_EQ(state.base_positions(), defaults);
    EXPECT_EQ(window.current, shifted);
}

TEST(TrafficLights, ReapplyRestoresCollapsedPlacementAfterRelayout)
{
    FakeButtons window(defaults);
    TrafficLightState state;
    traffic_lights::apply(&window, true, state);
    window.current = defaults; // a resize puts the buttons back
    traffic_lights::reapply(&window, state);
    EXPECT_EQ(window.current, shifted);

    traffic_lights::apply(&window, false, state);
    // Clearing the origins shows reapply moves to the recorded base no matter where the buttons
    // are now.
    window.current = ButtonOrigins {};
    traffic_lights::reapply(&window, state);
    EXPECT_EQ(window.current, defaults);
}

TEST(TrafficLights, ReapplyBeforeAnyPlacementLeavesButtonsAlone)
{
    FakeButtons window(defaults);
    TrafficLightState state;
    traffic_lights::reapply(&window, state);
    // No base positions exist yet, so reapply has nothing to restore and must not record any.
    EXPECT_EQ(window.moves, 0);
    EXPECT_EQ(state.base_positions(), std::nullopt);
}

TEST(TrafficLights, MissingButtonChangesNothing)
{
    FakeButtons window(defaults);
    window.missing = true;
    TrafficLightState state;
    traffic_lights::apply(&window, true, state);
    EXPECT_EQ(window.moves, 0);
    // A failed read records no base positions and keeps the collapsed flag unset.
    EXPECT_EQ(state.base_positions(), std::nullopt);
    EXPECT_FALSE(state.collapsed());
}

TEST(TrafficLights, WithoutButtonsTheValueIsOnlyRemembered)
{
    TrafficLightState state;
    // With no window the call still succeeds and only records the collapsed flag.
    ASSERT_TRUE(traffic_lights::set_window_collapsed(nullptr, true, state).has_value());
    EXPECT_TRUE(state.collapsed());
    EXPECT_EQ(state.base_positions(), std::nullopt);

    // A window that appears later starts from its own current positions.
    FakeButtons window(defaults);
    traffic_lights::reapply(&window, state);
    // Reapply does nothing here because no base positions were recorded while there was no window;
    // the explicit apply records them and then places the buttons.
    EXPECT_EQ(window.moves, 0);
    traffic_lights::apply(&window, state.collapsed(), state);
    EXPECT_EQ(window.current, shifted);
}
