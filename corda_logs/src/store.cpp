#include "corda_logs/store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corda_logs {

namespace {

std::string os_error(int number)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in `buffer`.
    char const* text = strerror_r(number, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(number) + ")";
}

std::string os_error(std::error_code const& error)
{
    if (error.category() == std::system_category() || error.category() == std::generic_category())
        return os_error(error.value());
    return error.message();
}

// The whole line goes out in one write() on an O_APPEND descriptor, so concurrent appenders
// never interleave parts of their lines; the loop only continues after a short write, which
// regular files produce only when the disk fills up.
std::expected<void, std::string> append_line(std::filesystem::path const& path, std::string_view line)
{
    int const fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(os_error(errno));
    while (!line.empty()) {
        ssize_t const written = ::write(fd, line.data(), line.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            int const error = errno;
            ::close(fd);
            return std::unexpected(os_error(error));
        }
        line.remove_prefix(static_cast<size_t>(written));
    }
    if (::close(fd) != 0 && errno != EINTR)
        return std::unexpected(os_error(errno));
    return {};
}

}

JsonlStore::JsonlStore(std::filesystem::path path, uint64_t max_bytes)
    : path_(std::move(path))
    , max_bytes_(max_bytes)
{
}

std::expected<void, std::string> JsonlStore::append(EventRecord const& record)
{
    // Invalid UTF-8 in a field (a file name, a panic text) becomes U+FFFD rather than costing
    // the whole event, so every line stays valid JSON.
    std::string line = record.to_json().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line.push_back('\n');

    std::lock_guard guard(lock_);

    if (auto const parent = path_.parent_path(); !parent.empty()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error)
            return std::unexpected(os_error(error));
    }

    struct stat info {};
    if (max_bytes_ != 0 && ::stat(path_.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) >= max_bytes_) {
        auto const rotated = rotated_path(path_);
        if (auto removed = remove_if_present(rotated); !removed)
            return removed;
        if (::rename(path_.c_str(), rotated.c_str()) != 0)
            return std::unexpected(os_error(errno));
    }

    return append_line(path_, line);
}

void JsonlStore::append_best_effort(EventRecord const& record)
{
    auto const result = append(record);
    if (result)
        return;
    std::string const report = "[corda-logs] append to " + path_.string() + " failed (" + result.error()
        + "); event=" + record.event + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}

std::expected<void, std::string> remove_if_present(std::filesystem::path const& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return std::unexpected(os_error(errno));
    return {};
}

std::filesystem::path rotated_path(std::filesystem::path const& path)
{
    // "logs/events.jsonl/" still names events.jsonl: drop trailing separators first.
    std::string text = path.string();
    size_t const root = path.root_path().string().size();
    while (text.size() > root && text.back() == '/')
        text.pop_back();
    std::filesystem::path const trimmed(text);
    std::string const name = trimmed.filename().string();
    if (name.empty() || name == "." || name == "..")
        return trimmed / "events.jsonl.1";
    return std::filesystem::path(trimmed).replace_filename(name + ".1");
}

}
