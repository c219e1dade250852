// Replacing a file's content in one step, the way every save of the backend does it (documents,
// the setup-recovery snapshot, the program itself on update). The new bytes go to a temporary
// file beside the target, are flushed to stable storage and renamed over the target; then the
// folder is flushed so that the rename survives a crash. Whoever reads the target sees the
// complete old or the complete new content, never a mixture.
//
// While the temporary file fills, only its owner can read it: it is created 0600, exclusively and
// without following a link in its name, so that in a shared sticky folder another user can
// neither read the new content early nor have planted a file or link to receive it. It gets its
// final permission bits once complete.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace tessel::files {

struct AtomicWrite {
    // The open folder holding both files (a descriptor opened with O_DIRECTORY); both names are
    // relative to it.
    int folder = -1;
    // The writer's own name for the temporary file. A leftover under it is removed first; one
    // that cannot be removed makes the write fail.
    std::string temporary;
    std::string target;
    // The permission bits the target gets.
    mode_t mode = 0600;
};

// The step that failed, and the system's error number.
struct WriteFailure {
    enum class Step { Create, Write, Mode, Flush, Close, Rename } step;
    int number;
};

// Writes all of `bytes` to `fd`, going on after interruptions: 0, or the system's error number.
int write_all(int fd, std::string_view bytes);

// Writes `bytes` to the target atomically. On failure the target is untouched and the temporary
// file is gone.
std::expected<void, WriteFailure> write_atomically(AtomicWrite const& write, std::string_view bytes);

}
