// Removal of sensitive values from diagnostic JSON before it is written: values whose key
// names a secret or user content are replaced by a fixed marker.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corda_logs {

struct RedactionPolicy {
    // Keys that are sensitive in addition to the built-in ones, compared without regard to
    // ASCII case.
    std::set<std::string> extra_keys;
    // Texts that make any key containing them sensitive, also without regard to ASCII case.
    std::set<std::string> extra_fragments;

    static constexpr std::string_view marker = "[redacted:diagnostics]";

    // Whether a value under this key is replaced: the key, lower-cased in ASCII, equals a
    // built-in key ("password", "message", "content", ...) or an extra key, or contains a
    // built-in fragment ("secret", "password", "api_key", "token") or an extra fragment.
    bool is_sensitive(std::string_view key) const;

    // Walks arrays and objects and replaces the whole value of every sensitive key, whatever
    // its type, with the marker. Keys and structure stay as they are, and string values are
    // never searched: the decision rests on keys alone.
    void redact(nlohmann::ordered_json& value) const;
    void redact(nlohmann::json& value) const;
};

}
