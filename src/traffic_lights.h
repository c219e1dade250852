// Placement of the window's close, minimise and zoom buttons over the web content: when the
// front end collapses its sidebar they move 50 points to the right, clear of its own controls,
// and return when it opens again. The positions the buttons had at the first placement are the
// reference for every later one, so placements never add up; the system puts the buttons back
// at their default places on resize and focus, which is why the window events re-apply them.
#pragma once

#include <array>
#include <mutex>
#include <optional>

#include "error.h"

namespace tessel {

inline constexpr double collapsed_offset = 50.0;

struct ButtonOrigin {
    double x = 0;
    double y = 0;
    friend bool operator==(ButtonOrigin const&, ButtonOrigin const&) = default;
};

// Close, minimise, zoom.
using ButtonOrigins = std::array<ButtonOrigin, 3>;

// The three standard buttons of a native window.
class WindowButtons {
public:
    virtual ~WindowButtons() = default;
    // Their frame origins; nullopt when any of them is missing.
    virtual std::optional<ButtonOrigins> origins() const = 0;
    virtual void move(ButtonOrigins const& origins) = 0;
};

// Managed state. The two locks are never held together.
class TrafficLightState {
public:
    bool collapsed() const;
    void set_collapsed(bool value);
    std::optional<ButtonOrigins> base_positions() const;
    // Records `origins` unless positions are recorded already; answers the recorded ones.
    ButtonOrigins record_base_once(ButtonOrigins const& origins);

private:
    mutable std::mutex collapsed_mutex_;
    bool collapsed_ = false;
    mutable std::mutex base_mutex_;
    std::optional<ButtonOrigins> base_;
};

namespace traffic_lights {

// Places the buttons for `collapsed` relative to the recorded positions (recording them first
// if this is the first placement) and remembers the value. Without a window (`buttons` null)
// or with a button missing, nothing changes.
void apply(WindowButtons* buttons, bool collapsed, TrafficLightState& state);

// Places the buttons again for the remembered value; nothing before the first placement.
void reapply(WindowButtons* buttons, TrafficLightState& state);

// Command set_window_collapsed ("main"; argument `collapsed`): on the calling window. Where the
// platform has no such buttons (`buttons` null) the value is only remembered.
Result<void> set_window_collapsed(WindowButtons* buttons, bool collapsed, TrafficLightState& state);

}

}
