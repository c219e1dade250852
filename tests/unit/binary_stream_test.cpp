/*
 * Exercises the stream serving code: parse_range, token_from_path, finish and read_span directly,
 * and serve_token_request end to end through a PathBroker that grants tokens for files in a fresh
 * temporary folder. Small helpers build the expected responses, and their header order must match
 * the server's exactly because headers are compared as whole vectors. Each request goes through
 * Pending, which turns the responder callback into a future and records the answering thread and
 * the number of calls. That lets tests tell synchronous refusals from GET answers sent later from
 * another thread.
 */
#include "documents/binary_stream.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <limits>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "access/path_broker.h"

namespace tessel::binary_stream {
// GoogleTest finds this by argument-dependent lookup, so it must sit in Header's namespace; it
// prints a mismatched header as name and value in failure messages.
void PrintTo(Header const& header, std::ostream* out)
{
    *out << header.name << ": " << header.value;
}
}

using namespace tessel;
using namespace tessel::binary_stream;
namespace fs = std::filesystem;

namespace {

using Range = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
// Used both as the largest file size given to parse_range and as a start or count that would
// overflow when added.
constexpr auto max = std::numeric_limits<std::uint64_t>::max();
constexpr std::string_view pdf = "application/pdf";
constexpr std::string_view word = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// Bytes that differ from their neighbours and include NUL, so an offset error shows.
std::string pattern(std::size_t size, unsigned seed = 0)
{
    // Since 31 and 251 are coprime, the byte at i repeats only every 251 positions; seed 0 gives
    // 0, 31, 62, so the first byte is NUL and a slice shifted by fewer than 251 bytes differs.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) % 251);
    return bytes;
}

// Headers of every refused response: only the cross-origin ones, with no Content-Type or
// Content-Length; refused pairs them with any status and an empty body.
std::vector<Header> refusal_headers()
{
    return {
        { "Access-Control-Allow-Origin", "*" },
        { "Access-Control-Allow-Methods", "GET, HEAD, OPTIONS" },
        { "Access-Control-Allow-Headers", "Range" },
        { "Access-Control-Expose-Headers", "Accept-Ranges, Content-Length, Content-Range" },
    };
}

// Order matters: Content-Length is always third, which SizeLimitsPerFormat reads as headers[2].
std::vector<Header> content_headers(std::string_view mime, std::uint64_t length)
{
    return {
        { "Content-Type", std::string(mime) },
        { "Accept-Ranges", "bytes" },
        { "Content-Length", std::to_string(length) },
        { "Cache-Control", "no-store" },
        { "Access-Control-Allow-Origin", "*" },
        { "Access-Control-Expose-Headers", "Accept-Ranges, Content-Length, Content-Range" },
    };
}

Response refused(int status)
{
    return { status, refusal_headers(), {} };
}

Response whole(std::string_view mime, std::string const& bytes, bool head = false)
{
    // A HEAD answer keeps the full Content-Length but has no body.
    return { 200, content_headers(mime, bytes.size()), head ? std::string() : bytes };
}

Response partial(std::string_view mime, std::string const& bytes, std::uint64_t start, std::uint64_t end, bool head = false)
{
    // Ends are inclusive: 10-19 of a 1000-byte file announces length 10 and Content-Range bytes
    // 10-19/1000.
    auto headers = content_headers(mime, end - start + 1);
    headers.push_back({ "Content-Range",
        "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(bytes.size()) });
    return { 206, headers, head ? std::string() : bytes.substr(start, end - start + 1) };
}

Response unsatisfiable(std::uint64_t size)
{
    return {
        416,
        {
            { "Content-Range", "bytes */" + std::to_string(size) },
            { "Access-Control-Allow-Origin", "*" },
            { "Access-Control-Expose-Headers", "Accept-Ranges, Content-Length, Content-Range" },
        },
        {},
    };
}

void expect_response(Response const& actual, Response const& expected, std::string const& label)
{
    SCOPED_TRACE(label);
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.headers, expected.headers);
    // Sizes are compared first and bodies only as a boolean, so a megabyte mismatch does not print
    // both bodies.
    EXPECT_EQ(actual.body.size(), expected.body.size());
    EXPECT_TRUE(actual.body == expected.body) << "body differs";
}

// What Pending::wait reports: the first response, whether it came on the thread that built the
// Pending, and how many times the responder had been called when it was read.
struct Answer {
    Response response;
    bool on_caller_thread = false;
    int calls = 0;
};

// The requests are answered from other threads for GET: wait for the answer, and note where it
// came from and how often the responder was called by then.
struct Pending {
    // Shared so the responder copies, which may run on another thread, keep the promise and
    // counter alive after the Pending is moved or destroyed; future must be declared after promise
    // because it is initialised from it.
    std::shared_ptr<std::promise<std::pair<Response, std::thread::id>>> promise
        = std::make_shared<std::promise<std::pair<Response, std::thread::id>>>();
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::future<std::pair<Response, std::thread::id>> future = promise->get_future();
    // Taken at construction, so on_caller_thread compares against the thread that built the
    // Pending, not necessarily the one that called the server.
    std::thread::id caller = std::this_thread::get_id();

    Responder responder()
    {
        return [promise = promise, calls = calls](Response response) {
            // Only the first call fulfils the promise, since a second set_value would throw; later
            // calls are still counted, so a test can expect exactly one.
            if (calls->fetch_add(1) == 0)
                promise->set_value({ std::move(response), std::this_thread::get_id() });
        };
    }

    Answer wait()
    {
        // Blocks until the responder has been called once.
        auto [response, thread] = future.get();
        return { std::move(response), thread == caller, calls->load() };
    }
};

class Stream : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
        char pattern[] = "/tmp/tessel-stream-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // canonical resolves any symbolic links in the temporary path, so paths built from root_
        // are already in their resolved form.
        root_ = fs::canonical(pattern);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path write(std::string const& name, std::string const& bytes)
    {
        auto const path = root_ / name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before it is granted.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A file of `size` bytes that takes no space, ending in "tail".
    fs::path sparse(std::string const& name, std::uint64_t size)
    {
        auto const path = root_ / name;
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        // ftruncate extends the file with a hole that reads as zeros; size must be at least 4, so
        // that 10, for example, gives six zero bytes and then tail at offsets 6 to 9.
        EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
        EXPECT_EQ(::pwrite(fd, "tail", 4, off_t(size - 4)), 4);
        ::close(fd);
        return path;
    }

    std::string token_for(fs::path const& path)
    {
        // The path must be granted before a stream token can be issued for it; on failure the test
        // is marked failed and an empty token is returned.
        auto const granted = broker_.grant_existing_file_path(path);
        EXPECT_TRUE(granted.has_value());
        auto const token = broker_.grant_stream_token(path);
        EXPECT_TRUE(token.has_value()) << token.error();
        return token.value_or("");
    }

    Answer ask(std::string method, std::string path, std::optional<std::string> range = std::nullopt)
    {
        Pending pending;
        // The server may answer inline or later from another thread; wait covers both.
        serve_token_request(broker_, Request { std::move(method), std::move(path), std::move(range) }, pending.responder());
        return pending.wait();
    }

    fs::path root_;
    PathBroker broker_;
};

}

// Each value is parsed against a size. Ends past the file are clamped to size-1, and a start at or
// past the size, or after the end, yields nothing. A suffix -N means the last N bytes, clamped to
// the whole file: bytes=-200 of 1000 gives 800 to 999, and bytes=-1 of max gives max-1. Numbers
// may carry one leading plus but no spaces, other signs, hex or exponents. A value one past max is
// rejected rather than wrapped.
TEST(ParseRange, SingleRangesToTheLetter)
{
    struct Case {
        std::string value;
        std::uint64_t size;
        Range expected;
    };
    Case const cases[] = {
        { "bytes=0-", 1000, std::pair { 0, 999 } },
        { "bytes=0-0", 1000, std::pair { 0, 0 } },
        { "bytes=999-", 1000, std::pair { 999, 999 } },
        { "bytes=999-999", 1000, std::pair { 999, 999 } },
        { "bytes=990-2000", 1000, std::pair { 990, 999 } },
        { "bytes=5-5", 1000, std::pair { 5, 5 } },
        { "bytes=007-008", 1000, std::pair { 7, 8 } },
        { "bytes=+5-+9", 1000, std::pair { 5, 9 } },
        { "bytes=0-18446744073709551615", 1000, std::pair { 0, 999 } },
        { "bytes=1000-", 1000, std::nullopt },
        { "bytes=1000-1000", 1000, std::nullopt },
        { "bytes=5-2", 1000, std::nullopt },
        // Suffix ranges.
        { "bytes=-200", 1000, std::pair { 800, 999 } },
        { "bytes=-999", 1000, std::pair { 1, 999 } },
        { "bytes=-1000", 1000, std::pair { 0, 999 } },
        { "bytes=-5000", 1000, std::pair { 0, 999 } },
        { "bytes=-+5", 1000, std::pair { 995, 999 } },
        { "bytes=-18446744073709551615", 1000, std::pair { 0, 999 } },
        { "bytes=-0", 1000, std::nullopt },
        { "bytes=-", 1000, std::nullopt },
        { "bytes=-18446744073709551616", 1000, std::nullopt },
        // One byte, and the largest size.
        { "bytes=0-0", 1, std::pair { 0, 0 } },
        { "bytes=-1", 1, std::pair { 0, 0 } },
        { "bytes=1-", 1, std::nullopt },
        { "bytes=-1", max, std::pair { max - 1, max - 1 } },
        { "bytes=18446744073709551614-", max, std::pair { max - 1, max - 1 } },
        { "bytes=0-", max, std::pair { 0, max - 1 } },
        // Nothing can be cut from an empty file.
        { "bytes=0-", 0, std::nullopt },
        { "bytes=-1", 0, std::nullopt },
        // The unit exactly, one range only, numbers only.
        { "Bytes=0-1", 1000, std::nullopt },
        { "BYTES=0-1", 1000, std::nullopt },
        { "bytes =0-1", 1000, std::nullopt },
        { " bytes=0-1", 1000, std::nullopt },
        { "bytes= 0-1", 1000, std::nullopt },
        { "bytes=0 -1", 1000, std::nullopt },
        { "bytes=0- 1", 1000, std::nullopt },
        { "bytes=0-1 ", 1000, std::nullopt },
        { "bytes=0-1\t", 1000, std::nullopt },
        { "bytes=0-1,5-9", 1000, std::nullopt },
        { "bytes=0-1, 5-9", 1000, std::nullopt },
        { "bytes=0-,", 1000, std::nullopt },
        { "bytes=", 1000, std::nullopt },
        { "bytes=5", 1000, std::nullopt },
        { "bytes=1-2-3", 1000, std::nullopt },
        { "bytes=-5-", 1000, std::nullopt },
        { "bytes=++5-", 1000, std::nullopt },
        { "bytes=+-5", 1000, std::nullopt },
        { "bytes=+", 1000, std::nullopt },
        { "bytes=-5-+", 1000, std::nullopt },
        { "bytes=0x10-", 1000, std::nullopt },
        { "bytes=1e2-", 1000, std::nullopt },
        { "bytes=0-1x", 1000, std::nullopt },
        { "bytes=18446744073709551616-", 1000, std::nullopt },
        { "bytes=0-18446744073709551616", 1000, std::nullopt },
        { "bytes=bytes=0-1", 1000, std::nullopt },
        { "items=0-1", 1000, std::nullopt },
        { "", 1000, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_range(c.value, c.size), c.expected) << '"' << c.value << "\" of " << c.size;
}

// Leading slashes are removed first and white space is then trimmed from both ends. Slashes behind
// white space or inside the token stay, and a path of only slashes and white space gives an empty
// token.
TEST(TokenFromPath, StripsLeadingSlashesThenWhiteSpace)
{
    struct Case {
        std::string path, token;
    };
    Case const cases[] = {
        { "/stream-ab12", "stream-ab12" },
        { "stream-ab12", "stream-ab12" },
        { "///stream-ab12", "stream-ab12" },
        { "/ \tstream-ab12 \r\n", "stream-ab12" },
        { "/\xC2\xA0stream-ab12\xE3\x80\x80", "stream-ab12" },
        // White space first, then a slash: only the white space goes.
        { " /stream-ab12", "/stream-ab12" },
        { "/ /stream-ab12", "/stream-ab12" },
        { "/a/b/", "a/b/" },
        { "/stream ab", "stream ab" },
        { "/", "" },
        { "", "" },
        { "/// \t ", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(token_from_path(c.path), c.token) << '"' << c.path << '"';
}

// finish passes a valid builder through unchanged with the given body. These all become a 500 with
// the refusal headers: a non-empty body whose length differs from the announced one, a header
// value with a line break, a header name with a space, or an unknown status.
TEST(Finish, RefusesWhatCannotBeSent)
{
    struct Case {
        std::string label;
        Builder builder;
        std::string body;
        int status;
    };
    // base_builder announces a 3-byte body, which the bodies below are measured against.
    auto const good = base_builder(200, "application/pdf", 3);
    auto bad_value = base_builder(200, "image/png\r\nSet-Cookie: a=b", 3);
    auto bad_name = good;
    bad_name.headers.push_back({ "Content Range", "bytes 0-2/3" });
    auto bad_status = good;
    bad_status.status = 42;
    Case const cases[] = {
        { "body of the announced length", good, "abc", 200 },
        { "headers only", good, "", 200 },
        { "body shorter than announced", good, "ab", 500 },
        { "body longer than announced", good, "abcd", 500 },
        { "line break in a value", bad_value, "abc", 500 },
        { "space in a name", bad_name, "abc", 500 },
        { "no such status", bad_status, "abc", 500 },
    };
    for (auto const& c : cases) {
        auto const response = finish(c.builder, c.body);
        EXPECT_EQ(response.status, c.status) << c.label;
        if (c.status == 500)
            expect_response(response, refused(500), c.label);
        else
            expect_response(response, Response { c.status, c.builder.headers, c.body }, c.label);
    }
}

// Checks the order of decisions. The method comes first: OPTIONS answers 204 even without a token,
// and any other method, matched case-sensitively, gets 405. Then the token: empty is 400, while
// unknown or with trailing text such as a query is 403. The Range header comes last. Only GET
// answers that carry bytes arrive from another thread; HEAD and every refusal are answered on the
// calling thread.
TEST_F(Stream, RequestsOnAThousandBytePdf)
{
    auto const bytes = pattern(1000);
    auto const token = token_for(write("doc.pdf", bytes));
    auto const path = "/" + token;

    struct Case {
        std::string method;
        std::string path;
        std::optional<std::string> range;
        Response expected;
        bool on_caller_thread;
    };
    Case const cases[] = {
        { "GET", path, {}, whole(pdf, bytes), false },
        { "HEAD", path, {}, whole(pdf, bytes, true), true },
        { "GET", "///" + token + " \t", {}, whole(pdf, bytes), false },
        { "GET", token, {}, whole(pdf, bytes), false },
        { "GET", path, "bytes=0-", partial(pdf, bytes, 0, 999), false },
        { "GET", path, "bytes=-200", partial(pdf, bytes, 800, 999), false },
        { "GET", path, "bytes=-5000", partial(pdf, bytes, 0, 999), false },
        { "GET", path, "bytes=990-2000", partial(pdf, bytes, 990, 999), false },
        { "GET", path, "bytes=123-456", partial(pdf, bytes, 123, 456), false },
        { "GET", path, "bytes=999-", partial(pdf, bytes, 999, 999), false },
        { "HEAD", path, "bytes=10-19", partial(pdf, bytes, 10, 19, true), true },
        { "HEAD", path, "bytes=-5000", partial(pdf, bytes, 0, 999, true), true },
        // Ranges that cannot be satisfied name the size.
        { "GET", path, "bytes=1000-", unsatisfiable(1000), true },
        { "HEAD", path, "bytes=1000-", unsatisfiable(1000), true },
        { "GET", path, "bytes=0-1,5-9", unsatisfiable(1000), true },
        { "GET", path, "bytes=5-2", unsatisfiable(1000), true },
        { "GET", path, "bytes=-0", unsatisfiable(1000), true },
        { "GET", path, "Bytes=0-1", unsatisfiable(1000), true },
        { "GET", path, "bytes= 0-1", unsatisfiable(1000), true },
        { "GET", path, "bytes=0-1\t", unsatisfiable(1000), true },
        { "GET", path, "", unsatisfiable(1000), true },
        // A value that is not header text is refused without looking at it.
        { "GET", path, std::string("bytes=0-1\0", 10), refused(416), true },
        { "GET", path, "bytes=0-1\r\n", refused(416), true },
        { "GET", path, "bytes=0-1\x7F", refused(416), true },
        { "HEAD", path, "bytes=\xC3\xA9-1", refused(416), true },
        // The method decides before the token.
        { "OPTIONS", path, {}, refused(204), true },
        { "OPTIONS", "/", {}, refused(204), true },
        { "POST", path, {}, refused(405), true },
        { "PUT", "/", {}, refused(405), true },
        { "get", path, {}, refused(405), true },
        { "", path, {}, refused(405), true },
        { "GET", "/", {}, refused(400), true },
        { "HEAD", "", {}, refused(400), true },
        { "GET", "// \t", "bytes=0-", refused(400), true },
        { "GET", "/stream-00000000000000000000000000000000", {}, refused(403), true },
        { "GET", "/" + token + "x", {}, refused(403), true },
        { "GET", "/" + token + "?t=1", {}, refused(403), true },
    };
    // Every request must reach the responder exactly once, refusals included.
    for (auto const& c : cases) {
        auto const label = c.method + " " + c.path + (c.range ? " Range: " + *c.range : "");
        auto const answer = ask(c.method, c.path, c.range);
        expect_response(answer.response, c.expected, label);
        EXPECT_EQ(answer.on_caller_thread, c.on_caller_thread) << label;
        EXPECT_EQ(answer.calls, 1) << label;
    }
}

// The Content-Type comes from the file extension, matched without regard to case; files with other
// extensions, or with none, get 415 for both HEAD and GET.
TEST_F(Stream, ContentTypeFollowsTheFormat)
{
    struct Case {
        std::string name;
        std::optional<std::string> mime; // none: not streamed
    };
    Case const cases[] = {
        { "a.pdf", std::string(pdf) },
        { "b.docx", std::string(word) },
        { "c.png", "image/png" },
        { "d.PNG", "image/png" },
        { "e.jpeg", "image/jpeg" },
        { "f.svg", "image/svg+xml" },
        { "g.avif", "image/avif" },
        { "h.md", std::nullopt },
        { "i.txt", std::nullopt },
        { "j.html", std::nullopt },
        { "k.mdx", std::nullopt },
        { "README", std::nullopt },
        { "l.zip", std::nullopt },
    };
    auto const bytes = pattern(64);
    for (auto const& c : cases) {
        auto const token = token_for(write(c.name, bytes));
        for (std::string method : { "HEAD", "GET" }) {
            auto const answer = ask(method, "/" + token);
            auto const expected = c.mime ? whole(*c.mime, bytes, method == "HEAD") : refused(415);
            expect_response(answer.response, expected, method + " " + c.name);
        }
    }
}

// Sparse files let limit-sized files exist without using disk. The limit is checked before the
// range, so an oversized file is 413 with or without bytes=-4. Within the limit, a plain HEAD
// announces the whole size, and bytes=-4 gives a 206 of length 4.
TEST_F(Stream, SizeLimitsPerFormat)
{
    struct Case {
        std::string name;
        std::uint64_t size;
        int status;
    };
    Case const cases[] = {
        { "at.png", image_limit, 200 },
        { "over.png", image_limit + 1, 413 },
        { "over.jpg", image_limit + 1, 413 },
        { "big.gif", document_limit, 413 },
        { "at.pdf", document_limit, 200 },
        { "over.pdf", document_limit + 1, 413 },
        { "at.docx", document_limit, 200 },
        { "over.docx", document_limit + 1, 413 },
    };
    for (auto const& c : cases) {
        auto const token = token_for(sparse(c.name, c.size));
        for (std::optional<std::string> range : { std::optional<std::string>(), std::optional<std::string>("bytes=-4") }) {
            auto const answer = ask("HEAD", "/" + token, range);
            std::string const label = c.name + (range ? " with range" : "");
            if (c.status == 413) {
                expect_response(answer.response, refused(413), label);
                continue;
            }
            auto const& headers = answer.response.headers;
            EXPECT_EQ(answer.response.status, range ? 206 : c.status) << label;
            ASSERT_GE(headers.size(), 3u) << label;
            // headers[2] is Content-Length in content_headers order.
            EXPECT_EQ(headers[2], (Header { "Content-Length", range ? "4" : std::to_string(c.size) })) << label;
        }
    }
}

// Reads an image-limit-sized sparse file in full: its hole reads as zero bytes and its last four
// are tail, so bytes=-6 gives two zeros followed by tail.
TEST_F(Stream, ImageExactlyAtTheLimitIsServedWhole)
{
    auto const token = token_for(sparse("at.png", image_limit));
    auto const answer = ask("GET", "/" + token);
    EXPECT_EQ(answer.response.status, 200);
    EXPECT_EQ(answer.response.headers, content_headers("image/png", image_limit));
    ASSERT_EQ(answer.response.body.size(), image_limit);
    EXPECT_EQ(answer.response.body.substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(answer.response.body.substr(image_limit - 4), "tail");

    auto const tail = ask("GET", "/" + token, "bytes=-6");
    EXPECT_EQ(tail.response.body, std::string("\0\0tail", 6));
}

TEST_F(Stream, EmptyFileIsWholeButHasNoRange)
{
    auto const token = token_for(write("empty.pdf", ""));
    expect_response(ask("GET", "/" + token).response, whole(pdf, ""), "GET");
    expect_response(ask("HEAD", "/" + token).response, whole(pdf, "", true), "HEAD");
    expect_response(ask("GET", "/" + token, "bytes=0-").response, unsatisfiable(0), "GET range");
    expect_response(ask("GET", "/" + token, "bytes=-1").response, unsatisfiable(0), "GET suffix");
}

// The broker is consulted on every request, so revoking the path turns the same token into a 403
// at once, while OPTIONS still gets 204.
TEST_F(Stream, EveryRequestLooksTheTokenUpAgain)
{
    auto const bytes = pattern(100);
    auto const path = write("doc.pdf", bytes);
    auto const token = token_for(path);
    expect_response(ask("GET", "/" + token).response, whole(pdf, bytes), "before");

    broker_.revoke_path(path.string());
    for (std::string method : { "GET", "HEAD" })
        expect_response(ask(method, "/" + token, "bytes=0-").response, refused(403), method + " after revoke");
    // Preflights do not depend on the token.
    expect_response(ask("OPTIONS", "/" + token).response, refused(204), "OPTIONS after revoke");

    // A new grant issues a new token; the old one stays dead.
    auto const renewed = token_for(path);
    // Granting again issues a different token, and the old one stays refused.
    EXPECT_NE(renewed, token);
    expect_response(ask("GET", "/" + renewed).response, whole(pdf, bytes), "renewed");
    expect_response(ask("GET", "/" + token).response, refused(403), "old token");
}

// Each file is replaced after its token was issued. A removed file is 404, and a directory or FIFO
// under the granted name is 413 for both methods, with or without a range. Sizes are read per
// request: the grown file is served at 300 bytes and the shrunk one at 10. So bytes=50- is 416
// naming 10, and bytes=-4 covers 6 to 9.
TEST_F(Stream, FileChangedAfterTheTokenWasIssued)
{
    auto const bytes = pattern(100);
    auto const gone = token_for(write("gone.pdf", bytes));
    auto const folder = token_for(write("folder.pdf", bytes));
    auto const pipe = token_for(write("pipe.png", bytes));
    auto const grown = token_for(write("grown.docx", bytes));
    auto const shrunk = token_for(write("shrunk.pdf", bytes));

    fs::remove(root_ / "gone.pdf");
    fs::remove(root_ / "folder.pdf");
    fs::create_directory(root_ / "folder.pdf");
    fs::remove(root_ / "pipe.png");
    ASSERT_EQ(::mkfifo((root_ / "pipe.png").c_str(), 0644), 0);
    auto const longer = pattern(300, 7);
    write("grown.docx", longer);
    auto const shorter = pattern(10, 9);
    write("shrunk.pdf", shorter);

    for (std::string method : { "GET", "HEAD" }) {
        for (std::optional<std::string> range : { std::optional<std::string>(), std::optional<std::string>("bytes=0-9") }) {
            std::string const label = method + (range ? " with range" : "");
            expect_response(ask(method, "/" + gone, range).response, refused(404), "gone " + label);
            expect_response(ask(method, "/" + folder, range).response, refused(413), "folder " + label);
            expect_response(ask(method, "/" + pipe, range).response, refused(413), "pipe " + label);
        }
    }
    // The size is taken when the request arrives.
    expect_response(ask("GET", "/" + grown).response, whole(word, longer), "grown");
    expect_response(ask("GET", "/" + shrunk, "bytes=50-").response, unsatisfiable(10), "shrunk");
    expect_response(ask("GET", "/" + shrunk, "bytes=-4").response, partial(pdf, shorter, 6, 9), "shrunk suffix");
}

// read_span returns exactly count bytes from start or nothing. A short read, a start past the end,
// or a start plus count that would overflow, as with max and 1 or 1 and max, all yield nullopt. A
// count of 0 at the end yields an empty string.
TEST_F(Stream, ReadSpanIsExactOrNothing)
{
    auto const bytes = pattern(10);
    auto const file = write("ten.pdf", bytes);
    fs::create_directory(root_ / "folder");
    ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0644), 0);

    struct Case {
        fs::path path;
        std::uint64_t start, count;
        std::optional<std::string> expected;
    };
    Case const cases[] = {
        { file, 0, 10, bytes },
        { file, 3, 4, bytes.substr(3, 4) },
        { file, 9, 1, bytes.substr(9) },
        { file, 10, 0, "" },
        { file, 0, 11, std::nullopt },
        { file, 5, 6, std::nullopt },
        { file, 10, 1, std::nullopt },
        { file, max, 1, std::nullopt },
        { file, 1, max, std::nullopt },
        { root_ / "missing.pdf", 0, 1, std::nullopt },
        { root_ / "folder", 0, 1, std::nullopt },
        // A FIFO neither blocks the reader nor passes for a file.
        { root_ / "pipe", 0, 1, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(read_span(c.path, c.start, c.count), c.expected)
            << c.path << " from " << c.start << " count " << c.count;
}

// Four threads each send twelve requests through the shared broker_; each request keeps its own
// Pending, so a mixed-up answer shows as a wrong body.
TEST_F(Stream, ConcurrentRequestsEachGetTheirOwnBytes)
{
    auto const big = pattern(1 << 20, 3);
    auto const small = pattern(5000, 11);
    auto const big_token = token_for(write("big.pdf", big));
    auto const small_token = token_for(write("small.png", small));

    struct Expected {
        Request request;
        Response response;
        // Built on the test thread, so on_caller_thread is false for answers sent from any other
        // thread.
        Pending pending {};
    };
    constexpr int per_thread = 12;
    constexpr int threads = 4;
    std::vector<std::vector<Expected>> expected(threads);
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < per_thread; ++i) {
            // For t=1 and i=2: start = (65537 + 8198) mod 1048576 = 73735, and end = 73735 + 15838
            // = 89573, clamped to the last byte 1048575 when larger.
            std::uint64_t const start = std::uint64_t(t * 65537 + i * 4099) % big.size();
            std::uint64_t const end = std::min<std::uint64_t>(start + std::uint64_t(i * 7919), big.size() - 1);
            // Every fourth request fetches the small file whole, the next fetches the big file
            // whole, and the other two fetch a range of it.
            if (i % 4 == 0)
                expected[t].push_back({ { "GET", "/" + small_token, {} }, whole("image/png", small) });
            else if (i % 4 == 1)
                expected[t].push_back({ { "GET", "/" + big_token, {} }, whole(pdf, big) });
            else
                expected[t].push_back({ { "GET", "/" + big_token, "bytes=" + std::to_string(start) + "-" + std::to_string(end) },
                    partial(pdf, big, start, end) });
        }
    }

    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            for (auto& entry : expected[t])
                serve_token_request(broker_, entry.request, entry.pending.responder());
        });
    }
    // Joining only waits for the calls to return; the GET answers may still be pending and are
    // collected afterwards.
    for (auto& caller : callers)
        caller.join();

    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < per_thread; ++i) {
            auto const answer = expected[t][i].pending.wait();
            auto const label = "caller " + std::to_string(t) + " request " + std::to_string(i);
            expect_response(answer.response, expected[t][i].response, label);
            EXPECT_FALSE(answer.on_caller_thread) << label;
            EXPECT_EQ(answer.calls, 1) << label;
        }
    }
}
