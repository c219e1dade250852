// Files an HTML (or MDX) document refers to by a relative path: style sheets, images, fonts,
// media and scripts, fetched inline because the sandboxed renderer cannot load local files, and
// linked documents, granted so that they can be opened. Nothing here widens what the path broker
// allows: every resolved file must lie inside the document's "site root" — the document's own
// folder, or the folder of a granted entry file the front end names. Symbolic links are followed
// and judged by where they lead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tessel {
struct AppState;
class PathBroker;
}

namespace tessel::commands {

// Largest files served inline; a file exactly at a limit is served.
inline constexpr std::uintmax_t asset_size_limit = 8 * 1024 * 1024;
inline constexpr std::uintmax_t script_size_limit = 2 * 1024 * 1024;

// Where a document's relative references are resolved from, and the folder they must stay in.
// Both are canonical.
struct SiteContext {
    std::filesystem::path document_dir;
    std::filesystem::path root_dir;
};

// Checks that `doc_path` is a granted file and, with `root_path`, that the root file is granted
// too and its folder contains the document.
Result<SiteContext> authorize_relative_doc(PathBroker const& broker, std::filesystem::path const& doc_path,
    std::optional<std::filesystem::path> const& root_path);

// The canonical path `rel` names from `document_dir` (an absolute `rel` stands alone), if it
// exists and lies inside `root_dir`. Refuses with the system's error text (`file_not_found` for a
// missing file) or "asset path escapes the granted site root" (`other`).
Result<std::filesystem::path> resolve_contained_asset(std::filesystem::path const& document_dir,
    std::filesystem::path const& rel, std::filesystem::path const& root_dir);

// The MIME type under which a file with this extension is inlined as an asset (ASCII case
// ignored); none for every other extension.
std::optional<std::string_view> asset_mime(std::string_view extension);

// Whether files with this extension may be inlined as scripts (ASCII case ignored).
bool is_script_extension(std::string_view extension);

// Whether a linked file of this name is refused although its format is openable (dotfiles that
// hold settings or secrets). ASCII case ignored.
bool is_never_opened_name(std::string_view name);

// Command read_relative_asset: {mime, base64}, in that key order. Does its file work inline;
// meant for the worker pool.
Result<nlohmann::ordered_json> read_relative_asset(AppState& state, std::string const& doc_path,
    std::string const& rel, std::optional<std::string> const& root_path);

// Command read_relative_script: the file's UTF-8 text. Meant for the worker pool.
Result<std::string> read_relative_script(AppState& state, std::string const& doc_path, std::string const& rel,
    std::optional<std::string> const& root_path);

// Command grant_relative_file: grants the linked document (a linked folder's index page) and
// answers its canonical path.
Result<std::string> grant_relative_file(AppState& state, std::string const& doc_path, std::string const& rel,
    std::optional<std::string> const& root_path);

// Command open_linked_document: grants `target` as a file the user handed over and answers its
// canonical path. `from` is the granted document the link was followed from; none when the user
// typed or pasted the path.
Result<std::string> open_linked_document(AppState& state, std::string const& target,
    std::optional<std::string> const& from);

}
