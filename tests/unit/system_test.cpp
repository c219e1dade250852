#include "commands/system.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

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
