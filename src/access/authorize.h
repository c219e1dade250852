// The authorisation steps of every command that touches a file the front end names. A path is
// read only if it names an existing regular file whose canonical path the broker has granted, and
// written only if its canonical target was granted (by a save dialog).
#pragma once

#include <filesystem>
#include <string>

#include "access/path_broker.h"
#include "base/error.h"

namespace tessel {

// The canonical path of `path` as the file system spells it, if it is an existing, granted
// regular file. Commands open files through this form: the text form is lossy for names that
// are not valid UTF-8.
Result<std::filesystem::path> authorized_read_path(PathBroker const& broker, std::filesystem::path const& path);

// The same check, answering the canonical path as the front end sees it (path_text).
Result<std::string> authorize_existing_for_read(PathBroker const& broker, std::filesystem::path const& path);

// The canonical target of a write to `path` as the file system spells it, with the refusals of
// PathBroker::require_write_target. Refusals carry the broker's kinds.
Result<std::filesystem::path> authorized_write_path(PathBroker const& broker, std::filesystem::path const& path);

}
