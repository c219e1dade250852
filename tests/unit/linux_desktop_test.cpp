// The Linux desktop services against stand-ins: a script in place of the opener, and a file
// manager on a private session bus.
#include "shell/linux/desktop.h"

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

using namespace tessel;
using namespace tessel::shell;

namespace {

// Reads the whole file; one that cannot be opened gives an empty string, since nothing is copied.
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
    // Saves the current value first, then sets the variable or, for nullopt, unsets it; the
    // destructor restores exactly that saved state.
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
    // The caller's pointer, not a copy, so the name must outlive the override; the tests pass
    // literals.
    char const* name_;
    std::optional<std::string> old_;
};

// A stand-in for the desktop opener: a script that records its argument count, its arguments
// (one a line) and what its standard input is, then behaves as the test says.
class Opener : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-desktop-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = std::filesystem::canonical(pattern);
        record_ = root_ / "argv";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    LinuxDesktop desktop(std::string const& ending)
    {
        auto const script = root_ / "opener";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$#\" \"$@\" > '" << record_.string() << "'\n"
                              << "readlink /proc/$$/fd/0 > '" << (root_ / "stdin").string() << "'\n"
                              << ending << "\n";
        ::chmod(script.c_str(), 0755);
        return LinuxDesktop({ .opener = script.string() });
    }

    // The arguments the opener received; nullopt when it did not run.
    std::optional<std::vector<std::string>> opened() const
    {
        // The record is written first thing, so no file means the script never started.
        if (!std::filesystem::exists(record_))
            return std::nullopt;
        std::istringstream in(read_text(record_));
        std::string line;
        std::getline(in, line);
        // The first line is the count, so the next that many lines are read as the arguments.
        std::size_t const count = std::stoul(line);
        std::vector<std::string> args;
        while (args.size() < count && std::getline(in, line))
            args.push_back(line);
        return args;
    }

    // get() blocks until the callback sets the promise. This works whether open() calls back at
    // once or later on another thread, and the local promise outlives the callback.
    static tessel::Result<void> open(Desktop& desktop, std::string const& target)
    {
        std::promise<tessel::Result<void>> outcome;
        desktop.open(target, [&](tessel::Result<void> result) { outcome.set_value(std::move(result)); });
        return outcome.get_future().get();
    }

    std::filesystem::path root_;
    std::filesystem::path record_;
};

}

TEST_F(Opener, GetsTheTargetAsItsOnlyArgumentWithStdinClosed)
{
    auto opener = desktop("exit 0");
    // Characters a shell would act on reach the opener untouched.
    std::string const link = "https://example.com/?a=1&b=$(touch pwned);`id`|x 'q\"";
    ASSERT_TRUE(open(opener, link).has_value());
    // One recorded argument equal to the link byte for byte: quotes, backquotes, $() and the pipe
    // were passed through uninterpreted.
    EXPECT_EQ(opened(), (std::vector<std::string> { link }));
    EXPECT_EQ(read_text(root_ / "stdin"), "/dev/null\n");
    // Had a shell run the $(touch pwned) here, this file would exist.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

TEST_F(Opener, FailureCarriesItsStatusAndErrorOutput)
{
    // The ending writes one line to standard error and exits 3; the message must carry both.
    auto opener = desktop("echo 'no application handles this link' >&2\nexit 3");
    auto const result = open(opener, "https://example.com");
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message.find("no application handles this link"), std::string::npos) << result.error().message;
    EXPECT_NE(result.error().message.find("status 3"), std::string::npos) << result.error().message;
}

TEST_F(Opener, ThatCannotStartIsAnError)
{
    LinuxDesktop opener({ .opener = (root_ / "missing-opener").string() });
    auto const result = open(opener, "https://example.com");
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message.find("missing-opener"), std::string::npos) << result.error().message;
}

TEST_F(Opener, OpenReturnsWhileTheOpenerRunsAndReportsWhenItEnds)
{
    // The opener waits for a line on a FIFO that only the test writes, after open() returned.
    auto const gate = root_ / "gate";
    // Opening a FIFO for reading blocks until a writer opens it, so the script stays parked until
    // the test writes.
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    auto opener = desktop("read line < '" + gate.string() + "'\nexit 0");
    std::promise<tessel::Result<void>> outcome;
    auto future = outcome.get_future();
    // If open() waited for the opener to end, this call would never return, since the gate opens
    // only later.
    opener.open("https://example.com", [&](tessel::Result<void> result) { outcome.set_value(std::move(result)); });
    // Back here with the opener still waiting at the gate: its outcome cannot be known yet.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // Opening for writing meets the waiting reader; the line ends its read, the script exits 0 and
    // the callback fires.
    std::ofstream(gate) << "go\n";
    EXPECT_TRUE(future.get().has_value());
}

