/*
 * Serves the files behind stream tokens to the webview. serve_token_request checks the method,
 * turns the request path into a token, asks the path broker for the file, checks its type and
 * size, and parses an optional single byte range. It answers HEAD at once, or reads the bytes on a
 * detached thread through answer_later. Every response, errors included, carries the CORS headers
 * so the front end can read it and see the range headers, and finish checks a built response,
 * turning anything malformed into an empty 500.
 */
#include "documents/binary_stream.h"

#include <charconv>
#include <exception>
#include <limits>
#include <memory>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "access/path_broker.h"
#include "documents/document_formats.h"

namespace tessel::binary_stream {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view allow_origin = "Access-Control-Allow-Origin";
constexpr std::string_view expose_headers = "Access-Control-Expose-Headers";
constexpr std::string_view exposed = "Accept-Ranges, Content-Length, Content-Range";

// An unsigned decimal number: an optional "+", then digits only. Overflow is no number.
std::optional<std::uint64_t> parse_number(std::string_view text)
{
    // from_chars for an unsigned type takes no sign, so "+" is stripped first; "+" alone leaves
    // empty text and is refused, "12a" fails the end check, and 2^64 fails with an overflow error.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t number = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// Unicode white space (the White_Space property) as UTF-8, so that a token pasted with a
// non-breaking space around it is still found.
constexpr std::string_view white_space[] = {
    "\t", "\n", "\v", "\f", "\r", " ",
    "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

std::string_view trim(std::string_view text)
{
    // Passes repeat until one removes nothing, because a space listed earlier than the one just
    // removed is only seen again on the next pass.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (auto const space : white_space) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                trimmed = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// Printable ASCII (space included) and tab: what a header value may hold as text.
bool header_text(std::string_view value)
{
    // Bytes at 0x80 and above are refused too, so any non-ASCII UTF-8 fails.
    for (unsigned char const c : value)
        if (c != '\t' && (c < 0x20 || c > 0x7E))
            return false;
    return true;
}

// The characters of an HTTP token (a header name).
bool header_name(std::string_view name)
{
    constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
    if (name.empty())
        return false;
    for (char const c : name) {
        bool const alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && symbols.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

std::uint64_t limit_of(fs::path const& path)
{
    // Images and other documents have separate size caps; the format name decides which cap
    // applies.
    return documents::format_of(path) == "image" ? image_limit : document_limit;
}

// The answer to a range that the file cannot satisfy: it names the file's size instead.
Response unsatisfiable(std::uint64_t size)
{
    return Response {
        416,
        {
            { "Content-Range", "bytes */" + std::to_string(size) },
            { std::string(allow_origin), "*" },
            { std::string(expose_headers), std::string(exposed) },
        },
        {},
    };
}

struct Descriptor {
    // Owns the descriptor, so every early return from read_span closes it.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads the file's bytes on a thread of its own and answers from there. The responder is
// shared so that it can still answer here if no thread can be started.
void answer_later(fs::path path, std::uint64_t start, std::uint64_t count, Builder builder, Responder respond)
{
    auto const responder = std::make_shared<Responder>(std::move(respond));
    try {
        // The path, range and builder move into the thread; the caller returns at once and the
        // response arrives from the worker.
        std::thread([responder, path = std::move(path), start, count, builder = std::move(builder)]() mutable {
            Response response;
            try {
                auto bytes = read_span(path, start, count);
                // A failed read (file gone, shorter than the range, or not regular) answers 404;
                // finish may still turn a bad builder into a 500.
                response = bytes ? finish(std::move(builder), std::move(*bytes)) : empty_response(404);
            } catch (...) {
                // Mostly a buffer that could not be had; the request fails, the process goes on.
                response = empty_response(500);
            }
            try {
                (*responder)(std::move(response));
            } catch (...) {
                // An exception leaving a detached thread would end the process.
            }
        }).detach();
    } catch (...) {
        (*responder)(empty_response(500));
    }
}

}

std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_range(std::string_view value, std::uint64_t size)
{
    constexpr std::string_view unit = "bytes=";
    if (!value.starts_with(unit))
        return std::nullopt;
    auto const spec = value.substr(unit.size());
    // A list of ranges is refused here, and the caller answers it as unsatisfiable rather than as
    // multipart; an empty file has no byte to satisfy any range.
    if (spec.find(',') != std::string_view::npos || size == 0)
        return std::nullopt;
    auto const dash = spec.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    auto const first = spec.substr(0, dash);
    auto const last = spec.substr(dash + 1);

    // The suffix form "bytes=-N" asks for the last N bytes: with size 1000, "-100" gives 900-999,
    // "-5000" is clamped to 0-999, and "-0" is refused.
    if (first.empty()) {
        if (last.empty())
            return std::nullopt;
        auto const suffix = parse_number(last);
        if (!suffix || *suffix == 0)
            return std::nullopt;
        return std::pair { *suffix >= size ? 0 : size - *suffix, size - 1 };
    }

    auto const start = parse_number(first);
    if (!start || *start >= size)
        return std::nullopt;
    // An open end, or one past the file, is clamped to the last byte: with size 1000, "bytes=500-"
    // and "bytes=500-5000" both give 500-999, while "bytes=1000-" is refused by the start check.
    auto end = size - 1;
    if (!last.empty()) {
        auto const requested = parse_number(last);
        if (!requested)
            return std::nullopt;
        end = std::min(end, *requested);
    }
    if (end < *start)
        return std::nullopt;
    return std::pair { *start, end };
}

Response empty_response(int status)
{
    // Carries the CORS preflight headers as well, so the 204 answer to OPTIONS and every error
    // share one header set.
    return Response {
        status,
        {
            { std::string(allow_origin), "*" },
            { "Access-Control-Allow-Methods", "GET, HEAD, OPTIONS" },
            { "Access-Control-Allow-Headers", "Range" },
            { std::string(expose_headers), std::string(exposed) },
        },
        {},
    };
}

Builder base_builder(int status, std::string const& mime, std::uint64_t length)
{
    return Builder {
        status,
        {
            { "Content-Type", mime },
            { "Accept-Ranges", "bytes" },
            { "Content-Length", std::to_string(length) },
            { "Cache-Control", "no-store" },
            { std::string(allow_origin), "*" },
            { std::string(expose_headers), std::string(exposed) },
        },
        length,
    };
}

Response finish(Builder builder, std::string body)
{
    // A body must be empty (HEAD) or exactly the announced length, and header names and values
    // must be valid text; anything else falls back to an empty 500.
    bool sound = builder.status >= 100 && builder.status <= 599;
    sound = sound && (body.empty() || body.size() == builder.length);
    for (auto const& header : builder.headers)
        sound = sound && header_name(header.name) && header_text(header.value);
    if (!sound)
        return empty_response(500);
    return Response { builder.status, std::move(builder.headers), std::move(body) };
}

std::optional<std::string> read_span(fs::path const& path, std::uint64_t start, std::uint64_t count)
{
    // Offsets must fit off_t for pread, and the count must fit a string; comparing count with the
    // room left above start checks start + count without overflowing.
    constexpr auto furthest = std::uint64_t(std::numeric_limits<off_t>::max());
    if (start > furthest || count > furthest - start || count > std::string().max_size())
        return std::nullopt;

    // Non-blocking so that a FIFO put in the file's place cannot hold the thread in open().
    Descriptor file;
    do
        file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0)
        return std::nullopt;
    struct stat info {};
    // The type is checked again on the opened descriptor, because the file may have been swapped
    // after the caller's stat.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;

    bool complete = false;
    std::string bytes;
    // resize_and_overwrite lets pread fill the string without zeroing it first; returning 0 on a
    // short read leaves the string empty.
    bytes.resize_and_overwrite(std::size_t(count), [&](char* data, std::size_t wanted) {
        std::size_t done = 0;
        while (done < wanted) {
            ssize_t const got = ::pread(file.fd, data + done, wanted - done, off_t(start + done));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means end of file: the file is shorter than the range asked for, so the read
            // counts as incomplete.
            if (got <= 0)
                break;
            done += std::size_t(got);
        }
        complete = done == wanted;
        return complete ? wanted : 0;
    });
    if (!complete)
        return std::nullopt;
    return bytes;
}

std::string token_from_path(std::string_view path)
{
    // Leading slashes are dropped, so "//abc " yields "abc"; a path made only of slashes yields an
    // empty token, which is answered 400.
    auto const first = path.find_first_not_of('/');
    path.remove_prefix(first == std::string_view::npos ? path.size() : first);
    return std::string(trim(path));
}

void serve_token_request(PathBroker const& broker, Request request, Responder respond)
{
    if (request.method == "OPTIONS")
        return respond(empty_response(204));
    bool const head = request.method == "HEAD";
    if (!head && request.method != "GET")
        return respond(empty_response(405));

    auto const token = token_from_path(request.path);
    if (token.empty())
        return respond(empty_response(400));

    // A lock that cannot be taken refuses like an unknown token.
    std::optional<fs::path> path;
    try {
        path = broker.lookup_stream_token(token);
    } catch (std::exception const&) {
    }
    if (!path)
        return respond(empty_response(403));

    auto const mime = documents::stream_mime(*path);
    if (!mime)
        return respond(empty_response(415));

    struct stat info {};
    if (::stat(path->c_str(), &info) != 0)
        return respond(empty_response(404));
    auto const size = std::uint64_t(info.st_size);
    // A file that is not regular, or one over its cap, is answered 413 before any range is looked
    // at.
    if (!S_ISREG(info.st_mode) || size > limit_of(*path))
        return respond(empty_response(413));

    if (request.range) {
        if (!header_text(*request.range))
            return respond(empty_response(416));
        auto const range = parse_range(*request.range, size);
        if (!range)
            return respond(unsatisfiable(size));
        auto const [start, end] = *range;
        // Both ends of the range are inclusive, so 500-999 is 500 bytes.
        auto builder = base_builder(206, *mime, end - start + 1);
        builder.headers.push_back({ "Content-Range",
            "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(size) });
        // HEAD gets the headers only; finish accepts the empty body.
        if (head)
            return respond(finish(std::move(builder), {}));
        return answer_later(std::move(*path), start, end - start + 1, std::move(builder), std::move(respond));
    }

    auto builder = base_builder(200, *mime, size);
    if (head)
        return respond(finish(std::move(builder), {}));
    answer_later(std::move(*path), 0, size, std::move(builder), std::move(respond));
}

}
