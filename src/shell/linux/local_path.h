// Where a file the desktop names by URI lives in the local file system. A "file:" URI is a path
// already; a network location mounted by GVFS (sftp:, smb:, dav:, ...) has a local path under
// GVFS's FUSE mount, through which every program can read and write it.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace tessel::shell {

// Fails with "not a local file: " and the URI when the location has no local path (GVFS not
// running, or a location it cannot mount).
std::expected<std::filesystem::path, std::string> local_path_of(std::string const& uri);

}
