/*
 * Keeps the recorded button positions and the collapsed flag under separate locks, and places the
 * buttons relative to the positions recorded at the first placement.
 */
#include "traffic_lights.h"

namespace tessel {

bool TrafficLightState::collapsed() const
{
    std::lock_guard lock(collapsed_mutex_);
    return collapsed_;
}

void TrafficLightState::set_collapsed(bool value)
{
    std::lock_guard lock(collapsed_mutex_);
    collapsed_ = value;
}

std::optional<ButtonOrigins> TrafficLightState::base_positions() const
{
    std::lock_guard lock(base_mutex_);
    return base_;
}

ButtonOrigins TrafficLightState::record_base_once(ButtonOrigins const& origins)
{
    std::lock_guard lock(base_mutex_);
    // Only the first caller's origins are kept; every later call gets those back, whatever it
    // passes.
    if (!base_)
        base_ = origins;
    return *base_;
}

namespace traffic_lights {

void apply(WindowButtons* buttons, bool collapsed, TrafficLightState& state)
{
    if (!buttons)
        return;
    auto const current = buttons->origins();
    if (!current)
        return;
    auto placed = state.record_base_once(*current);
    // The offset is added to the recorded base, not to the current positions. With a base x of 20,
    // collapsing puts the buttons at 70, and any number of later placements keep them at 70 or 20.
    double const dx = collapsed ? collapsed_offset : 0.0;
    for (auto& origin : placed)
        origin.x += dx;
    buttons->move(placed);
    // The flag is remembered only after a move; the early returns above leave it unchanged.
    state.set_collapsed(collapsed);
}

void reapply(WindowButtons* buttons, TrafficLightState& state)
{
    if (!state.base_positions())
        return;
    // The base and the flag are read under their own locks, one after the other.
    apply(buttons, state.collapsed(), state);
}

Result<void> set_window_collapsed(WindowButtons* buttons, bool collapsed, TrafficLightState& state)
{
    if (buttons)
        apply(buttons, collapsed, state);
    else
        state.set_collapsed(collapsed);
    return {};
}

}

}
