// The backend's way to broadcast events ("open-file", "file-changed", ...) to the front end.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tessel {

class EventSink {
public:
    virtual ~EventSink() = default;
    // Safe to call from any thread; delivery happens on the main thread, failures are ignored.
    virtual void emit(std::string const& event, nlohmann::json payload) = 0;
};

}
