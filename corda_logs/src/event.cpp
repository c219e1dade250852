/*
 * Converts log events between EventRecord and flat JSON objects in which four fixed keys
 * (schema_version, ts_ms, level, event) sit beside free-form fields. read() validates a parsed
 * object of either nlohmann JSON flavour. It sends each fixed key to a record member and every
 * other key into fields. to_json() goes the other way and returns the object with keys sorted at
 * every depth. Levels travel as the names in level_names, where a name's position is its Level
 * value.
 */
#include "corda_logs/event.h"

#include <array>
#include <limits>
#include <map>

namespace corda_logs {

namespace {

// Indexed by the numeric value of Level: parse_level returns the position of a match and
// level_name indexes by cast, so reordering this list changes how levels are written and read.
constexpr std::array<std::string_view, 5> level_names { "trace", "debug", "info", "warn", "error" };

// The fixed keys of the flat object, in the order their problems are reported.
constexpr std::array<std::string_view, 4> fixed_keys { "schema_version", "ts_ms", "level", "event" };

// A copy whose objects, at every depth, list their keys in ascending byte order, so that a
// record always produces the same line whatever order its fields were added in.
// std::string compares through char_traits<char>, which orders bytes as unsigned values.
nlohmann::ordered_json sorted(nlohmann::ordered_json const& value)
{
    if (value.is_object()) {
        std::map<std::string, nlohmann::ordered_json const*> entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries[it.key()] = &it.value();
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto const& [key, item] : entries)
            out[key] = sorted(*item);
        return out;
    }
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (auto const& item : value)
            out.push_back(sorted(item));
        return out;
    }
    return value;
}

template <typename Json>
std::optional<uint64_t> non_negative_integer(Json const& value)
{
    // Unsigned numbers are taken whole and signed ones only when non-negative, so -1 gives
    // nullopt; floating values such as 1.5 pass neither test.
    if (value.is_number_unsigned())
        return value.template get<uint64_t>();
    if (value.is_number_integer()) {
        auto const number = value.template get<int64_t>();
        if (number >= 0)
            return static_cast<uint64_t>(number);
    }
    return std::nullopt;
}

std::string in_quotes(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

template <typename Json>
std::expected<EventRecord, std::string> read(Json const& value)
{
    if (!value.is_object())
        return std::unexpected("an event must be a JSON object");

    // One slot per fixed key in fixed_keys order, so found[0] is schema_version and found[3] is
    // event; a null slot means the key was not seen.
    std::array<Json const*, fixed_keys.size()> found {};
    EventRecord record;
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string const& key = it.key();
        size_t slot = 0;
        while (slot < fixed_keys.size() && fixed_keys[slot] != key)
            ++slot;
        if (slot == fixed_keys.size()) {
            record.fields[key] = nlohmann::ordered_json(it.value());
            continue;
        }
        if (found[slot])
            return std::unexpected("duplicate key " + in_quotes(key));
        found[slot] = &it.value();
    }
    // A missing key is reported in fixed_keys order before any value is checked, so an object
    // lacking both ts_ms and event reports only ts_ms.
    for (size_t slot = 0; slot < fixed_keys.size(); ++slot) {
        if (!found[slot])
            return std::unexpected("missing key " + in_quotes(fixed_keys[slot]));
    }

    auto const version = non_negative_integer(*found[0]);
    // The bound matches the uint16_t member: 65535 passes, while 65536 fails instead of wrapping
    // to 0.
    if (!version || *version > std::numeric_limits<uint16_t>::max())
        return std::unexpected(in_quotes(fixed_keys[0]) + " must be an integer from 0 to 65535");
    record.schema_version = static_cast<uint16_t>(*version);

    auto const ts_ms = non_negative_integer(*found[1]);
    if (!ts_ms)
        return std::unexpected(in_quotes(fixed_keys[1]) + " must be a non-negative integer");
    record.ts_ms = *ts_ms;

    if (!found[2]->is_string())
        return std::unexpected(in_quotes(fixed_keys[2]) + " must be a string");
    auto const& name = found[2]->template get_ref<std::string const&>();
    auto const level = parse_level(name);
    if (!level)
        return std::unexpected("unknown level " + in_quotes(name));
    record.level = *level;

    if (!found[3]->is_string())
        return std::unexpected(in_quotes(fixed_keys[3]) + " must be a string");
    record.event = found[3]->template get<std::string>();
    return record;
}

}

std::string_view level_name(Level level)
{
    auto const index = static_cast<size_t>(level);
    // A Level outside the table is written as info rather than indexing past the end.
    return index < level_names.size() ? level_names[index] : "info";
}

std::optional<Level> parse_level(std::string_view name)
{
    for (size_t index = 0; index < level_names.size(); ++index) {
        if (level_names[index] == name)
            return static_cast<Level>(index);
    }
    return std::nullopt;
}

EventRecord EventRecord::make(uint64_t ts_ms, Level level, std::string event)
{
    EventRecord record;
    record.ts_ms = ts_ms;
    record.level = level;
    record.event = std::move(event);
    return record;
}

EventRecord& EventRecord::with_field(std::string name, nlohmann::ordered_json value)
{
    // Any value in fields that is not an object is replaced by an empty object first, so the keyed
    // assignment works; a repeated name overwrites the earlier value.
    if (!fields.is_object())
        fields = nlohmann::ordered_json::object();
    fields[std::move(name)] = std::move(value);
    return *this;
}

nlohmann::ordered_json EventRecord::to_json() const
{
    nlohmann::ordered_json flat = nlohmann::ordered_json::object();
    flat["schema_version"] = schema_version;
    flat["ts_ms"] = ts_ms;
    flat["level"] = level_name(level);
    flat["event"] = event;
    // Fields are copied after the fixed keys, so a field named like a fixed key replaces that
    // value in the output; read() never yields one, since it routes those keys to members.
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            flat[it.key()] = it.value();
    }
    return sorted(flat);
}

std::expected<EventRecord, std::string> EventRecord::from_json(nlohmann::json const& value)
{
    return read(value);
}

std::expected<EventRecord, std::string> EventRecord::from_json(nlohmann::ordered_json const& value)
{
    return read(value);
}

}
