/*
 * Resolves a path the front end names and admits it only if the broker has granted its canonical
 * form; resolution failures pass through unchanged, and only a resolved but ungranted path becomes
 * a BrokerDenied refusal.
 */
#include "access/authorize.h"

namespace tessel {

Result<std::filesystem::path> authorized_read_path(PathBroker const& broker, std::filesystem::path const& path)
{
    auto resolved = normalize_existing_file(path);
    if (!resolved)
        return resolved;
    if (!broker.is_granted_normalized(*resolved))
        return fail(ErrorKind::BrokerDenied, std::string(refusal::not_authorized_for_read));
    return resolved;
}

Result<std::string> authorize_existing_for_read(PathBroker const& broker, std::filesystem::path const& path)
{
    auto const resolved = authorized_read_path(broker, path);
    if (!resolved)
        return std::unexpected(resolved.error());
    // path_text swaps invalid UTF-8 for U+FFFD, so this text may not reopen the file.
    return path_text(*resolved);
}

Result<std::filesystem::path> authorized_write_path(PathBroker const& broker, std::filesystem::path const& path)
{
    auto target = resolve_write_target(path);
    if (!target)
        return target;
    // A target that does not exist yet is checked as its canonical folder joined with its name.
    if (!broker.is_granted_normalized(*target))
        return fail(ErrorKind::BrokerDenied, std::string(refusal::not_authorized_for_write));
    return target;
}

}
