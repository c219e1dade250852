// Where Tessel keeps its database, diagnostic log and webview data, and the system's folder for
// temporary files.
#pragma once

#include <filesystem>

namespace tessel {

// $XDG_DATA_HOME/Tessel when XDG_DATA_HOME is an absolute path, else ~/.local/share/Tessel,
// else "./Tessel" when no home directory can be determined.
std::filesystem::path data_directory();

// $TMPDIR when it is set, else /tmp.
std::filesystem::path temporary_directory();

}
