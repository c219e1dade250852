// Whether this process was launched to restore the tabs saved before a setup (repair) run.
#pragma once

namespace tessel {

// True if any argument, the program name included, is exactly "--restore-setup".
bool setup_restore_requested(int argc, char** argv);

}
