/*
 * Tests RedactionPolicy, which walks a JSON value in place and replaces the whole value under any
 * sensitive key with the marker text. It follows nested objects and arrays and leaves every other
 * key and value unchanged. The choice rests on is_sensitive, which looks at the key alone. It
 * checks built-in exact keys and built-in fragments, both without regard to ASCII case, plus the
 * caller's extra_keys and extra_fragments.
 */
#include "corda_logs/redact.h"

#include <gtest/gtest.h>

#include <vector>

namespace corda_logs {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Copied once into a std::string so it can be placed in ordered_json values. The tests below also
// spell out the same text literally.
std::string const marker(RedactionPolicy::marker);

TEST(Redaction, ReplacesSensitiveValuesAtAnyDepthAndKeepsTheRest)
{
    auto value = ordered_json::parse(R"({
        "Password": "hunter2",
        "nested": {"accessToken": "abc", "depth": 2},
        "items": [{"message": "hello", "id": 7}],
        "level": "info"
    })");
    // Sensitive keys are found under objects and inside arrays at any depth, while keys such as
    // "depth", "id" and "level" keep their values.
    RedactionPolicy {}.redact(value);
    EXPECT_EQ(value, ordered_json::parse(R"({
        "Password": "[redacted:diagnostics]",
        "nested": {"accessToken": "[redacted:diagnostics]", "depth": 2},
        "items": [{"message": "[redacted:diagnostics]", "id": 7}],
        "level": "info"
    })"));
}

TEST(Redaction, ReplacesWholeValuesOfAnyType)
{
    auto value = ordered_json::parse(R"({"content": {"text": "x", "list": [1, 2]}, "Cookie": [1], "secret_n": 5, "prompt": null})");
    // Objects, arrays, numbers and null are all replaced wholesale, so the walk never descends
    // into a value it redacts.
    RedactionPolicy {}.redact(value);
    EXPECT_EQ(value, (ordered_json { { "content", marker }, { "Cookie", marker }, { "secret_n", marker }, { "prompt", marker } }));
}

TEST(Redaction, DecidesByKeysAlone)
{
    struct Case {
        std::string key;
        bool sensitive;
    };
    // Exact keys match only the whole key, so "messages" and "error_message" pass. Fragments match
    // anywhere inside a key with case ignored, so "userPassword" and "idToken" are caught.
    for (auto const& [key, sensitive] : std::vector<Case> {
             // built-in exact keys, any ASCII case
             { "api_key", true }, { "AUTHORIZATION", true }, { "Body", true }, { "clipboard", true },
             { "completion", true }, { "content", true }, { "cookie", true }, { "last_transcript", true },
             { "message", true }, { "password", true }, { "prompt", true }, { "recognized_text", true },
             { "refresh_token", true }, { "transcript", true }, { "window_title", true },
             // built-in fragments
             { "client_secret", true }, { "userPassword", true }, { "my_api_key_2", true }, { "idToken", true },
             // exact keys do not match as fragments
             { "messages", false }, { "error_message", false }, { "content_type", false }, { "bodyguard", false },
             { "level", false }, { "event", false }, { "detail", false }, { "path", false }, { "", false },
             // the api_key fragment needs its underscore
             { "apikey", false },
         }) {
        EXPECT_EQ(RedactionPolicy {}.is_sensitive(key), sensitive) << key;
    }
}

TEST(Redaction, NeverInspectsStringValues)
{
    auto value = ordered_json::parse(R"({"detail": "password=hunter2 token=abc", "list": ["secret", "message"]})");
    auto const before = value;
    // Strings that merely look like secrets stay as they are, including strings inside arrays,
    // because only keys are judged.
    RedactionPolicy {}.redact(value);
    EXPECT_EQ(value, before);
}

TEST(Redaction, ExtraKeysAndFragmentsIgnoreAsciiCase)
{
    RedactionPolicy policy;
    policy.extra_keys = { "Email" };
    policy.extra_fragments = { "PATH" };
    // "EMAIL" matches the extra key "Email" exactly, while "emails" does not. The fragment "PATH"
    // catches both "docPath" and "Paths".
    auto value = ordered_json::parse(R"({"EMAIL": "a@b", "emails": ["x"], "docPath": "/x", "Paths": [1], "name": "n"})");
    policy.redact(value);
    EXPECT_EQ(value, ordered_json::parse(R"({"EMAIL": "[redacted:diagnostics]", "emails": ["x"],
        "docPath": "[redacted:diagnostics]", "Paths": "[redacted:diagnostics]", "name": "n"})"));
}

TEST(Redaction, WalksTopLevelArraysAndLeavesScalarsAlone)
{
    auto value = json::parse(R"([[{"token": 1}], {"ok": {"Message": "m"}}, "password", 3])");
    // A top-level array is walked into its nested arrays and objects. The bare string "password"
    // is a value, not a key, so it stays.
    RedactionPolicy {}.redact(value);
    EXPECT_EQ(value, json::parse(R"([[{"token": "[redacted:diagnostics]"}], {"ok": {"Message": "[redacted:diagnostics]"}}, "password", 3])"));

    for (auto scalar : { json("message"), json(1), json(nullptr), json(true) }) {
        auto copy = scalar;
        // A scalar has no keys, so redact leaves it unchanged.
        RedactionPolicy {}.redact(copy);
        EXPECT_EQ(copy, scalar);
    }
}

}
}
