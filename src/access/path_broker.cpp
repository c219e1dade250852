#include "access/path_broker.h"

#include "base/token.h"
#include "documents/encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace tessel {

namespace {

std::unexpected<TesselError> refuse(ErrorKind kind, std::string_view text)
{
    return fail(kind, std::string(text));
}

// Looking up or resolving a path failed: a missing file, or something the user cannot fix here.
std::unexpected<TesselError> refuse_errno(int number)
{
    return std::unexpected(path_error(number));
}

// The pieces of a path as the broker compares them: repeated separators collapse, a trailing
// separator does not count, and "." is dropped except as the first piece of a relative path.
// ".." stays, because only the file system can resolve it.
struct Pieces {
    bool absolute = false;
    std::vector<std::string_view> names;
};

Pieces pieces_of(std::string_view text)
{
    Pieces pieces;
    pieces.absolute = text.starts_with('/');
    bool first = true;
    while (!text.empty()) {
        auto const slash = text.find('/');
        std::string_view const piece = text.substr(0, slash);
        text = slash == std::string_view::npos ? std::string_view {} : text.substr(slash + 1);
        if (!piece.empty() && (piece != "." || (first && !pieces.absolute)))
            pieces.names.push_back(piece);
        first = false;
    }
    return pieces;
}

std::string joined(Pieces const& pieces, std::size_t count)
{
    std::string text = pieces.absolute ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += '/';
        text += pieces.names[i];
    }
    return text;
}

// Equal for every spelling of the same components.
std::string path_key(std::filesystem::path const& path)
{
    auto const pieces = pieces_of(path.native());
    return joined(pieces, pieces.names.size());
}

Result<std::filesystem::path> resolve(std::filesystem::path const& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return refuse_errno(errno);
    return std::filesystem::path(resolved.get());
}

template <typename Map>
Result<std::string> draw_unused_token(Map const& map, std::string_view prefix)
{
    for (;;) {
        auto token = draw_token(prefix);
        if (!token || !map.contains(*token))
            return token;
    }
}

}

Result<std::filesystem::path> normalize_existing_file(std::filesystem::path const& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return refuse_errno(errno);
    if (!S_ISREG(info.st_mode))
        return refuse(ErrorKind::FileNotFound, refusal::not_a_file);
    return resolve(path);
}

void clear_quarantine(std::filesystem::path const& path)
{
    // Files downloaded on macOS carry a quarantine mark that makes the system ask before they
    // are opened; once the user chose the file here, the question is answered. On Linux the mark
    // only survives as a user attribute copied from a Mac, and removing it is equally harmless.
    // A file without the mark, or on a file system without attributes, is the common case.
#if defined(__APPLE__)
    (void)::removexattr(path.c_str(), "com.apple.quarantine", 0);
#else
    (void)::removexattr(path.c_str(), "user.com.apple.quarantine");
#endif
}

std::string path_text(std::filesystem::path const& path)
{
    // UTF-8 decoding with each maximal invalid subpart replaced by U+FFFD.
    if (auto decoded = encoding::decode_as(path.native(), "UTF-8"))
        return std::move(decoded->text);
    return path.native();
}

std::string PathBroker::grant_normalized(std::filesystem::path const& canonical)
{
    {
        std::lock_guard lock(granted_mutex_);
        granted_.try_emplace(path_key(canonical), canonical);
    }
    return path_text(canonical);
}

Result<std::string> PathBroker::grant_existing_file_path(std::filesystem::path const& path)
{
    auto const resolved = normalize_existing_file(path);
    if (!resolved)
        return std::unexpected(resolved.error());
    clear_quarantine(*resolved);
    return grant_normalized(*resolved);
}

bool PathBroker::is_granted_normalized(std::filesystem::path const& canonical) const
{
    auto const key = path_key(canonical);
    std::lock_guard lock(granted_mutex_);
    return granted_.contains(key);
}

Result<std::string> PathBroker::require_existing_file(std::filesystem::path const& path) const
{
    auto const resolved = normalize_existing_file(path);
    if (!resolved)
        return std::unexpected(resolved.error());
    if (!is_granted_normalized(*resolved))
        return refuse(ErrorKind::BrokerDenied, refusal::not_authorized_for_read);
    return path_text(*resolved);
}

Result<std::string> PathBroker::register_known_stored_path(std::filesystem::path const& path)
{
    auto const resolved = normalize_existing_file(path);
    if (!resolved)
        return std::unexpected(resolved.error());

    std::lock_guard lock(known_mutex_);
    auto token = draw_unused_token(known_, "known:");
    if (!token)
        return token;
    known_.emplace(*token, *resolved);
    known_order_.push_back(*token);
    while (known_order_.size() > known_token_limit) {
        known_.erase(known_order_.front());
        known_order_.pop_front();
    }
    return token;
}

