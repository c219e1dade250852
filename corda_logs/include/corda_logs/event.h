// One diagnostic event: its severity, name and free-form fields, and the flat JSON object
// that is written as one line of the log.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corda_logs {

// In order of increasing severity.
enum class Level { Trace, Debug, Info, Warn, Error };

// "trace", "debug", "info", "warn", "error".
std::string_view level_name(Level level);

// The inverse of level_name; any other text (including other spellings such as "INFO" or
// "fatal") has no level.
std::optional<Level> parse_level(std::string_view name);

struct EventRecord {
    uint16_t schema_version = 1;
    uint64_t ts_ms = 0; // milliseconds since 1970-01-01 UTC
    Level level = Level::Info;
    std::string event;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();

    // A version-1 record without fields.
    static EventRecord make(uint64_t ts_ms, Level level, std::string event);

    // Adds the field, or replaces the value of an existing one in place.
    EventRecord& with_field(std::string name, nlohmann::ordered_json value);

    // The flat object: "schema_version", "ts_ms", "level", "event" and one key per field, with
    // every object's keys in ascending byte order. A field named like one of the four fixed
    // keys overrides that key's value.
    nlohmann::ordered_json to_json() const;

    // Reads a record from an object holding the four fixed keys; every other key becomes a
    // field. Rejects non-objects, missing or repeated fixed keys, a "schema_version" that is
    // not an integer from 0 to 65535, a "ts_ms" that is not a non-negative integer, a "level"
    // that is not one of the five level names and an "event" that is not a string. The error
    // is a short English description.
    //
    // Repeated keys can only be rejected when the value still holds them; nlohmann's parser
    // keeps the last of several equal keys in an object, so text such as
    // {"level":"info","level":"error"} reaches this function as a single "level".
    static std::expected<EventRecord, std::string> from_json(nlohmann::json const& value);
    static std::expected<EventRecord, std::string> from_json(nlohmann::ordered_json const& value);

    bool operator==(EventRecord const&) const = default;
};

}