namespace {

// A file manager on a private session bus that records the items it was asked to show, and
// answers at once or, if told so, never.
class FakeFileManager {
public:
    // Starts a private bus, runs serve() on its own thread and waits for m_ready, so on return the
    // name request is settled and owned() is readable. g_test_dbus_up also points
    // DBUS_SESSION_BUS_ADDRESS at this bus, which is how a LinuxDesktop built afterwards reaches
    // it.
    explicit FakeFileManager(bool answers = true)
        : m_answers(answers)
    {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        m_thread = std::thread([this] { serve(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready; });
    }
    // Quitting the loop lets serve() answer parked calls and close its connection; join waits for
    // that before the bus is taken down.
    ~FakeFileManager()
    {
        g_main_loop_quit(m_loop);
        m_thread.join();
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }
    // Unlocked read: m_owned is written before m_ready is set under the mutex that the constructor
    // waited on.
    bool owned() const { return m_owned; }
    std::vector<std::string> shown()
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    // Pushing its own context as thread default makes the connection dispatch calls to this
    // thread's loop. It connects to the private bus, registers ShowItems at the file manager's
    // object path, asks for the well-known name and notes whether it became primary owner. It then
    // signals readiness and runs until the destructor quits the loop.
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
                // (as&s) yields an iterator that must be freed and a borrowed startup string,
                // which is left unused.
                g_variant_get(parameters, "(as&s)", &uris, &startup);
                std::lock_guard lock(self->m_mutex);
                gchar* uri = nullptr;
                while (g_variant_iter_next(uris, "s", &uri)) {
                    self->m_shown.emplace_back(uri);
                    g_free(uri);
                }
                g_variant_iter_free(uris);
                // A manager that answers replies with an empty result at once; otherwise the call
                // is parked and its caller waits until the loop ends.
                if (self->m_answers)
                    g_dbus_method_invocation_return_value(invocation, nullptr);
                else
                    self->m_unanswered.push_back(invocation);
            },
            nullptr, nullptr, {}
        };
        // If either setup step failed, nothing is registered and m_owned stays false, which the
        // tests assert.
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
        // Parked calls are answered once the loop stops; replying also releases each invocation.
        for (auto* invocation : m_unanswered)
            g_dbus_method_invocation_return_value(invocation, nullptr);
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

    bool const m_answers;
    GTestDBus* m_bus = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_owned = false;
    std::vector<std::string> m_shown;
    std::vector<GDBusMethodInvocation*> m_unanswered;
};

// Blocks until reveal() reports whether a file manager took the request.
bool reveal(Desktop& desktop, std::filesystem::path const& file)
{
    std::promise<bool> shown;
    desktop.reveal(file, [&](bool answer) { shown.set_value(answer); });
    return shown.get_future().get();
}

}

TEST(FileManager, IsAskedOnTheSessionBusToShowTheFile)
{
    // The space and # must be escaped in the URI; the expected value comes from g_filename_to_uri,
    // so the desktop must send that same form.
    auto const doc = std::filesystem::path("/tmp/my docs/report #1.md");
    FakeFileManager manager;
    ASSERT_TRUE(manager.owned());
    LinuxDesktop desktop;
    EXPECT_TRUE(reveal(desktop, doc));
    gchar* uri = g_filename_to_uri(doc.c_str(), nullptr, nullptr);
    EXPECT_EQ(manager.shown(), std::vector<std::string> { uri });
    g_free(uri);
}

TEST(FileManager, OneThatIsSlowToConfirmStillHasTheFile)
{
    // Counting it as absent would open the folder as a second window once it does show up.
    FakeFileManager manager(false);
    ASSERT_TRUE(manager.owned());
    // The fake never answers, so the 100 ms timeout runs out; reveal must still report true, with
    // the request recorded.
    LinuxDesktop desktop({ .file_manager_timeout = std::chrono::milliseconds(100) });
    EXPECT_TRUE(reveal(desktop, "/tmp/report.md"));
    EXPECT_EQ(manager.shown().size(), 1u);
}

TEST(FileManager, NoneWithoutASessionBus)
{
    char pattern[] = "/tmp/tessel-nobus-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // With no bus address, an empty runtime directory and no display, there is nowhere to find a
    // session bus.
    EnvOverride bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EnvOverride runtime("XDG_RUNTIME_DIR", std::string(pattern));
    EnvOverride display("DISPLAY", std::nullopt);
    LinuxDesktop desktop;
    EXPECT_FALSE(reveal(desktop, "/tmp/report.md"));
    std::filesystem::remove_all(pattern);
}

TEST(FileManager, NoneWhenNobodyOwnsTheName)
{
    // The private bus becomes the session bus, but nothing requests the file manager's name, so
    // reveal must answer false.
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);
    LinuxDesktop desktop;
    EXPECT_FALSE(reveal(desktop, "/tmp/report.md"));
    g_test_dbus_down(bus);
    g_object_unref(bus);
}