Result<std::string> PathBroker::grant_known_token(std::string_view token)
{
    std::filesystem::path stored;
    {
        std::lock_guard lock(known_mutex_);
        auto const found = known_.find(std::string(token));
        if (found == known_.end())
            return refuse(ErrorKind::Other, refusal::unknown_known_token);
        stored = std::move(found->second);
        known_.erase(found);
    }
    return grant_normalized(stored);
}

Result<std::string> PathBroker::grant_stream_token(std::filesystem::path const& path)
{
    auto const resolved = normalize_existing_file(path);
    if (!resolved)
        return std::unexpected(resolved.error());
    auto const key = path_key(*resolved);

    // The granted-set lock is held while the token is issued, so a revoke of this file cannot
    // slip in between the check and the insertion and leave a token for an ungranted file.
    std::lock_guard granted_lock(granted_mutex_);
    if (!granted_.contains(key))
        return refuse(ErrorKind::BrokerDenied, refusal::not_authorized_for_read);
    std::lock_guard streams_lock(streams_mutex_);
    std::erase_if(streams_, [&](auto const& entry) { return path_key(entry.second) == key; });
    auto token = draw_unused_token(streams_, "stream-");
    if (token)
        streams_.emplace(*token, *resolved);
    return token;
}

std::optional<std::filesystem::path> PathBroker::lookup_stream_token(std::string_view token) const
{
    std::lock_guard lock(streams_mutex_);
    auto const found = streams_.find(std::string(token));
    if (found == streams_.end())
        return std::nullopt;
    return found->second;
}

void PathBroker::record_write_target(std::filesystem::path const& path)
{
    auto const key = path_key(path);
    std::lock_guard lock(writes_mutex_);
    std::erase_if(write_targets_, [&](auto const& entry) { return path_key(entry) == key; });
    write_targets_.push_back(path);
    while (write_targets_.size() > write_target_limit)
        write_targets_.erase(write_targets_.begin());
}

Result<std::filesystem::path> resolve_write_target(std::filesystem::path const& path)
{
    if (path.empty())
        return refuse(ErrorKind::Other, refusal::empty_path);

    std::filesystem::path target;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return refuse(ErrorKind::Other, refusal::is_a_directory);
        auto resolved = resolve(path);
        if (!resolved)
            return std::unexpected(resolved.error());
        target = std::move(*resolved);
    } else {
        // A new file: its folder must resolve; the file itself cannot be resolved yet.
        auto const pieces = pieces_of(path.native());
        std::string const parent = pieces.names.empty() ? std::string() : joined(pieces, pieces.names.size() - 1);
        auto folder = resolve(parent.empty() ? std::filesystem::path(".") : std::filesystem::path(parent));
        if (!folder)
            return std::unexpected(folder.error());
        if (pieces.names.empty() || pieces.names.back() == "." || pieces.names.back() == "..")
            return refuse(ErrorKind::Other, refusal::no_file_name);
        target = *folder / std::string(pieces.names.back());
    }
    return target;
}

Result<std::string> PathBroker::require_write_target(std::filesystem::path const& path) const
{
    auto target = resolve_write_target(path);
    if (!target)
        return std::unexpected(target.error());
    if (!is_granted_normalized(*target))
        return refuse(ErrorKind::BrokerDenied, refusal::not_authorized_for_write);
    return path_text(*target);
}

Result<std::string> PathBroker::regrant_saved_target(std::filesystem::path const& path)
{
    auto const resolved = normalize_existing_file(path);
    if (!resolved)
        return std::unexpected(resolved.error());
    auto const key = path_key(*resolved);
    bool written = false;
    {
        std::lock_guard lock(writes_mutex_);
        written = std::ranges::any_of(write_targets_, [&](auto const& entry) { return path_key(entry) == key; });
    }
    if (!written)
        return refuse(ErrorKind::BrokerDenied, refusal::not_just_written);
    return grant_normalized(*resolved);
}

void PathBroker::revoke_path(std::string_view path)
{
    std::vector<std::string> removed;
    {
        std::lock_guard lock(granted_mutex_);
        std::erase_if(granted_, [&](auto const& entry) {
            if (path_text(entry.second) != path)
                return false;
            removed.push_back(entry.first);
            return true;
        });
    }
    if (removed.empty())
        return;
    std::lock_guard lock(streams_mutex_);
    std::erase_if(streams_, [&](auto const& entry) {
        return std::ranges::find(removed, path_key(entry.second)) != removed.end();
    });
}

}
