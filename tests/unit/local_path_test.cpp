/*
 * Checks that local_path_of turns a URI into a local file path through GIO. A file URI is decoded.
 * A URI whose scheme is registered with the default VFS becomes the path that scheme maps it to. A
 * scheme nobody registered is refused with a message naming the URI.
 */
#include "shell/linux/local_path.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace tessel::shell {
namespace {

// A network location the way GVFS presents one: a URI scheme of its own whose files have a
// local path under a mount point.
GFile* mounted_file(GVfs*, char const* identifier, gpointer)
{
    std::string_view const uri = identifier;
    std::string_view const prefix = "tessel-test-net://server/";
    if (!uri.starts_with(prefix))
        return nullptr;
    return g_file_new_for_path(("/run/user/mounts/server/" + std::string(uri.substr(prefix.size()))).c_str());
}

TEST(LocalPath, NetworkLocationsOpenThroughTheirMountedPath)
{
    // Static, so the scheme is registered once per process even when the test runs again.
    static bool const registered = g_vfs_register_uri_scheme(
        g_vfs_get_default(), "tessel-test-net", mounted_file, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(registered);
    struct Case {
        char const* uri;
        char const* path; // nullptr: refused
    };
    Case const cases[] = {
        { "file:///home/someone/notes%20one.md", "/home/someone/notes one.md" },
        { "tessel-test-net://server/share/report.md", "/run/user/mounts/server/share/report.md" },
        { "tessel-unmounted://server/report.md", nullptr },
    };
    for (auto const& c : cases) {
        auto const path = local_path_of(c.uri);
        if (c.path) {
            ASSERT_TRUE(path) << c.uri << ": " << path.error();
            EXPECT_EQ(path->native(), c.path);
        } else {
            ASSERT_FALSE(path) << c.uri;
            EXPECT_EQ(path.error(), std::string("not a local file: ") + c.uri);
        }
    }
}

}
}
