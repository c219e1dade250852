/*
 * Validates, stores, loads and deletes the setup-recovery snapshot in a private folder. Save and
 * load both pass the text through validate_snapshot, which parses the JSON and yields the document
 * paths. Save checks each file path against the broker before the atomic write. Load reads with a
 * size cap and a UTF-8 check, then grants the paths again. Clear removes the snapshot together
 * with the leftovers of a save, and failures travel as TesselError values built by the local
 * helpers.
 */
#include "setup/setup_recovery.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "access/path_broker.h"
#include "app/data_dir.h"
#include "app/state.h"
#include "base/error.h"
#include "base/utf8.h"
#include "files/atomic_write.h"
#include "files/private_folder.h"

namespace tessel::setup_recovery {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The text being written, until it replaces the snapshot.
std::string const new_name = std::string(file_name) + ".new";
// The previous snapshot, which earlier builds moved aside during a save; an interrupted one may
// have left it behind.
std::string const old_name = std::string(file_name) + ".old";

// Wraps a message as an error of the given kind; failure_errno turns a system error number into an
// I/O error instead.
std::unexpected<TesselError> failure(ErrorKind kind, std::string_view text) { return fail(kind, std::string(text)); }
std::unexpected<TesselError> failure_errno(int number) { return std::unexpected(io_error(number)); }

// Prefixes the description, giving for example "invalid setup recovery: `version` must be a
// number".
std::unexpected<TesselError> invalid(std::string const& description)
{
    return failure(ErrorKind::Other, std::string(message::invalid_prefix) + description);
}

// The parser's description without its "[json.exception.parse_error.101] " tag.
std::string describe(json::exception const& error)
{
    // A text without a leading bracket, or without "] ", is returned whole.
    std::string_view text = error.what();
    if (text.starts_with('[')) {
        if (auto const end = text.find("] "); end != std::string_view::npos)
            text.remove_prefix(end + 2);
    }
    return std::string(text);
}

// Returns a pointer into `object`, valid while the object lives. Key "path" with where
// "documents[2].document" reports "missing field `path` in documents[2].document"; an empty where
// adds nothing.
Result<json const*> member(json const& object, char const* key, std::string const& where)
{
    auto const found = object.find(key);
    if (found == object.end())
        return invalid("missing field `" + std::string(key) + "`" + (where.empty() ? "" : " in " + where));
    return &*found;
}

// An empty folder path is refused before any system call. With `create` false the result may hold
// no descriptor, which load and clear treat as nothing stored.
Result<std::optional<Fd>> open_folder(fs::path const& folder, bool create)
{
    if (folder.empty())
        return failure(ErrorKind::Other, message::no_parent);
    return open_private_folder(folder, create, "setup recovery folder");
}

Result<std::string> read_all(Fd const& in)
{
    // The checks use the descriptor already opened, so they describe the file that is then read.
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        return failure_errno(errno);
    if (S_ISDIR(info.st_mode))
        return failure_errno(EISDIR);
    if (!S_ISREG(info.st_mode))
        return failure_errno(EINVAL);
    if (static_cast<std::size_t>(info.st_size) > max_snapshot_bytes)
        return failure(ErrorKind::DocumentTooLarge, message::too_large);

    std::string text;
    char buffer[65536];
    // Reads 64 KiB at a time until end of file, retrying a read interrupted by a signal.
    for (;;) {
        auto const count = ::read(in.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure_errno(errno);
        }
        if (count == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
        // The file may have grown since it was measured.
        if (text.size() > max_snapshot_bytes)
            return failure(ErrorKind::DocumentTooLarge, message::too_large);
    }
}

// False for drafts such as "untitled:3", which have no file to check or grant.
bool names_file(std::string const& path) { return !path.starts_with(untitled_prefix); }

}

Result<std::vector<std::string>> validate_snapshot(std::string_view text)
{
    if (text.size() > max_snapshot_bytes)
        return failure(ErrorKind::DocumentTooLarge, message::too_large);

    json snapshot;
    try {
        snapshot = json::parse(text);
    } catch (json::exception const& error) {
        return invalid(describe(error));
    }
    if (!snapshot.is_object())
        return invalid("expected an object at the top level");

    // Members are checked in turn and the first problem is reported. The version's value is
    // compared only after every document entry has passed, so a malformed entry is reported even
    // in a snapshot of another version.
    auto const version = member(snapshot, "version", "");
    if (!version)
        return std::unexpected(version.error());
    if (!(*version)->is_number())
        return invalid("`version` must be a number");
    auto const documents = member(snapshot, "documents", "");
    if (!documents)
        return std::unexpected(documents.error());
    if (!(*documents)->is_array())
        return invalid("`documents` must be an array");

    std::vector<std::string> paths;
    // Messages name an entry by its index, so a bad third entry reports documents[2].
    for (std::size_t i = 0; i < (*documents)->size(); ++i) {
        auto const& entry = (**documents)[i];
        auto const where = "documents[" + std::to_string(i) + "]";
        if (!entry.is_object())
            return invalid(where + " must be an object");
        auto const document = member(entry, "document", where);
        if (!document)
            return std::unexpected(document.error());
        if (!(*document)->is_object())
            return invalid(where + ".document must be an object");
        auto const path = member(**document, "path", where + ".document");
        if (!path)
            return std::unexpected(path.error());
        if (!(*path)->is_string())
            return invalid(where + ".document.path must be a string");
        paths.push_back((*path)->get<std::string>());
    }

    // Compared as a number, so 1.0 is version 1 as well.
    if (**version != snapshot_version)
        return failure(ErrorKind::Other, message::unsupported_version);
    return paths;
}

fs::path default_folder()
{
    return temporary_directory() / "Tessel";
}

fs::path snapshot_path(fs::path const& folder)
{
    return folder / file_name;
}

Result<void> save(PathBroker& broker, std::string_view snapshot, fs::path const& folder)
{
    auto const paths = validate_snapshot(snapshot);
    if (!paths)
        return std::unexpected(paths.error());
    for (auto const& path : *paths) {
        if (!names_file(path))
            continue;
        // A named file must exist and normalize, or the whole save fails; it must also already be
        // granted by the broker.
        auto const canonical = normalize_existing_file(path);
        if (!canonical)
            return std::unexpected(canonical.error());
        if (!broker.is_granted_normalized(*canonical))
            return failure(ErrorKind::BrokerDenied, message::not_authorized);
    }

    // The folder is opened or created only after every path has passed, so a refused snapshot
    // creates no folder.
    auto opened = open_folder(folder, true);
    if (!opened)
        return std::unexpected(opened.error());
    // The write gets the temporary and target names within the opened folder and mode 0600; on
    // failure only its error number is kept.
    files::AtomicWrite const write {
        .folder = (*opened)->get(),
        .temporary = new_name,
        .target = std::string(file_name),
        .mode = 0600,
    };
    if (auto written = files::write_atomically(write, snapshot); !written)
        return failure_errno(written.error().number);
    return {};
}

Result<std::optional<std::string>> load(PathBroker& broker, fs::path const& folder)
{
    auto opened = open_folder(folder, false);
    if (!opened)
        return std::unexpected(opened.error());
    if (!*opened)
        return std::optional<std::string> {};

    // O_NOFOLLOW makes the open fail when the snapshot name is a symbolic link; a missing file
    // means no snapshot.
    Fd in(::openat((*opened)->get(), std::string(file_name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid()) {
        if (errno == ENOENT)
            return std::optional<std::string> {};
        return failure_errno(errno);
    }
    auto text = read_all(in);
    if (!text)
        return std::unexpected(text.error());
    // The bytes must be valid UTF-8 before they are parsed or returned.
    if (!utf8::is_valid(*text))
        return failure(ErrorKind::Io, message::invalid_utf8);

    auto const paths = validate_snapshot(*text);
    if (!paths)
        return std::unexpected(paths.error());
    // The process that granted these files has ended; a file that has vanished since is skipped.
    for (auto const& path : *paths) {
        if (names_file(path))
            (void)broker.grant_existing_file_path(path);
    }
    // Returns the bytes as read, not a reserialization of the parsed JSON.
    return std::optional<std::string>(std::move(*text));
}

Result<void> clear(fs::path const& folder)
{
    auto opened = open_folder(folder, false);
    if (!opened)
        return std::unexpected(opened.error());
    if (!*opened)
        return {};
    // The first failure other than a missing file stops the loop and leaves the later names in
    // place.
    for (auto const& name : { std::string(file_name), new_name, old_name }) {
        if (::unlinkat((*opened)->get(), name.c_str(), 0) != 0 && errno != ENOENT)
            return failure_errno(errno);
    }
    return {};
}

Result<void> save_setup_recovery(AppState& state, std::string_view snapshot)
{
    // The commands bind the default folder and the state's broker; clear uses neither state
    // member.
    return save(state.broker, snapshot, default_folder());
}

Result<std::optional<std::string>> load_setup_recovery(AppState& state)
{
    return load(state.broker, default_folder());
}

Result<void> clear_setup_recovery(AppState&)
{
    return clear(default_folder());
}

bool is_setup_restore_active(AppState const& state)
{
    // Only reads the flag held in the state.
    return state.setup_restore_active;
}

}
