/*
 * Decides whether a JSON key names sensitive data and overwrites the values of such keys, at any
 * depth, with RedactionPolicy::marker. is_sensitive lowers the key with ascii_lower and checks it
 * against exact built-in names, built-in substrings, then the policy's extra_keys and
 * extra_fragments, lowering those too. redact walks arrays and objects through redact_value for
 * either JSON flavour.
 */
#include "corda_logs/redact.h"

#include "ascii.h"

#include <array>

namespace corda_logs {

namespace {

constexpr std::array<std::string_view, 15> builtin_keys {
    "api_key", "authorization", "body", "clipboard", "completion", "content", "cookie", "last_transcript",
    "message", "password", "prompt", "recognized_text", "refresh_token", "transcript", "window_title",
};

constexpr std::array<std::string_view, 4> builtin_fragments { "secret", "password", "api_key", "token" };

template <typename Json>
void redact_value(RedactionPolicy const& policy, Json& value)
{
    if (value.is_array()) {
        for (auto& item : value)
            redact_value(policy, item);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A sensitive key's whole value is replaced, even an object or array, so nothing
            // beneath it is visited; a scalar at the top level is left as is.
            if (policy.is_sensitive(it.key()))
                it.value() = std::string(RedactionPolicy::marker);
            else
                redact_value(policy, it.value());
        }
    }
}

}

bool RedactionPolicy::is_sensitive(std::string_view key) const
{
    std::string const lower = ascii_lower(key);
    auto const contains = [&](std::string_view fragment) { return lower.find(fragment) != std::string::npos; };
    for (auto const exact : builtin_keys) {
        if (lower == exact)
            return true;
    }
    for (auto const fragment : builtin_fragments) {
        if (contains(fragment))
            return true;
    }
    for (auto const& exact : extra_keys) {
        if (lower == ascii_lower(exact))
            return true;
    }
    for (auto const& fragment : extra_fragments) {
        if (contains(ascii_lower(fragment)))
            return true;
    }
    return false;
}

void RedactionPolicy::redact(nlohmann::ordered_json& value) const
{
    redact_value(*this, value);
}

void RedactionPolicy::redact(nlohmann::json& value) const
{
    redact_value(*this, value);
}

}
