// A fresh directory under the system's temporary folder for one test, removed with everything in
// it (read-only sub-folders included) when the test ends; a data directory made of one; and
// looks at the files a test leaves in it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace tessel::test {

class TempDir {
public:
    explicit TempDir(std::string const& prefix = "tessel-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    ~TempDir()
    {
        namespace fs = std::filesystem;
        std::error_code ignored;
        for (auto const& entry : fs::recursive_directory_iterator(m_path, ignored))
            if (entry.is_directory(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Points XDG_DATA_HOME at a fresh temporary folder while it lives, so that what the code under
// test writes to the data directory (logs, the database) stays out of the user's; the previous
// value comes back afterwards.
class TempDataHome {
public:
    explicit TempDataHome(std::string const& prefix = "tessel-data")
        : m_dir(prefix)
    {
        if (char const* value = std::getenv("XDG_DATA_HOME"))
            m_previous = value;
        ::setenv("XDG_DATA_HOME", m_dir.path().c_str(), 1);
    }
    TempDataHome(TempDataHome const&) = delete;
    TempDataHome& operator=(TempDataHome const&) = delete;
    ~TempDataHome()
    {
        if (m_previous)
            ::setenv("XDG_DATA_HOME", m_previous->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::path const& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    std::optional<std::string> m_previous;
};

// A file's bytes; empty when it cannot be read.
inline std::string read_bytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The names of a directory's entries, sorted.
inline std::vector<std::string> names_in(std::filesystem::path const& directory)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

}
