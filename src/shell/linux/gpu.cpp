/*
 * Scans /dev/dri for an entry named renderD*; an error opening or advancing the directory ends the
 * scan with false.
 */
#include "shell/linux/gpu.h"

#include <filesystem>
#include <system_error>

namespace tessel::shell {

bool has_render_node()
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename().string().starts_with("renderD"))
            return true;
    }
    return false;
}

}
