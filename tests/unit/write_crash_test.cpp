// A save killed at an arbitrary moment must leave the target holding exactly the old or exactly
// the new content: never a mixture, a truncated file, or no file at all.
#include "documents/document_file.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tessel::documents;
namespace fs = std::filesystem;

namespace {

struct RemoveOnExit {
    fs::path folder;
    ~RemoveOnExit() { fs::remove_all(folder); }
};

std::string read_bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Distinct patterns, so that any mixture of the two, or a prefix of either, is recognisable.
std::string pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    std::minstd_rand generate(seed);
    for (char& byte : bytes)
        byte = char(generate());
    return bytes;
}

std::string describe(std::string const& content, std::string const& a, std::string const& b)
{
    std::size_t common_a = 0;
    while (common_a < content.size() && common_a < a.size() && content[common_a] == a[common_a])
        ++common_a;
    std::size_t common_b = 0;
    while (common_b < content.size() && common_b < b.size() && content[common_b] == b[common_b])
        ++common_b;
    return "size " + std::to_string(content.size()) + ", first " + std::to_string(common_a) + " bytes of A, first "
        + std::to_string(common_b) + " bytes of B";
}

}

TEST(WriteCrash, AKilledSaveLeavesTheOldOrTheNewContent)
{
    char folder_pattern[] = "/tmp/tessel-write-crash-XXXXXX";
    ASSERT_NE(::mkdtemp(folder_pattern), nullptr);
    fs::path const folder = fs::canonical(folder_pattern);
    RemoveOnExit const cleanup { folder };
    fs::path const target = folder / "document.bin";

    std::size_t const size = 4 * 1024 * 1024;
    std::string const a = pattern(size, 1);
    std::string const b = pattern(size + 4096, 2); // sizes differ too: truncation shows
    ASSERT_TRUE(write_binary_with_backup(target, a));

    unsigned const seed = std::random_device {}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 30'000);
    SCOPED_TRACE("seed " + std::to_string(seed));

    int interrupted = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i)
                (void)write_binary_with_backup(target, i % 2 == 0 ? b : a);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Whatever the child left beside the target carries its own process id and is never
        // mistaken for the document.
        std::regex const leftover("\\.document\\.bin\\.tl-(tmp|bak)-" + std::to_string(child));
        for (auto const& entry : fs::directory_iterator(folder)) {
            auto const name = entry.path().filename().string();
            if (name == "document.bin")
                continue;
            EXPECT_TRUE(std::regex_match(name, leftover)) << "round " << round << ": " << name;
            interrupted += 1;
            fs::remove(entry.path());
        }

        ASSERT_TRUE(fs::exists(target)) << "round " << round;
        std::string const content = read_bytes(target);
        ASSERT_TRUE(content == a || content == b) << "round " << round << ": " << describe(content, a, b);
    }
    // Not asserted (it depends on timing), but worth seeing when the test is run by hand.
    std::cout << "[          ] " << interrupted << " leftover side files from killed saves\n";
}
