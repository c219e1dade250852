#include "commands/system.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

using namespace tessel;
using namespace tessel::commands;

namespace {

std::string read_text(std::filesystem::path const& path)
{
    std::ifstream in(path);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Restores an environment variable when the test ends.
class EnvOverride {
public:
    EnvOverride(char const* name, std::optional<std::string> value)
        : name_(name)
    {
        if (char const* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    char const* name_;
    std::optional<std::string> old_;
};

// A stand-in for the desktop opener: a script that records its argument count, its arguments
// (one a line) and what its standard input is, then behaves as the test says.
class SystemCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-system-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = std::filesystem::canonical(pattern);
        record_ = root_ / "argv";
        install_opener("exit 0");
    }
    void TearDown() override
    {
        set_opener_program("");
        std::filesystem::remove_all(root_);
    }

    void install_opener(std::string const& ending)
    {
        auto const script = root_ / "opener";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$#\" \"$@\" > '" << record_.string() << "'\n"
                              << "readlink /proc/$$/fd/0 > '" << (root_ / "stdin").string() << "'\n"
                              << ending << "\n";
        ::chmod(script.c_str(), 0755);
        set_opener_program(script.string());
    }

    // The arguments the opener received; nullopt when it did not run.
    std::optional<std::vector<std::string>> opened() const
    {
        if (!std::filesystem::exists(record_))
            return std::nullopt;
        std::istringstream in(read_text(record_));
        std::string line;
        std::getline(in, line);
        std::size_t const count = std::stoul(line);
        std::vector<std::string> args;
        while (args.size() < count && std::getline(in, line))
            args.push_back(line);
        return args;
    }

    std::filesystem::path file(std::string const& name)
    {
        auto const path = root_ / name;
        std::ofstream(path) << "x";
        return path;
    }

    std::filesystem::path root_;
    std::filesystem::path record_;
    PathBroker broker_;
};

struct LinkCase {
    std::string url;
    std::optional<std::string> opened;
};

class ExternalLinks : public SystemCommands, public ::testing::WithParamInterface<LinkCase> { };

}

TEST_P(ExternalLinks, OpensOnlyWebAndMailLinksTrimmedWithTheirCase)
{
    auto const& c = GetParam();
    auto const result = open_external(c.url);
    if (c.opened) {
        ASSERT_TRUE(result.has_value()) << result.error().message;
        EXPECT_EQ(opened(), (std::vector<std::string> { *c.opened }));
    } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, ErrorKind::Other);
        EXPECT_EQ(result.error().message, "blocked: only http(s)/mailto links open externally");
        EXPECT_EQ(opened(), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ExternalLinks,
    ::testing::Values(
        LinkCase { "  HTTPS://Example.COM/Path?q=A  ", "HTTPS://Example.COM/Path?q=A" },
        LinkCase { "\thttp://example.com\n", "http://example.com" },
        LinkCase { "http://", "http://" },
        LinkCase { "mailto:someone@example.com", "mailto:someone@example.com" },
        LinkCase { "MailTo:Someone@Example.com", "MailTo:Someone@Example.com" },
        LinkCase { "https://example.com/a b", "https://example.com/a b" },
        // White space is Unicode's: no-break, ideographic and line-separator spaces are trimmed too.
        LinkCase { "\u00A0https://example.com/\u3000", "https://example.com/" },
        LinkCase { "\u2003\u0085mailto:a@example.com\u2028\u202F", "mailto:a@example.com" },
        LinkCase { "\u00A0ftp://example.com", std::nullopt },
        LinkCase { "https:/", std::nullopt },
        LinkCase { "http:", std::nullopt },
        LinkCase { "ftp://example.com/file", std::nullopt },
        LinkCase { "file:///etc/passwd", std::nullopt },
        LinkCase { "javascript:alert(1)", std::nullopt },
        LinkCase { "docs/readme.md", std::nullopt },
        LinkCase { "//example.com", std::nullopt },
        LinkCase { "x http://example.com", std::nullopt },
        LinkCase { "   ", std::nullopt },
        LinkCase { "", std::nullopt }));

TEST_F(SystemCommands, OpenerGetsTheTargetAsItsOnlyArgumentWithStdinClosed)
{
    // Characters a shell would act on reach the opener untouched.
    std::string const link = "https://example.com/?a=1&b=$(touch pwned);`id`|x 'q\"";
    ASSERT_TRUE(open_external(link).has_value());
    EXPECT_EQ(opened(), (std::vector<std::string> { link }));
    EXPECT_EQ(read_text(root_ / "stdin"), "/dev/null\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

TEST_F(SystemCommands, OpenerFailureCarriesItsErrorOutput)
{
    install_opener("echo 'no application handles this link' >&2\nexit 3");
    auto const result = open_external("https://example.com");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::Other);
    EXPECT_NE(result.error().message.find("no application handles this link"), std::string::npos) << result.error().message;
    EXPECT_NE(result.error().message.find("status 3"), std::string::npos) << result.error().message;
}

TEST_F(SystemCommands, OpenerThatCannotStartIsAnError)
{
    set_opener_program((root_ / "missing-opener").string());
    auto const result = open_external("https://example.com");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::Other);
    EXPECT_NE(result.error().message.find("missing-opener"), std::string::npos) << result.error().message;
}

TEST_F(SystemCommands, EditImageOpensTheCanonicalGrantedFile)
{
    auto const image = file("picture.png");
    std::filesystem::create_symlink(image, root_ / "alias.png");
    ASSERT_TRUE(broker_.grant_existing_file_path(image).has_value());
    auto const result = edit_image_external(broker_, (root_ / "alias.png").string());
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(opened(), (std::vector<std::string> { image.string() }));
}

TEST_F(SystemCommands, EditImageRefusalsAreClassifiedAndOpenNothing)
{
    auto const ungranted = file("other.png");
    auto const denied = edit_image_external(broker_, ungranted.string());
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error().kind, ErrorKind::BrokerDenied);

