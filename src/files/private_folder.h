// Folders of the current user inside the shared temporary folder. /tmp is world-writable, so a
// folder there counts only if it is a real directory owned by us (not a link another user
// planted, not their folder), and it is kept at mode 0700; all later file work goes through
// the open descriptor, relative to it.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "files/fd.h"

namespace tessel {

// Opens `folder`, creating it (and its missing parents) when `create` is set. `what` names the
// folder in refusals ("setup recovery folder"). Answers none when it is missing and not
// created. A folder that fails the checks is kind `other`; a system failure `io`.
Result<std::optional<Fd>> open_private_folder(std::filesystem::path const& folder, bool create, std::string const& what);

}
