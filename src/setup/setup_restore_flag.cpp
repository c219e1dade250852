/*
 * Scans each argument, the program name included, for the exact flag, skipping null entries.
 */
#include "setup/setup_restore_flag.h"

#include <string_view>

namespace tessel {

bool setup_restore_requested(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (argv[i] && std::string_view(argv[i]) == "--restore-setup")
            return true;
    }
    return false;
}

}