    auto const missing = edit_image_external(broker_, (root_ / "gone.png").string());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, ErrorKind::FileNotFound);

    auto const reveal = reveal_in_file_explorer(broker_, ungranted.string());
    ASSERT_FALSE(reveal.has_value());
    EXPECT_EQ(reveal.error().kind, ErrorKind::BrokerDenied);
    EXPECT_EQ(opened(), std::nullopt);
}

TEST_F(SystemCommands, RevealWithoutSessionBusOpensTheParentFolder)
{
    std::filesystem::create_directory(root_ / "docs");
    auto const doc = file("docs/report.md");
    ASSERT_TRUE(broker_.grant_existing_file_path(doc).has_value());
    EnvOverride bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EnvOverride runtime("XDG_RUNTIME_DIR", root_.string());
    EnvOverride display("DISPLAY", std::nullopt);

    auto const result = reveal_in_file_explorer(broker_, doc.string());
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(opened(), (std::vector<std::string> { (root_ / "docs").string() }));
}

TEST_F(SystemCommands, RevealFallbackReportsOpenerFailure)
{
    auto const doc = file("report.md");
    ASSERT_TRUE(broker_.grant_existing_file_path(doc).has_value());
    install_opener("echo 'no file manager' >&2\nexit 1");
    EnvOverride bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EnvOverride runtime("XDG_RUNTIME_DIR", root_.string());
    EnvOverride display("DISPLAY", std::nullopt);

    auto const result = reveal_in_file_explorer(broker_, doc.string());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::Other);
    EXPECT_NE(result.error().message.find("no file manager"), std::string::npos) << result.error().message;
}

namespace {

// A file manager on a private session bus that records the items it was asked to show.
class FakeFileManager {
public:
    FakeFileManager()
    {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        m_thread = std::thread([this] { serve(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready; });
    }
    ~FakeFileManager()
    {
        g_main_loop_quit(m_loop);
        m_thread.join();
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }
    bool owned() const { return m_owned; }
    std::vector<std::string> shown()
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    void serve()
    {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(m_bus),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/>"
            "</method></interface></node>", nullptr);
        static GDBusInterfaceVTable const table {
            [](GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const*, GVariant* parameters,
                GDBusMethodInvocation* invocation, gpointer data) {
                auto* self = static_cast<FakeFileManager*>(data);
                GVariantIter* uris = nullptr;
                gchar const* startup = nullptr;
                g_variant_get(parameters, "(as&s)", &uris, &startup);
                std::lock_guard lock(self->m_mutex);
                gchar* uri = nullptr;
                while (g_variant_iter_next(uris, "s", &uri)) {
                    self->m_shown.emplace_back(uri);
                    g_free(uri);
                }
                g_variant_iter_free(uris);
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr, nullptr, {}
        };
        if (connection && node) {
            g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", node->interfaces[0], &table, this, nullptr, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (reply) {
                guint32 answer = 0;
                g_variant_get(reply, "(u)", &answer);
                m_owned = answer == 1; // primary owner
                g_variant_unref(reply);
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_ready = true;
        }
        m_changed.notify_all();
        g_main_loop_run(m_loop);
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (node)
            g_dbus_node_info_unref(node);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    GTestDBus* m_bus = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_owned = false;
    std::vector<std::string> m_shown;
};

}

TEST_F(SystemCommands, RevealAsksTheFileManagerOnTheSessionBusToShowTheFile)
{
    std::filesystem::create_directory(root_ / "my docs");
    auto const doc = file("my docs/report #1.md");
    ASSERT_TRUE(broker_.grant_existing_file_path(doc).has_value());
    FakeFileManager manager;
    ASSERT_TRUE(manager.owned());

    auto const result = reveal_in_file_explorer(broker_, doc.string());
    ASSERT_TRUE(result.has_value()) << result.error().message;
    gchar* uri = g_filename_to_uri(doc.c_str(), nullptr, nullptr);
    EXPECT_EQ(manager.shown(), std::vector<std::string> { uri });
    g_free(uri);
    // The file manager answered: the folder is not opened as well.
    EXPECT_EQ(opened(), std::nullopt);
}
