/*
 * Tests the message that a second launch of the program sends, and how
 * commands::handle_second_launch acts on it. decode accepts only a JSON object with an arguments
 * array of strings and a string cwd, ignores extra keys, and returns nullopt for anything else.
 * encode must produce text that decode turns back into the same Launch. The handler test records
 * emitted events through a sink and counts calls of the raise callback.
 */
#include "app/second_launch.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "commands/dialogs.h"
#include "memory_state.h"
#include "temp_dir.h"

namespace tessel {
namespace {

using second_launch::Launch;

TEST(SecondLaunchMessage, OnlyALaunchIsRead)
{
    struct Case {
        std::string_view message;
        std::optional<Launch> launch;
    };
    // Key order and extra members do not matter. A numeric, null or missing cwd is refused, and so
    // is a non-string argument, a string in place of the array, a bare array, truncated JSON,
    // empty input or a lone 0xFF byte.
    Case const cases[] = {
        { R"({"arguments":["tessel","a.md"],"cwd":"/home/x"})", Launch { { "tessel", "a.md" }, "/home/x" } },
        { R"({"cwd":"","arguments":[],"extra":1})", Launch { {}, "" } },
        { R"({"arguments":["tessel","a.md"],"cwd":5})", std::nullopt },
        { R"({"arguments":["tessel","a.md"],"cwd":null})", std::nullopt },
        { R"({"arguments":["tessel","a.md"]})", std::nullopt },
        { R"({"arguments":["tessel",7],"cwd":"/"})", std::nullopt },
        { R"({"arguments":"tessel a.md","cwd":"/"})", std::nullopt },
        { R"({"cwd":"/"})", std::nullopt },
        { R"(["tessel","a.md"])", std::nullopt },
        { R"({"arguments":["tessel"],"cwd":"/")", std::nullopt },
        { "", std::nullopt },
        { "\xFF", std::nullopt },
    };
    for (auto const& c : cases) {
        auto const launch = second_launch::decode(c.message);
        ASSERT_EQ(launch.has_value(), c.launch.has_value()) << c.message;
        if (launch) {
            EXPECT_EQ(launch->arguments, c.launch->arguments) << c.message;
            EXPECT_EQ(launch->working_directory, c.launch->working_directory) << c.message;
        }
    }
}

TEST(SecondLaunchMessage, EncodesWhatDecodes)
{
    Launch const launch { { "tessel", "--restore-setup", "notes \"1\".md", "caf\xC3\xA9.md" }, "/home/some one" };
    // Quotes, spaces and non-ASCII UTF-8 in arguments and in the folder must survive encode
    // followed by decode unchanged.
    auto const decoded = second_launch::decode(second_launch::encode(launch));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->arguments, launch.arguments);
    EXPECT_EQ(decoded->working_directory, launch.working_directory);
}

// Keeps each event name and payload in call order, so the test can check both.
struct RecordedEvents final : shell::EventSink {
    std::vector<std::pair<std::string, nlohmann::json>> events;
    void emit(std::string const& event, nlohmann::json payload) override { events.emplace_back(event, std::move(payload)); }
};

TEST(SecondLaunch, RelativePathsAreTakenFromTheLaunchesOwnFolder)
{
    test::TempDir dir;
    auto const root = std::filesystem::canonical(dir.path());
    std::filesystem::create_directories(root / "elsewhere" / "sub");
    std::ofstream(root / "elsewhere" / "sub" / "notes.md") << "x";
    std::ofstream(root / "absolute.md") << "x";

    auto state = test::memory_state();
    RecordedEvents events;
    state->events = &events;
    // Asserted up front, so a failure in this setup step is not mistaken for a handler failure.
    ASSERT_TRUE(commands::initial_open_paths(state->pending, state->broker));

    int raised = 0;
    // sub/notes.md resolves against the launch's own working directory, elsewhere, not against the
    // test process's folder, and the absolute path passes through. The first argument, tessel,
    // produces no event, and the raise callback runs exactly once.
    commands::handle_second_launch(*state,
        Launch { { "tessel", "sub/notes.md", (root / "absolute.md").string() }, (root / "elsewhere").string() },
        [&] { ++raised; });
    EXPECT_EQ(raised, 1);
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[0].first, "open-file");
    EXPECT_EQ(events.events[0].second, (root / "elsewhere" / "sub" / "notes.md").string());
    EXPECT_EQ(events.events[1].second, (root / "absolute.md").string());
}

}
}
