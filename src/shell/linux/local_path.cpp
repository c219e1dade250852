#include "shell/linux/local_path.h"

#include <gio/gio.h>

namespace tessel::shell {

std::expected<std::filesystem::path, std::string> local_path_of(std::string const& uri)
{
    // GIO resolves the URI through whichever VFS is installed; GVFS answers its FUSE path.
    GFile* file = g_file_new_for_uri(uri.c_str());
    char* path = file ? g_file_get_path(file) : nullptr;
    if (file)
        g_object_unref(file);
    if (!path)
        return std::unexpected("not a local file: " + uri);
    std::filesystem::path local(path);
    g_free(path);
    return local;
}

}
