// Self-update: asks the release feed whether a newer build exists for this platform, downloads
// its package, checks the package's minisign signature against the embedded public key and
// swaps the running executable for it in one rename. Blocking throughout; callers run it off the
// main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tessel::updater {

inline constexpr std::uint64_t manifest_size_limit = 1ull << 20;
inline constexpr std::uint64_t package_size_limit = 512ull << 20;

struct Settings {
    std::string feed;        // base address of the release feed; "" = updates are off
    std::string public_key;  // base64 of the minisign public key file
    std::string current_version;
    std::string target;      // platform target, e.g. "linux-x86_64"
};

// The build's settings. TESSEL_UPDATE_FEED, when set (even to ""), replaces the feed; the key is
// the built-in one unless `key_override` names another. Whoever can set the key can make the app
// install anything: only the end-to-end tests' hook passes one, and builds that are installed
// have no such hook.
Settings settings_from_environment(std::optional<std::string> const& key_override = std::nullopt);

// "<os>-<machine>" in lower case, e.g. "linux-x86_64" or "linux-aarch64".
std::string platform_target();

// The feed (without trailing slashes) followed by the manifest path and its query, with the
// target URL-escaped into the query.
std::string manifest_url(Settings const& settings);

struct Release {
    std::string version;    // without a leading "v"
    std::string tier;       // "" when the manifest names none
    std::string notes;
    std::string date;       // the manifest's "pub_date", as written
    std::string url;        // the package for this platform
    std::string signature;  // base64 of the package's .minisig file
};

// Semantic-version order: numeric dotted parts (missing parts count as 0), then a pre-release
// ("1.2.0-beta.1") before its release, identifiers compared as semver does; a leading "v" and
// "+build" metadata are ignored. Text that is not a version sorts before every version.
// Negative, zero or positive like strcmp.
int compare_versions(std::string_view a, std::string_view b);
bool is_version(std::string_view text);

// Reads a release manifest:
//   {"version", "tier", "notes", "pub_date", "platforms": {"<target>": {"url", "signature"}}}
// or, without "platforms", "url" and "signature" at the top level. nullopt when the manifest's
// version is not newer than the current one.
Result<std::optional<Release>> parse_manifest(std::string_view text, Settings const& settings);

// Fetches and reads the manifest. nullopt when no feed is configured, when the feed answers
// 204 No Content, or when the release is not newer.
Result<std::optional<Release>> check(Settings const& settings);

// Checks a minisign signature of `data`. `public_key_b64` is base64 of the .pub file text and
// `signature_b64` base64 of the .minisig file text. Both the prehashed ("ED") and the legacy
// ("Ed") algorithms are accepted; the trusted comment must carry a valid global signature.
Result<void> verify_signature(std::string_view public_key_b64, std::string_view signature_b64, std::string_view data);

// Called as the package arrives; `total` is nullopt while the server has not announced a length.
using Progress = std::function<void(std::uint64_t downloaded, std::optional<std::uint64_t> total)>;

// Downloads the release's package, verifies it against settings.public_key and installs it
// over `executable`. Nothing on disk changes unless every step before the rename succeeded.
Result<void> download_and_install(Settings const& settings, Release const& release,
                                  std::filesystem::path const& executable, Progress const& progress);

// Replaces `executable` (or the file a symbolic link there points to) with `bytes` atomically:
// a new file in the same directory, flushed, then renamed over the old one. Keeps the old file's
// permission bits (0755 for a new file). The temporary file never outlives a failure.
Result<void> install_package(std::string_view bytes, std::filesystem::path const& executable);

}
