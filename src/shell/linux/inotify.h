// File watching on Linux: one inotify instance per watch set, over the folders of the watched
// files, and an eventfd that wakes its waiting thread to stop.
#pragma once

#include "shell/shell.h"

namespace tessel::shell {

class InotifyWatching final : public FileWatching {
public:
    Result<std::unique_ptr<FolderEvents>> watch(std::vector<std::filesystem::path> const& folders) override;
};

}
