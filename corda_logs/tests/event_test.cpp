/*
 * Tests for event records. The checks cover level names against the Level enum, and how
 * EventRecord::make followed by chained with_field calls builds a record. They also check that
 * to_json flattens the extra fields beside the four fixed keys, sorting keys by bytes at every
 * depth, and that from_json reads such objects back or rejects them with fixed messages. Writing
 * and reading are tied together by a round trip through dump and parse.
 */
#include "corda_logs/event.h"

#include <gtest/gtest.h>

#include <vector>

namespace corda_logs {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Returns keys in the object's own iteration order. ordered_json keeps insertion order, so the
// result shows the order to_json chose.
std::vector<std::string> keys_of(ordered_json const& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(EventLevel, NamesRoundTripAndOtherSpellingsAreRejected)
{
    struct Case {
        Level level;
        std::string_view name;
    };
    for (auto const& [level, name] : std::vector<Case> {
             { Level::Trace, "trace" },
             { Level::Debug, "debug" },
             { Level::Info, "info" },
             { Level::Warn, "warn" },
             { Level::Error, "error" },
         }) {
        // Each level has exactly one name, and parsing that name gives back the same level.
        EXPECT_EQ(level_name(level), name);
        EXPECT_EQ(parse_level(name), level) << name;
    }
    // Matching is exact and case-sensitive: upper or mixed case, a surrounding space, an alias and
    // the empty string are all refused.
    for (std::string_view name : { "fatal", "INFO", "Warn", "warning", "", " info" })
        EXPECT_EQ(parse_level(name), std::nullopt) << name;
}

TEST(EventRecord, DetailRecordListsKeysInByteOrderOnOneCompactLine)
{
    auto const record = EventRecord::make(1, Level::Error, "panic").with_field("detail", "boom at main.cpp:3");
    auto const object = record.to_json();
    // The lone field sits among the fixed keys rather than under a nested object. The whole set is
    // sorted, so "detail" comes first.
    EXPECT_EQ(keys_of(object), (std::vector<std::string> { "detail", "event", "level", "schema_version", "ts_ms" }));
    // dump() with no indent gives one line without spaces, which is the line format the store
    // writes per record.
    EXPECT_EQ(object.dump(),
        R"({"detail":"boom at main.cpp:3","event":"panic","level":"error","schema_version":1,"ts_ms":1})");
}

TEST(EventRecord, FieldsAreFlattenedAndSortedByBytesAtEveryDepth)
{
    auto record = EventRecord::make(5, Level::Info, "opened");
    // with_field returns the record, so calls chain. The nested object is given out of order to
    // check that sorting reaches inside field values too.
    record.with_field("zeta", 1).with_field("Alpha", 2).with_field("_x", ordered_json { { "b", 1 }, { "B", 2 }, { "a", 3 } });
    auto const object = record.to_json();
    // Upper case sorts before "_", which sorts before lower case.
    EXPECT_EQ(keys_of(object),
        (std::vector<std::string> { "Alpha", "_x", "event", "level", "schema_version", "ts_ms", "zeta" }));
    // In byte order, "B" (0x42) comes before "a" (0x61) and "b" (0x62).
    EXPECT_EQ(keys_of(object["_x"]), (std::vector<std::string> { "B", "a", "b" }));
    // Extra fields are merged into the top level, not kept under a "fields" key.
    EXPECT_FALSE(object.contains("fields"));
}

TEST(EventRecord, NonAsciiKeysSortAfterAscii)
{
    auto const object = EventRecord::make(1, Level::Info, "e").with_field("\xc3\xa9t\xc3\xa9", 1).with_field("z", 2).to_json();
    // Byte-wise comparison puts every byte of a multi-byte UTF-8 sequence (0x80 and above) after
    // all ASCII bytes, so this key sorts after "z".
    EXPECT_EQ(keys_of(object).back(), "\xc3\xa9t\xc3\xa9");
}

TEST(EventRecord, FieldNamedLikeAFixedKeyReplacesItsValue)
{
    struct Case {
        std::string field;
        ordered_json value;
    };
    for (auto const& [field, value] : std::vector<Case> {
             { "level", "debug" },
             { "event", "renamed" },
             { "ts_ms", "later" },
             { "schema_version", 7 },
         }) {
        // A field named like a fixed key overrides that key's value in the output. The object
        // still has four keys, not five.
        auto const object = EventRecord::make(9, Level::Warn, "original").with_field(field, value).to_json();
        EXPECT_EQ(object.size(), 4u) << field;
        EXPECT_EQ(object[field], value) << field;
    }
}

TEST(EventRecord, WithFieldReplacesAnExistingField)
{
    auto record = EventRecord::make(1, Level::Info, "e");
    record.with_field("count", 1).with_field("count", 2);
    // fields holds only the caller's extra keys, and a second with_field for the same key
    // overwrites the first.
    EXPECT_EQ(record.fields, (ordered_json { { "count", 2 } }));
}

TEST(EventRecord, ReadsItsOwnJsonBack)
{
    auto record = EventRecord::make(1700000000123, Level::Warn, "logs_dropped");
    record.with_field("dropped_count", 3).with_field("nested", ordered_json { { "a", ordered_json::array({ 1, "x" }) } });
    // The record is dumped, parsed as plain json and read back. The equality below needs from_json
    // to rebuild the fixed members, the extra fields and the nested array.
    auto const read = EventRecord::from_json(json::parse(record.to_json().dump()));
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, record);
}

TEST(EventRecord, ReadingAcceptsTheLimitsOfTheFixedKeys)
{
    // These are the upper limits. schema_version can be 65535 and ts_ms the largest unsigned
    // 64-bit value. An empty event name passes, and a null extra value is kept as a field.
    auto const read = EventRecord::from_json(json::parse(
        R"({"schema_version":65535,"ts_ms":18446744073709551615,"level":"trace","event":"","extra":null})"));
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->schema_version, 65535);
    EXPECT_EQ(read->ts_ms, UINT64_MAX);
    EXPECT_EQ(read->level, Level::Trace);
    EXPECT_EQ(read->fields, (ordered_json { { "extra", nullptr } }));
}

