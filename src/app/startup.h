// The backend's entry point: everything between the start of the process and the event loop.
#pragma once

namespace tessel {

// Answers the process exit status: 0 after a normal run or a safe early exit, 101 when the
// generated application context could not be built, 2 when there is no display.
int run(int argc, char** argv);

}
