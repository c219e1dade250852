// The setup-recovery snapshot: before an installer replaces the running application, the front
// end packs every document with unsaved changes into a JSON text, which is kept here in a file
// of the system's temporary folder ("Tessel/setup-recovery-v1.json") until the new installation
// has loaded it and reopened the documents. Loading grants the snapshot's files again, because
// the process that had granted them is gone.
//
// The text is stored byte for byte; only its version and document paths are read. A save never
// destroys the previous snapshot before the new one is on disk. The snapshot holds unsaved
// document text, so its folder is private to the user (0700, owned by them, not a symbolic
// link) and the file is 0600; a folder that fails those checks is refused, never used.
//
// The commands answer a failure with its message alone: the front end shows it as it is.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tessel {
struct AppState;
class PathBroker;
}

namespace tessel::setup_recovery {

inline constexpr std::size_t max_snapshot_bytes = 268435456;
inline constexpr int snapshot_version = 1;
inline constexpr std::string_view file_name = "setup-recovery-v1.json";
// A document path with this prefix is an unsaved draft that has no file.
inline constexpr std::string_view untitled_prefix = "untitled:";

namespace message {
inline constexpr std::string_view too_large = "setup recovery is too large";
inline constexpr std::string_view invalid_prefix = "invalid setup recovery: ";
inline constexpr std::string_view unsupported_version = "unsupported setup recovery version";
inline constexpr std::string_view not_authorized = "setup recovery path is not authorized";
inline constexpr std::string_view no_parent = "setup recovery path has no parent";
inline constexpr std::string_view invalid_utf8 = "stream did not contain valid UTF-8";
}

// The document paths of a snapshot text, in order. Refuses a text over the size limit, one
// that is not a JSON object {version: number, documents: [{document: {path: string}}, ...]}
// (other members are ignored), and a version other than 1.
Result<std::vector<std::string>> validate_snapshot(std::string_view text);

// "Tessel" inside the system's temporary folder ($TMPDIR, else /tmp).
std::filesystem::path default_folder();

// The snapshot file inside `folder`.
std::filesystem::path snapshot_path(std::filesystem::path const& folder);

// Stores a valid snapshot whose file paths are all granted. The folder is created if missing.
// On failure the previous snapshot stays in place.
Result<void> save(PathBroker& broker, std::string_view snapshot, std::filesystem::path const& folder);

// The stored snapshot text, or none when there is no snapshot. Grants every file the snapshot
// names that still exists; the others are skipped. An invalid snapshot is refused and kept.
Result<std::optional<std::string>> load(PathBroker& broker, std::filesystem::path const& folder);

// Deletes the snapshot and any leftover of an interrupted save. Nothing to delete is success.
Result<void> clear(std::filesystem::path const& folder);

// The commands, on the default folder. All run on the main thread.
Result<void> save_setup_recovery(AppState& state, std::string_view snapshot);
Result<std::optional<std::string>> load_setup_recovery(AppState& state);
Result<void> clear_setup_recovery(AppState& state);
bool is_setup_restore_active(AppState const& state);

}
