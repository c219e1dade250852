/*
 * Exercises the document commands on real files in a temporary folder, with an AppState from
 * memory_state(): natural_cmp ordering and its helpers, read_document, write_document and
 * write_document_base64, file_fingerprint, list_sibling_images and authorize_existing_for_read.
 * Every read or write goes through state_->broker, so a test first grants a path as opening would
 * (granted) or as a save dialog would (save_target). The checks then cover the JSON answer, the
 * bytes on disk, the file mode, and the error kind and message of each refusal.
 */
#include "commands/document_io.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "access/authorize.h"
#include "app/state.h"
#include "memory_state.h"
#include "temp_dir.h"

using namespace tessel;
using namespace tessel::commands;
namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

using tessel::test::memory_state;

using tessel::test::read_bytes;

class Documents : public ::testing::Test {
protected:
    // Writes content in binary mode, creating parent folders first so names such as "album/a.png"
    // work.
    fs::path file(std::string const& name, std::string_view content)
    {
        auto const path = root_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A file of `size` bytes that takes no room on disk.
    fs::path sparse(std::string const& name, off_t size)
    {
        auto const path = root_ / name;
        // O_TRUNC then ftruncate gives a file of exactly size bytes with no data written; calling
        // it again on the same name resizes that file, which is how the limit tests go one byte
        // over.
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return path;
    }

    fs::path granted(std::string const& name, std::string_view content)
    {
        auto const path = file(name, content);
        // Grants the file as opened through the app; save_target below uses grant_normalized
        // instead, which the tests apply to targets that do not exist yet.
        EXPECT_TRUE(state_->broker.grant_existing_file_path(path));
        return path;
    }

    // What a save dialog does for a chosen target.
    fs::path save_target(std::string const& name)
    {
        auto const path = root_ / name;
        state_->broker.grant_normalized(path);
        return path;
    }

    void set_view(fs::path const& path, char const* view, char const* meta)
    {
        // Inserts a recent_files row with a fixed display name, format and open time; a null view
        // or meta binds SQL NULL, and ASSERT_EQ inside the lambda returns only from the lambda.
        state_->db.with([&](sqlite3* connection) {
            sqlite3_stmt* statement = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(connection,
                          "INSERT INTO recent_files (path, display_name, format, opened_at, last_view, view_meta) "
                          "VALUES (?1, 'x', 'md', 1, ?2, ?3)",
                          -1, &statement, nullptr),
                SQLITE_OK);
            sqlite3_bind_text(statement, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            view ? sqlite3_bind_text(statement, 2, view, -1, SQLITE_TRANSIENT) : sqlite3_bind_null(statement, 2);
            meta ? sqlite3_bind_text(statement, 3, meta, -1, SQLITE_TRANSIENT) : sqlite3_bind_null(statement, 3);
            EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
            sqlite3_finalize(statement);
        });
    }

    // Sorted file names in the root, used to show that a write leaves no other file behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (auto const& entry : fs::directory_iterator(root_))
            found.push_back(entry.path().filename().string());
        std::ranges::sort(found);
        return found;
    }

    // dir_ is declared before root_, which is computed from it, and root_ is canonical so expected
    // paths match the canonical paths that reads and listings answer.
    test::TempDir dir_ { "tessel-document-io" };
    fs::path const root_ = fs::canonical(dir_.path());
    std::unique_ptr<AppState> state_ = memory_state();
};

template <typename T>
TesselError error_of(Result<T> const& result)
{
    // A success becomes a sentinel error of kind Other, so expect_error reports a mismatch instead
    // of calling error() on a value.
    return result ? TesselError { ErrorKind::Other, "(succeeded)" } : result.error();
}

void expect_error(TesselError const& error, ErrorKind kind, std::string_view message)
{
    // Kinds are compared through wire_code; the message is printed when they differ.
    EXPECT_EQ(wire_code(error.kind), wire_code(kind)) << error.message;
    EXPECT_EQ(error.message, message);
}

