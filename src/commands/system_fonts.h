// The font families installed on the system, as the font pickers of the front end list them:
// one entry per family whatever its letter case, ordered by the lower-case name. The list is
// computed once per process.
#pragma once

#include <string>
#include <vector>

#include "shell/shell.h"

namespace tessel::commands {

// Trims each name and drops empty ones, keeps the first spelling of names that are equal in
// Unicode lower case, and orders the rest by the bytes of their lower-case form.
std::vector<std::string> family_list(std::vector<std::string> const& names);

// Command list_system_fonts ("main"; no arguments). The first caller enumerates the fonts through
// the desktop and concurrent callers wait for it; a failed enumeration stays an empty list for
// the run.
std::vector<std::string> list_system_fonts(shell::Desktop& desktop);

// Fills the cache on a detached thread, so that the first list_system_fonts does not wait.
// `desktop` must live as long as the process.
void warm_font_cache(shell::Desktop& desktop);

}
