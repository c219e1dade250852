// What the user expects to find again after a restart: recent files (with the view each was last
// shown in), pinned files, the tabs of the last session and the settings store, all kept in the
// database and nothing cached in memory.
//
// Paths cross the boundary in both directions through the broker: a path from the front end is
// accepted only when it names an existing file the broker has granted, and a stored path goes
// back only as a one-time "known:" token minted now. A stored file that no longer exists is left
// out of what is answered, but its row stays. Each function holds the Db lock for its statements
// only (its transaction included) and calls the broker outside it. All of them are cheap enough
// for the main thread.
//
// Failures: broker refusals with their kinds (broker_denied, file_not_found, ...);
// database failures are kind `persistence` with the database's text, and the writes that take
// a transaction (record_recent, save_session) leave nothing behind when they fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "storage/persistence.h"

namespace tessel {
struct AppState;
}

namespace tessel::stored {

// At most this many recent files stay stored; the oldest by opened_at go first.
inline constexpr std::int64_t recent_row_limit = 200;
// How many recent files one listing answers: the default, and the bounds a requested number
// is brought within.
inline constexpr std::int64_t recent_list_default = 20;
inline constexpr std::int64_t recent_list_min = 1;
inline constexpr std::int64_t recent_list_max = 50;

// The number of recent files a listing asks for: the default for none, otherwise clamped.
std::int64_t effective_recent_limit(std::optional<std::int64_t> limit);

// The newest recent files as [{path: known token, display_name, format}, ...], newest first.
Result<nlohmann::ordered_json> list_recent(AppState& state, std::optional<std::int64_t> limit);

// Forgets every recent file (and so every stored view state). Pins and the session stay.
Result<void> clear_recent(AppState& state);

// Puts a granted file at the top of the recent files under `display_name`, keeping the view
// state of an existing row. The stored format is always the one the file's extension gives;
// the caller's `format` is not trusted.
Result<void> record_recent(AppState& state, std::string const& path, std::string const& display_name,
    std::string const& format, persistence::Clock const& clock = persistence::now);

// Whether a granted file is pinned. A path that was never granted is an error, not false.
Result<bool> is_pinned_path(AppState& state, std::string const& path);

// Pins a granted file (answering true) or unpins it (answering false). A new pin sorts after
// every existing one; removing a pin leaves its place empty.
Result<bool> toggle_pin(AppState& state, std::string const& path, std::string const& display_name,
    std::string const& format, persistence::Clock const& clock = persistence::now);

// Stores the view a granted document was last shown in. A file without a recent row gains one,
// dated now and named after its file, so it also joins the recent files.
Result<void> save_view_state(AppState& state, std::string const& path, std::string const& last_view,
    std::optional<std::string> const& view_meta, persistence::Clock const& clock = persistence::now);

// The view a document was last shown in, as save_view_state stored it; both empty for a file
// without a recent row.
struct ViewState {
    std::optional<std::string> last_view;
    std::optional<std::string> view_meta;
};

// The stored view of the file stored under `path` (its path text, as read_document answers it).
// No broker check: the caller has just authorised the file.
Result<ViewState> view_state(AppState& state, std::string const& path);

struct SessionTab {
    std::string path;
    bool active = false;
};

// Replaces the stored session with the tabs whose paths name granted, existing files (drafts
// and vanished files are dropped silently), in order and spelt as sent.
Result<void> save_session(AppState& state, std::vector<SessionTab> const& tabs);

// The stored session as [[known token, active], ...] in tab order.
Result<nlohmann::ordered_json> load_session(AppState& state);

Result<void> clear_session(AppState& state);

// The stored value of `key`, or none when it was never set.
Result<std::optional<std::string>> settings_get(AppState& state, std::string const& key);

Result<void> settings_set(AppState& state, std::string const& key, std::string const& value,
    persistence::Clock const& clock = persistence::now);

}