std::string refusal_text(Result<std::string> const& result)
{
    return result ? std::string("(accepted)") : result.error().message;
}

constexpr std::string_view bom = "\xEF\xBB\xBF";

}

// ---- natural order ----------------------------------------------------------------------

TEST(NaturalOrder, ComparesNumbersByValueAndLettersWithoutCase)
{
    using std::strong_ordering;
    struct Case {
        std::string_view a;
        std::string_view b;
        strong_ordering order;
    };
    Case const cases[] = {
        { "", "", strong_ordering::equal },
        { "", "a", strong_ordering::less },
        { "a", "ab", strong_ordering::less },
        { "a2.png", "a10.png", strong_ordering::less },
        { "file99", "file100", strong_ordering::less },
        { "A1.png", "a01.png", strong_ordering::less }, // equal numbers: more leading zeros is greater
        { "a01.png", "a2.png", strong_ordering::less },
        { "x007", "x7", strong_ordering::greater },
        { "0", "00", strong_ordering::less },
        { "a0b", "a00a", strong_ordering::less }, // the zeros decide before the letters after them
        { "x0", "x", strong_ordering::greater },
        { "a1b2", "a1b10", strong_ordering::less },
        { "99999999999999999999999", "100000000000000000000000", strong_ordering::less }, // past 64 bits
        { "12345678901234567890", "12345678901234567891", strong_ordering::less },
        { "README", "readme", strong_ordering::equal },
        { "Z", "a", strong_ordering::greater },
        { "_", "A", strong_ordering::less }, // 'A' folds to 'a' (0x61) before comparing with '_' (0x5F)
        { "a-1", "a_1", strong_ordering::less },
        { "\xc3\x89", "\xc3\xa9", strong_ordering::less }, // É and é: only ASCII folds
        { "\xc3\xa4", "z", strong_ordering::greater }, // ä after z by code point
        { "\xe4\xb8\xad", "\xf0\x9f\x98\x80", strong_ordering::less }, // U+4E2D before U+1F600
        { "\xff", "\xef\xbf\xbd", strong_ordering::equal }, // an invalid byte counts as U+FFFD
        { "\x80", "\xc3\xa9", strong_ordering::greater }, // ... which is above é, unlike the raw byte
        { "\xd9\xa3", "4", strong_ordering::greater }, // Arabic-Indic three is not an ASCII digit
        { "img 2", "img 2", strong_ordering::equal },
        { "a 10", "a 9", strong_ordering::greater },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(natural_cmp(c.a, c.b), c.order) << '"' << c.a << "\" vs \"" << c.b << '"';
        // Swapping the arguments must reverse the answer: 0 <=> (order <=> 0) turns less into
        // greater, greater into less, and keeps equal.
        EXPECT_EQ(natural_cmp(c.b, c.a), 0 <=> (c.order <=> 0)) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST(NaturalOrder, SortsAFolderListing)
{
    std::vector<std::string> names { "b.png", "a10.png", "a2.png", "A1.png", "a01.png", "a1.png", "a001.png", "B.png" };
    // "A1.png" and "a1.png" compare equal, so stable_sort keeps their input order (A1 at index 3
    // before a1 at index 5), and the same holds for "b.png" before "B.png".
    std::ranges::stable_sort(names, [](auto const& a, auto const& b) { return natural_cmp(a, b) < 0; });
    std::vector<std::string> const expected { "A1.png", "a1.png", "a01.png", "a001.png", "a2.png", "a10.png", "b.png", "B.png" };
    EXPECT_EQ(names, expected);
}

TEST(NaturalOrder, TakeDigitsConsumesOneRun)
{
    std::size_t position = 3;
    // From index 3, "0123" is taken and position moves to 7, just past the run; at 7 the next
    // character is a letter, so nothing is taken and position stays.
    EXPECT_EQ(take_digits("abc0123def45", position), "0123");
    EXPECT_EQ(position, 7u);
    EXPECT_EQ(take_digits("abc0123def45", position), "");
    EXPECT_EQ(position, 7u);
    position = 10;
    EXPECT_EQ(take_digits("abc0123def45", position), "45");
    EXPECT_EQ(position, 12u);
}

TEST(NaturalOrder, FileNamesAsText)
{
    EXPECT_EQ(file_name_lossy("/photos/b\xff" "c.png"), "b\xef\xbf\xbd" "c.png");
    EXPECT_EQ(file_name_lossy("/photos/\xc3\xa9t\xc3\xa9.png"), "\xc3\xa9t\xc3\xa9.png");
    // A path with no file name, such as the root, gives an empty string.
    EXPECT_EQ(file_name_lossy("/"), "");
}

// ---- read_document ----------------------------------------------------------------------

TEST_F(Documents, ReadsATextDocumentWithEveryKeyInOrder)
{
    auto const path = granted("notes.md", "# Title\n");
    struct timespec const times[2] = { { 0, 0 }, { 1'700'000'000, 123'999'999 } };
    // times[0] sets the access time to zero and times[1] the modification time; 1'700'000'000 s
    // plus 123'999'999 ns becomes mtime_ms 1'700'000'000'123, so sub-millisecond digits are
    // dropped, not rounded.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    fs::create_symlink(path, root_ / "link.md");

    // Read through a symlink, the answer's path is the target file, not the link.
    auto const document = read_document(*state_, (root_ / "link.md").string());
    ASSERT_TRUE(document) << document.error().message;
    ordered_json const expected = {
        { "path", path.string() },
        { "content", "# Title\n" },
        { "last_view", nullptr },
        { "view_meta", nullptr },
        { "lossy", false },
        { "encoding", "UTF-8" },
        { "mtime_ms", 1'700'000'000'123 },
        { "size", 8 },
        { "stream_token", nullptr },
    };
    // Comparing dump() strings checks key order as well as values.
    EXPECT_EQ(document->dump(), expected.dump());
}

TEST_F(Documents, DecodesTextInItsEncoding)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::string content;
        std::string_view encoding;
        bool lossy;
    };
    // A UTF-8 BOM stays in the content, UTF-16 BOMs are removed while decoding, an odd trailing
    // byte in UTF-16LE becomes a replacement character and sets lossy, and in each case size
    // counts the file's bytes before decoding.
    Case const cases[] = {
        { "bom.md", std::string(bom) + "caf\xc3\xa9", std::string(bom) + "caf\xc3\xa9", "UTF-8", false },
        { "utf16.txt", std::string("\xff\xfe" "c\0a\0f\0\xe9\0", 10), "caf\xc3\xa9", "UTF-16LE", false },
        { "utf16be.txt", std::string("\xfe\xff\0c\0a\0f\0\xe9", 10), "caf\xc3\xa9", "UTF-16BE", false },
        { "odd.txt", std::string("\xff\xfe" "A\0B", 5), "A\xef\xbf\xbd", "UTF-16LE", true },
        { "french.txt",
            "Le c\xe9l\xe8" "bre th\xe9\xe2tre fran\xe7" "ais a \xe9t\xe9 r\xe9nov\xe9 : o\xf9 est la f\xea" "te ? "
            "Les \xe9l\xe8ves ont visit\xe9 le ch\xe2teau pr\xe8s de la for\xeat. \xc0 bient\xf4t, "
            "na\xefve et d\xe9j\xe0 ma\xeetre de son \xe9tat.",
            "Le c\xc3\xa9l\xc3\xa8" "bre th\xc3\xa9\xc3\xa2tre fran\xc3\xa7" "ais a \xc3\xa9t\xc3\xa9 r\xc3\xa9nov\xc3\xa9 : o\xc3\xb9 est la f\xc3\xaa" "te ? "
            "Les \xc3\xa9l\xc3\xa8ves ont visit\xc3\xa9 le ch\xc3\xa2teau pr\xc3\xa8s de la for\xc3\xaat. \xc3\x80 bient\xc3\xb4t, "
            "na\xc3\xafve et d\xc3\xa9j\xc3\xa0 ma\xc3\xaetre de son \xc3\xa9tat.",
            "windows-1252", false },
        { "empty.html", "", "", "UTF-8", false },
    };
    for (auto const& c : cases) {
        auto const path = granted(c.name, c.bytes);
        auto const document = read_document(*state_, path.string());
        ASSERT_TRUE(document) << c.name << ": " << document.error().message;
        EXPECT_EQ((*document)["content"], c.content) << c.name;
        EXPECT_EQ((*document)["encoding"], c.encoding) << c.name;
        EXPECT_EQ((*document)["lossy"], c.lossy) << c.name;
        EXPECT_EQ((*document)["size"], c.bytes.size()) << c.name;
    }
}

TEST_F(Documents, BinaryFormatsCarryAStreamTokenInsteadOfContent)
{
    struct Case {
        std::string name;
        std::string_view encoding;
    };
    // Images report encoding "binary" while pdf and docx report UTF-8; none carries content, and
    // the broker maps each token back to the file's path.
    Case const cases[] = { { "photo.PNG", "binary" }, { "paper.pdf", "UTF-8" }, { "letter.docx", "UTF-8" } };
    for (auto const& c : cases) {
        auto const path = granted(c.name, "PK\x03\x04 not really");
        auto const document = read_document(*state_, path.string());
        ASSERT_TRUE(document) << c.name << ": " << document.error().message;
        EXPECT_EQ((*document)["content"], "") << c.name;
        EXPECT_EQ((*document)["encoding"], c.encoding) << c.name;
        EXPECT_EQ((*document)["lossy"], false) << c.name;
        auto const token = (*document)["stream_token"];
        ASSERT_TRUE(token.is_string()) << c.name;
        EXPECT_TRUE(token.get<std::string>().starts_with("stream-")) << c.name;
        EXPECT_EQ(state_->broker.lookup_stream_token(token.get<std::string>()), path) << c.name;
    }
}

TEST_F(Documents, LargeTextsTravelApartOnlyWhenAsked)
{
    std::string bytes;
    // Repeats a short line until the text reaches text_handoff::threshold, so the file is at or
    // just past it.
    while (bytes.size() < text_handoff::threshold)
        bytes += "caf\xc3\xa9 au lait\n";
    auto const path = granted("big.txt", bytes);

    auto const inline_document = read_document(*state_, path.string());
    ASSERT_TRUE(inline_document);
    EXPECT_TRUE((*inline_document)["content"] == bytes);
    EXPECT_FALSE(inline_document->contains("content_token"));

    // With the third argument true the text travels through state_->texts: content is empty,
    // content_token is the last key, and take hands the bytes out once, answering nullopt the
    // second time.
    auto const handed = read_document(*state_, path.string(), true);
    ASSERT_TRUE(handed) << handed.error().message;
    EXPECT_EQ((*handed)["content"], "");
    EXPECT_EQ((*handed)["encoding"], "UTF-8");
    EXPECT_EQ((*handed)["size"], bytes.size());
    auto const token = (*handed)["content_token"].get<std::string>();
    EXPECT_EQ(std::prev(handed->end()).key(), "content_token");
    EXPECT_TRUE(text_handoff::take(state_->texts, token) == bytes);
    EXPECT_EQ(text_handoff::take(state_->texts, token), std::nullopt);

    // A text under the threshold stays inline even when a token was welcome.
    auto const small = read_document(*state_, granted("small.txt", "short").string(), true);
    ASSERT_TRUE(small);
    EXPECT_EQ((*small)["content"], "short");
    EXPECT_FALSE(small->contains("content_token"));
}

TEST_F(Documents, SizesAtTheLimitOpenAndOneByteMoreIsRefused)
{
    struct Case {
        std::string name;
        off_t limit;
        std::string_view message;
    };
    // The limits are 20 MiB for text, 50 MiB for images and 150 MiB for Word files; a sparse file
    // of exactly the limit opens.
    Case const cases[] = {
        { "big.md", 20 * 1024 * 1024, "text document is too large to open safely" },
        { "big.png", 50 * 1024 * 1024, "image is too large to open through this build" },
        { "big.docx", 150 * 1024 * 1024, "Word document is too large to open through this build" },
    };
    for (auto const& c : cases) {
        auto const path = sparse(c.name, c.limit);
        ASSERT_TRUE(state_->broker.grant_existing_file_path(path));
        auto const at_limit = read_document(*state_, path.string());
        ASSERT_TRUE(at_limit) << c.name << ": " << at_limit.error().message;
        EXPECT_EQ((*at_limit)["size"], c.limit);
        if (c.name.ends_with(".md")) {
            // For text the whole file, all zero bytes here, is read into content.
            EXPECT_EQ((*at_limit)["content"].get_ref<std::string const&>().size(), std::size_t(c.limit));
        }

        // Regrows the same file one byte past the limit; the existing grant still applies to it.
        sparse(c.name, c.limit + 1);
        expect_error(error_of(read_document(*state_, path.string())), ErrorKind::DocumentTooLarge, c.message);
    }

    // A pdf is streamed, never loaded: no limit here.
    auto const pdf = sparse("huge.pdf", off_t(400) * 1024 * 1024);
    ASSERT_TRUE(state_->broker.grant_existing_file_path(pdf));
    auto const document = read_document(*state_, pdf.string());
    ASSERT_TRUE(document) << document.error().message;
    EXPECT_TRUE((*document)["stream_token"].is_string());
}

TEST_F(Documents, ReadRefusalsAndTheirKinds)
{
    auto const unknown = granted("archive.zip", "PK");
    expect_error(error_of(read_document(*state_, unknown.string())), ErrorKind::UnsupportedFormat,
        "unsupported file type; Tessel does not open this format");

    // Authorisation refusals keep their text but are not classified.
    auto const ungranted = file("secret.md", "x");
    // read_document leaves authorisation and missing-file errors as kind Other, unlike
    // file_fingerprint and list_sibling_images below, which report BrokerDenied and FileNotFound
    // for the same cases.
    expect_error(error_of(read_document(*state_, ungranted.string())), ErrorKind::Other,
        "path is not authorized; open it through Tessel first");
    auto const gone = granted("gone.md", "x");
    fs::remove(gone);
    expect_error(error_of(read_document(*state_, gone.string())), ErrorKind::Other,
        "No such file or directory (os error 2)");
    // A directory is refused with its own message.
    expect_error(error_of(read_document(*state_, root_.string())), ErrorKind::Other, "path is not a file");
}

TEST_F(Documents, PicksUpTheStoredViewState)
{
    auto const both = granted("both.md", "a");
    auto const view_only = granted("view-only.md", "b");
    auto const none = granted("none.md", "c");
    // One document has both view fields, one only last_view, and one no row at all.
    set_view(both, "split", R"({"ratio":0.4})");
    set_view(view_only, "source", nullptr);

    // A failed read yields an empty JSON value instead of stopping the test.
    auto const read = [&](fs::path const& path) { return read_document(*state_, path.string()).value_or(ordered_json()); };
    EXPECT_EQ(read(both)["last_view"], "split");
    EXPECT_EQ(read(both)["view_meta"], R"({"ratio":0.4})");
    EXPECT_EQ(read(view_only)["last_view"], "source");
    EXPECT_TRUE(read(view_only)["view_meta"].is_null());
    EXPECT_TRUE(read(none)["last_view"].is_null());
    EXPECT_TRUE(read(none)["view_meta"].is_null());
}

TEST_F(Documents, ABrokenDatabaseCostsOnlyTheViewState)
{
    auto const path = granted("doc.md", "text");
    // Dropping recent_files makes the view-state query fail while the document file itself is
    // untouched.
    state_->db.with([](sqlite3* connection) { sqlite3_exec(connection, "DROP TABLE recent_files", nullptr, nullptr, nullptr); });

    testing::internal::CaptureStderr();
    auto const document = read_document(*state_, path.string());
    std::string const err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(document) << document.error().message;
    EXPECT_EQ((*document)["content"], "text");
    EXPECT_TRUE((*document)["last_view"].is_null());
    // The read still succeeds with null view fields; the failure goes to stderr with the path and
    // the SQLite message.
    EXPECT_EQ(err, "Tessel: could not read view state for " + path.string() + ": no such table: recent_files\n");
}

// ---- writing ----------------------------------------------------------------------------

TEST_F(Documents, WritingNeedsAGrantedTarget)
{
    auto const existing = file("elsewhere.md", "old");
    // An existing file never granted is refused and keeps its old content, and the refused base64
    // target is never created.
    expect_error(error_of(write_document(*state_, existing.string(), "new", std::nullopt)), ErrorKind::BrokerDenied,
        "path is not authorized; choose it through Tessel first");
    expect_error(error_of(write_document_base64(*state_, (root_ / "new.png").string(), "AAAA")), ErrorKind::BrokerDenied,
        "path is not authorized; choose it through Tessel first");
    EXPECT_EQ(read_bytes(existing), "old");
    EXPECT_FALSE(fs::exists(root_ / "new.png"));
    // A target inside a missing folder is reported as FileNotFound rather than as a refusal.
    expect_error(error_of(write_document(*state_, (root_ / "no-folder" / "a.md").string(), "x", std::nullopt)),
        ErrorKind::FileNotFound, "No such file or directory (os error 2)");
}

TEST_F(Documents, WritesANewFileAndRemembersItAsSaved)
{
    // With umask 027 a new file gets 0666 & ~027 = 0640; the mask is restored right after the
    // write so later tests keep the process default.
    mode_t const mask = ::umask(027);
    auto const target = save_target("fresh.md");
    auto const written = write_document(*state_, target.string(), "# Fresh\n", std::nullopt);
    ::umask(mask);

    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, "UTF-8");
    EXPECT_EQ(read_bytes(target), "# Fresh\n");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only fresh.md is in the folder, so the save leaves no other file behind.
    EXPECT_EQ(names(), std::vector<std::string> { "fresh.md" });
    // After the save the target can be granted again as a saved target.
    EXPECT_TRUE(state_->broker.regrant_saved_target(target));
}

TEST_F(Documents, RewritingKeepsAPrivateFilePrivate)
{
    auto const target = file("private.md", "old");
    // With umask 022 a new file would get 0644, so the kept 0600 shows the old mode carries over
    // to the rewritten file.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    state_->broker.grant_normalized(target);
    mode_t const mask = ::umask(022);
    auto const written = write_document(*state_, target.string(), "new", std::nullopt);
    ::umask(mask);
    ASSERT_TRUE(written) << written.error().message;
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(read_bytes(target), "new");
    EXPECT_EQ(names(), std::vector<std::string> { "private.md" });
}

TEST_F(Documents, WritesInTheRequestedEncodingOrFallsBackToUtf8)
{
    struct Case {
        std::optional<std::string> label;
        std::string content;
        std::string bytes;
        std::string_view answer;
    };
    // Labels are trimmed and matched without regard to case, "latin1" answers windows-1252, and
    // the answer names the encoding reported for the write.
    Case const cases[] = {
        { std::nullopt, "caf\xc3\xa9", "caf\xc3\xa9", "UTF-8" },
        { "", "caf\xc3\xa9", "caf\xc3\xa9", "UTF-8" },
        { "  utf-8\t", "caf\xc3\xa9", "caf\xc3\xa9", "UTF-8" },
        { "windows-1252", "caf\xc3\xa9", "caf\xe9", "windows-1252" },
        { "latin1", "caf\xc3\xa9", "caf\xe9", "windows-1252" },
        { "shift_jis", "\xe6\x97\xa5\xe6\x9c\xac", "\x93\xfa\x96\x7b", "Shift_JIS" },
        // An emoji has no Shift_JIS form: the whole document goes out as UTF-8.
        { "shift_jis", "\xe6\x97\xa5\xf0\x9f\x98\x80", "\xe6\x97\xa5\xf0\x9f\x98\x80", "UTF-8" },
        // UTF-16 labels write UTF-8, as browsers do.
        { "utf-16le", "abc", "abc", "UTF-16LE" },
    };
    // All cases write the same target in turn, so after the loop it holds the last case's bytes,
    // "abc".
    auto const target = save_target("encoded.txt");
    for (auto const& c : cases) {
        auto const written = write_document(*state_, target.string(), c.content, c.label);
        ASSERT_TRUE(written) << c.label.value_or("(none)") << ": " << written.error().message;
        EXPECT_EQ(*written, c.answer) << c.label.value_or("(none)");
        EXPECT_EQ(read_bytes(target), c.bytes) << c.label.value_or("(none)");
    }

    // An unknown label is refused with the trimmed label in the message, and the file keeps its
    // previous bytes.
    expect_error(error_of(write_document(*state_, target.string(), "x", " no-such-thing ")), ErrorKind::Encoding,
        "unknown text encoding: no-such-thing");
    EXPECT_EQ(read_bytes(target), "abc");
}

TEST_F(Documents, TextWritesStopAtTheLimit)
{
    auto const target = save_target("big.txt");
    std::string content(20 * 1024 * 1024, 'a');
    // Exactly 20 MiB of content is accepted.
    ASSERT_TRUE(write_document(*state_, target.string(), content, std::nullopt));
    EXPECT_EQ(fs::file_size(target), content.size());

    content += 'b';
    expect_error(error_of(write_document(*state_, target.string(), content, std::nullopt)), ErrorKind::Io,
        "text document is too large to save safely");
    // The refused write leaves the previous 20 MiB file as it was.
    EXPECT_EQ(fs::file_size(target), content.size() - 1);
    // windows-1252 shrinks "é" to one byte: the limit counts the bytes written.
    std::string accented;
    // 11 Mi copies of the two-byte é make 22 MiB of input, over the limit, but windows-1252 writes
    // each as one byte, so 11 MiB reach the disk and the write passes.
    for (int i = 0; i < 11 * 1024 * 1024; ++i)
        accented += "\xc3\xa9";
    auto const written = write_document(*state_, target.string(), accented, "windows-1252");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(fs::file_size(target), 11u * 1024 * 1024);
}

TEST_F(Documents, WritesBase64Bytes)
{
    auto const target = save_target("pixel.png");
    // The base64 text is decoded and the bytes written as they are; the target then counts as a
    // saved target.
    auto const written = write_document_base64(*state_, target.string(), "iVBORw0KGgo=");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(read_bytes(target), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(state_->broker.regrant_saved_target(target));

    // Missing padding, a trailing newline, an inner space and a changed last character are each
    // refused with kind io, and the file keeps its earlier bytes.
    for (std::string_view bad : { "iVBORw0KGgo", "iVBORw0KGgo=\n", "iVBO Rw0KGgo=", "iVBORw0KGgp=" }) {
        auto const refused = write_document_base64(*state_, target.string(), std::string(bad));
        EXPECT_EQ(wire_code(error_of(refused).kind), "io") << bad;
        EXPECT_EQ(read_bytes(target), "\x89PNG\r\n\x1a\n") << bad;
    }

    // A base64 text of 200 MiB plus 4 characters is refused, and no other file appears.
    std::string const oversized(200u * 1024 * 1024 + 4, 'A');
    expect_error(error_of(write_document_base64(*state_, target.string(), oversized)), ErrorKind::Io,
        "binary document is too large to save through this build");
    EXPECT_EQ(names(), std::vector<std::string> { "pixel.png" });
}

// ---- fingerprint ------------------------------------------------------------------------

TEST_F(Documents, FingerprintOfAGrantedFile)
{
    auto const path = granted("watched.md", "12345");
    struct timespec const times[2] = { { 0, 0 }, { 1'234'567'890, 999'999'999 } };
    // As before the nanoseconds are truncated: 1'234'567'890 s plus 999'999'999 ns gives
    // 1234567890999 ms, not a rounded-up second.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    auto const fingerprint = file_fingerprint(*state_, path.string());
    ASSERT_TRUE(fingerprint) << fingerprint.error().message;
    EXPECT_EQ(fingerprint->dump(), R"({"mtime_ms":1234567890999,"size":5})");

    // An ungranted file is BrokerDenied, and once removed the granted file is FileNotFound.
    expect_error(error_of(file_fingerprint(*state_, file("other.md", "").string())), ErrorKind::BrokerDenied,
        "path is not authorized; open it through Tessel first");
    fs::remove(path);
    expect_error(error_of(file_fingerprint(*state_, path.string())), ErrorKind::FileNotFound,
        "No such file or directory (os error 2)");
}

// ---- sibling images ---------------------------------------------------------------------

TEST_F(Documents, ListsTheImagesOfTheFolderInNaturalOrder)
{
    // The album mixes names that differ in case and leading zeros with files that are not images
    // or only look like them.
    for (char const* name : { "a2.png", "a10.png", "A1.png", "a01.png", "b.png", "c.JPG", "notes.md", "photo.png.txt" })
        file(std::string("album/") + name, "x");
    // A directory with an image name, plus symlinks pointing outside the album, inside it, by a
    // relative path and nowhere; none of them appears in the listing.
    fs::create_directory(root_ / "album" / "folder.png");
    file("elsewhere/outside.png", "x");
    fs::create_symlink(root_ / "elsewhere" / "outside.png", root_ / "album" / "0-outside.png");
    fs::create_symlink(root_ / "album" / "a2.png", root_ / "album" / "z-link.png");
    fs::create_symlink("a10.png", root_ / "album" / "relative-link.png");
    fs::create_symlink(root_ / "album" / "missing.png", root_ / "album" / "broken.png");

    auto const album = root_ / "album";
    ASSERT_TRUE(state_->broker.grant_existing_file_path(album / "b.png"));
    auto const listed = list_sibling_images(*state_, (album / "b.png").string());
    ASSERT_TRUE(listed) << listed.error().message;
    std::vector<std::string> expected;
    for (char const* name : { "A1.png", "a01.png", "a2.png", "a10.png", "b.png", "c.JPG" })
        expected.push_back((album / name).string());
    // The listing holds only the folder's regular image files, matched regardless of case, in
    // natural order, the opened file included.
    EXPECT_EQ(*listed, expected);
    // Every listed image is granted, but the target of the outside symlink is not.
    for (auto const& path : expected)
        EXPECT_TRUE(state_->broker.is_granted_normalized(path)) << path;
    EXPECT_FALSE(state_->broker.is_granted_normalized(root_ / "elsewhere" / "outside.png"));
}

TEST_F(Documents, SiblingListingNeedsAGrant)
{
    auto const image = file("one.png", "x");
    // Listing needs the opened file granted, and a missing file gives FileNotFound.
    expect_error(error_of(list_sibling_images(*state_, image.string())), ErrorKind::BrokerDenied,
        "path is not authorized; open it through Tessel first");
    expect_error(error_of(list_sibling_images(*state_, (root_ / "none.png").string())), ErrorKind::FileNotFound,
        "No such file or directory (os error 2)");
}

TEST_F(Documents, AuthorisationAnswersTheCanonicalPath)
{
    auto const path = granted("a.md", "x");
    // A path with a "." component is answered as the canonical path granted earlier.
    EXPECT_EQ(authorize_existing_for_read(state_->broker, root_ / "." / "a.md"), path.string());
    // refusal_text turns a refusal into its message so it can be compared directly.
    EXPECT_EQ(refusal_text(authorize_existing_for_read(state_->broker, file("b.md", "y"))),
        "path is not authorized; open it through Tessel first");
}