TEST(EventRecord, ReadingRejectsMalformedEvents)
{
    struct Case {
        char const* text;
        char const* error;
    };
    // Each case breaks one rule and expects the exact message. Note that 1.0 fails as
    // schema_version although it is whole, a ts_ms one past UINT64_MAX fails like a negative one,
    // and true is not taken as a number.
    for (auto const& [text, error] : std::vector<Case> {
             { R"([])", "an event must be a JSON object" },
             { R"("info")", "an event must be a JSON object" },
             { R"({"ts_ms":1,"level":"info","event":"e"})", R"(missing key "schema_version")" },
             { R"({"schema_version":1,"level":"info","event":"e"})", R"(missing key "ts_ms")" },
             { R"({"schema_version":1,"ts_ms":1,"event":"e"})", R"(missing key "level")" },
             { R"({"schema_version":1,"ts_ms":1,"level":"info"})", R"(missing key "event")" },
             { R"({"schema_version":65536,"ts_ms":1,"level":"info","event":"e"})",
                 R"("schema_version" must be an integer from 0 to 65535)" },
             { R"({"schema_version":-1,"ts_ms":1,"level":"info","event":"e"})",
                 R"("schema_version" must be an integer from 0 to 65535)" },
             { R"({"schema_version":1.0,"ts_ms":1,"level":"info","event":"e"})",
                 R"("schema_version" must be an integer from 0 to 65535)" },
             { R"({"schema_version":"1","ts_ms":1,"level":"info","event":"e"})",
                 R"("schema_version" must be an integer from 0 to 65535)" },
             { R"({"schema_version":1,"ts_ms":-1,"level":"info","event":"e"})", R"("ts_ms" must be a non-negative integer)" },
             { R"({"schema_version":1,"ts_ms":1.5,"level":"info","event":"e"})", R"("ts_ms" must be a non-negative integer)" },
             { R"({"schema_version":1,"ts_ms":18446744073709551616,"level":"info","event":"e"})",
                 R"("ts_ms" must be a non-negative integer)" },
             { R"({"schema_version":1,"ts_ms":true,"level":"info","event":"e"})", R"("ts_ms" must be a non-negative integer)" },
             { R"({"schema_version":1,"ts_ms":1,"level":"fatal","event":"e"})", R"(unknown level "fatal")" },
             { R"({"schema_version":1,"ts_ms":1,"level":"INFO","event":"e"})", R"(unknown level "INFO")" },
             { R"({"schema_version":1,"ts_ms":1,"level":3,"event":"e"})", R"("level" must be a string)" },
             { R"({"schema_version":1,"ts_ms":1,"level":"info","event":null})", R"("event" must be a string)" },
         }) {
        auto const read = EventRecord::from_json(json::parse(text));
        ASSERT_FALSE(read.has_value()) << text;
        EXPECT_EQ(read.error(), error) << text;
    }
}

TEST(EventRecord, ReadingRejectsRepeatedFixedKeysWhenTheValueHoldsThem)
{
    // An ordered object built by hand can carry a key twice; parsed text cannot (the parser
    // keeps the last one).
    ordered_json object = ordered_json::object();
    object["schema_version"] = 1;
    object["ts_ms"] = 1;
    object["level"] = "info";
    object["event"] = "e";
    // push_back on the underlying object_t skips the lookup that operator[] does, so a second
    // "level" entry is added instead of overwriting the first.
    object.get_ref<ordered_json::object_t&>().push_back({ "level", "error" });
    auto const read = EventRecord::from_json(object);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), R"(duplicate key "level")");
}

}
}
