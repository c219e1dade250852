// The installed font families, as fontconfig knows them.
#pragma once

#include <string>
#include <vector>

namespace tessel::shell {

// The primary family name of every installed font, in fontconfig's order; empty when fontconfig
// cannot be used.
std::vector<std::string> fontconfig_families();

}
