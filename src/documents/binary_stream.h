// The byte streams behind the `tessel-stream` URI scheme. PDF, Word and image documents never
// travel through command results: the front end fetches their bytes from a stream URL whose path
// is a stream token of the path broker. This module answers such requests with HTTP semantics —
// whole files, single byte ranges, HEAD probes, CORS preflights, no caching — independently of
// the webview that carries them; the shell only converts its scheme requests to `Request` and
// each `Response` back.
//
// Every request looks its token up again, so revoking a path stops its stream at once. HEAD,
// OPTIONS and every refusal are answered on the calling thread; a GET that needs file data is
// answered from a thread of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel {
class PathBroker;
}

namespace tessel::binary_stream {

// The largest files served: images, and PDF or Word documents. A file exactly at its limit is served.
inline constexpr std::uint64_t image_limit = 52'428'800;
inline constexpr std::uint64_t document_limit = 157'286'400;

struct Header {
    std::string name, value;
    friend bool operator==(Header const&, Header const&) = default;
};

struct Response {
    int status = 0;
    std::vector<Header> headers; // in the order they are sent
    std::string body;
};

struct Request {
    std::string method;
    std::string path; // the URI path, e.g. "/stream-0123…"; the query is not part of it
    std::optional<std::string> range; // the "Range" header's value, when the request has one
};

// Called exactly once per request, possibly from another thread.
using Responder = std::function<void(Response)>;

// A content response before its body: status, the content headers and the announced length.
struct Builder {
    int status = 0;
    std::vector<Header> headers;
    std::uint64_t length = 0;
};

// The inclusive byte range (start, end) that a "Range" value asks of a file of `size` bytes.
// Only a single range of the form "bytes=a-", "bytes=a-b" or "bytes=-n" is understood; anything
// else, and anything that cannot be satisfied, yields nothing. Any answer has start <= end < size.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_range(std::string_view value, std::uint64_t size);

// The answer to a preflight and to every refusal: the CORS headers and no body.
Response empty_response(int status);

// The content headers of a response of `length` bytes (the whole file or one range of it).
Builder base_builder(int status, std::string const& mime, std::uint64_t length);

// The response of a builder with its body. A builder whose headers could not be sent, or whose
// body is neither empty (a headers-only answer) nor of the announced length, gives
// `empty_response(500)`.
Response finish(Builder builder, std::string body);

// Exactly `count` bytes of the file from offset `start`, or nothing when the file cannot be
// opened as a regular file or read that far. Blocks: call it off the webview's threads.
std::optional<std::string> read_span(std::filesystem::path const& path, std::uint64_t start, std::uint64_t count);

// The token a request path names: the path without its leading "/" characters and without the
// white space around the rest.
std::string token_from_path(std::string_view path);

// Answers one scheme request through `respond`, exactly once.
void serve_token_request(PathBroker const& broker, Request request, Responder respond);

}
