/*
 * Checks the document format table: format_of and image_mime classify file names, stream_mime
 * gives the type for streamed files, and FORMATS, OPENABLE and TEXT expose the table's rows and
 * extension lists. The last test ties the compiled table to the front end's TSV file byte for
 * byte.
 */
#include "documents/document_formats.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace tessel::documents;

namespace {

// Reads a file whole; a failed open is reported as a test failure but still returns an empty
// string, so the caller's comparison fails too.
std::string read_bytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Case {
    std::string path;
    std::string_view format;
    std::optional<std::string> image;
};

}

TEST(DocumentFormats, ClassifiesFileNames)
{
    // Classification goes by the last extension, ignoring case: names without an extension are
    // txt, "draft." with an empty extension and "archive.tar.gz" are unknown, a trailing "/" or
    // "/." still reads the last component while ".." does not, and an extension that is not valid
    // UTF-8 falls back to txt while a valid non-ASCII one is unknown.
    std::vector<Case> const cases {
        { "notes.md", "md", std::nullopt },
        { "NOTES.MD", "md", std::nullopt },
        { "Photo.JPG", "image", "image/jpeg" },
        { "a.jpeg", "image", "image/jpeg" },
        { "icon.svg", "image", "image/svg+xml" },
        { "favicon.Ico", "image", "image/x-icon" },
        { "README", "txt", std::nullopt },
        { "Makefile", "txt", std::nullopt },
        { ".gitignore", "txt", std::nullopt },
        { ".env", "txt", std::nullopt },
        { "x.env", "txt", std::nullopt },
        { "build.dockerfile", "txt", std::nullopt },
        { "x.Dockerfile", "txt", std::nullopt },
        { "archive.zip", "unknown", std::nullopt },
        { "draft.", "unknown", std::nullopt },
        { "draft", "txt", std::nullopt },
        { "..foo", "unknown", std::nullopt },
        { "..md", "md", std::nullopt },
        { "page.HTM", "html", std::nullopt },
        { "deck.doc", "unknown", std::nullopt },
        { "deck.docx", "docx", std::nullopt },
        { "report.pdf", "pdf", std::nullopt },
        { "story.mdx", "mdx", std::nullopt },
        { "/home/me/dir.md/", "md", std::nullopt },
        { "dir/notes.md/.", "md", std::nullopt },
        { "dir.png/..", "txt", std::nullopt },
        { "..", "txt", std::nullopt },
        { "/", "txt", std::nullopt },
        { "archive.tar.gz", "unknown", std::nullopt },
        { "data.JSON5", "txt", std::nullopt },
        { "caf\xC3\xA9.\xC3\xA9", "unknown", std::nullopt },
        { "bad.\xFF", "txt", std::nullopt },
        { "bad.m\xC3", "txt", std::nullopt },
        { "surrogate.\xED\xA0\x80", "txt", std::nullopt },
        { "bad\xFF.md", "md", std::nullopt },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(format_of(c.path), c.format) << c.path;
        EXPECT_EQ(image_mime(c.path), c.image) << c.path;
    }
}

TEST(DocumentFormats, StreamTypesOnlyForImagesPdfAndWord)
{
    // Only image, pdf and docx names get a stream type, with the extension matched regardless of
    // case.
    EXPECT_EQ(stream_mime(std::filesystem::path("Photo.PNG")), "image/png");
    EXPECT_EQ(stream_mime(std::filesystem::path("a.avif")), "image/avif");
    EXPECT_EQ(stream_mime(std::filesystem::path("report.pdf")), "application/pdf");
    EXPECT_EQ(stream_mime(std::filesystem::path("letter.docx")),
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    EXPECT_EQ(stream_mime(std::filesystem::path("notes.md")), std::nullopt);
    EXPECT_EQ(stream_mime(std::filesystem::path("page.html")), std::nullopt);
    EXPECT_EQ(stream_mime(std::filesystem::path("README")), std::nullopt);
    EXPECT_EQ(stream_mime(std::filesystem::path("x.zip")), std::nullopt);
}

TEST(DocumentFormats, TableShape)
{
    auto const& formats = FORMATS();
    ASSERT_EQ(formats.size(), 86u);
    std::vector<std::string> const known { "md", "mdx", "txt", "pdf", "html", "docx", "image" };
    for (auto const& entry : formats) {
        EXPECT_NE(std::ranges::find(known, entry.format), known.end()) << entry.extension;
        // A row has a MIME type exactly when its format is image, pdf or docx, and every extension
        // is stored in lower case.
        EXPECT_EQ(entry.mime.has_value(), entry.format == "image" || entry.format == "pdf" || entry.format == "docx")
            << entry.extension;
        for (char c : entry.extension)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << entry.extension;
    }

    auto const& openable = OPENABLE();
    // OPENABLE has as many entries as the table has rows, starting with the markdown extensions
    // and ending with avif.
    ASSERT_EQ(openable.size(), 86u);
    EXPECT_EQ(std::vector(openable.begin(), openable.begin() + 4),
        (std::vector<std::string> { "md", "markdown", "mdx", "txt" }));
    EXPECT_EQ(openable.back(), "avif");

    auto const& text = TEXT();
    // TEXT holds 70 entries; both ends are checked to pin its order.
    ASSERT_EQ(text.size(), 70u);
    EXPECT_EQ(std::vector(text.begin(), text.begin() + 3), (std::vector<std::string> { "txt", "text", "log" }));
    EXPECT_EQ(std::vector(text.end() - 3, text.end()), (std::vector<std::string> { "r", "dockerfile", "makefile" }));
}

TEST(DocumentFormats, CompiledFromTheTableTheFrontEndReads)
{
    // One table for both halves: the build compiles in the front end's file, byte for byte.
    std::string const table = read_bytes(TESSEL_SOURCE_DIR "/web/shell/document_formats.tsv");
    EXPECT_EQ(format_table_text(), table);
    EXPECT_TRUE(table.starts_with("# extension<TAB>format<TAB>optional MIME type\n"));
    EXPECT_EQ(table.find('\r'), std::string::npos);
    // The space search starts at the first newline, so only the header line may contain spaces.
    EXPECT_EQ(table.find(' ', table.find('\n')), std::string::npos) << "rows carry no spaces";
}
