// Relative assets and links of HTML documents: what a document may reach inside its site root,
// how it is inlined, and what is granted when a link is followed.
#include "commands/html_assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/state.h"
#include "memory_state.h"

namespace tessel::commands {
namespace {

namespace fs = std::filesystem;

using test::memory_db;

// "ok", or "<wire code>: <message>".
template <typename T>
std::string outcome(Result<T> const& result)
{
    // Folding success and failure into one string lets each table case state its expected result
    // as plain text, whichever way the call goes; a failure shows as its wire code, a colon and
    // its message.
    if (result)
        return "ok";
    return std::string(wire_code(result.error().kind)) + ": " + result.error().message;
}

// Shared expected outcome for every case where the resolved path lands outside the root; its wire
// code is "other".
constexpr char escapes[] = "other: asset path escapes the granted site root";

// A site in a temporary folder:
//   site/index.html                 entry page, granted
//   site/pages/page.html            the document, granted
//   site/shared/site.css
//   outside/...                     files beyond the site
//   site2/...                       a sibling whose name starts like the site's
class HtmlAssets : public testing::Test {
protected:
    // Builds the tree described above, including links that point into and out of the site. It
    // then grants only the entry page and the document, so every other file starts ungranted.
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-html-assets-XXXXXX";
        // mkdtemp replaces the trailing X's of the buffer in place and returns null on failure; a
        // fatal assertion here ends the test before any path is built.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // The folder is canonicalised so that paths built from root_ compare equal to the fully
        // resolved paths the functions return.
        root_ = fs::canonical(pattern);
        // dir.css and dir.js are folders named like assets, for the "is not a file" refusals.
        // empty has no index page, and linked-index gets only a linked one.
        for (auto const* folder : { "site/pages/docs", "site/pages/both", "site/pages/empty", "site/pages/linked-index",
                 "site/pages/dir.css", "site/pages/dir.js", "site/shared", "outside", "site2" })
            fs::create_directories(root_ / folder);
        write("site/index.html", "<h1>entry</h1>");
        write("site/pages/page.html", "<h1>page</h1>");
        write("site/shared/site.css", "body{}");
        write("site/pages/other.html", "<p>other</p>");
        write("site/pages/notes.md", "# notes");
        write("site/pages/LOGO.PNG", "png!");
        write("site/pages/a%20b.png", "spaced");
        write("site/pages/docs/index.htm", "docs");
        write("site/pages/both/index.html", "both html");
        write("site/pages/both/index.htm", "both htm");
        write("outside/secret.css", "secret{}");
        write("outside/secret.md", "secret");
        write("outside/secret.html", "secret");
        write("site2/evil.css", "evil{}");
        write("site2/entry.html", "elsewhere");
        // escape.css, escape.md and linked-index/index.html lie inside the site but point out of
        // it. outside/in.css points back in, and alias.html sits beside the site but points at the
        // document.
        fs::create_symlink(root_ / "outside/secret.css", root_ / "site/pages/escape.css");
        fs::create_symlink(root_ / "outside/secret.md", root_ / "site/pages/escape.md");
        fs::create_symlink(root_ / "outside/secret.html", root_ / "site/pages/linked-index/index.html");
        fs::create_symlink(root_ / "site/shared/site.css", root_ / "outside/in.css");
        fs::create_symlink(root_ / "site/pages/page.html", root_ / "alias.html");

        // The broker's returned paths are kept, and later calls pass them back as document and
        // root.
        page_ = grant("site/pages/page.html");
        entry_ = grant("site/index.html");
    }
    // remove_all deletes the links themselves rather than following them, so nothing outside the
    // temporary folder is touched.
    void TearDown() override { fs::remove_all(root_); }

    // Binary mode writes NUL and high bytes unchanged. An existing file is truncated and
    // rewritten, which lets a test reuse one name for several contents.
    fs::path write(std::string const& name, std::string const& content)
    {
        auto const path = root_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // EXPECT rather than ASSERT because fatal assertions need a void function. On failure, "" is
    // returned so later comparisons fail instead of the test crashing.
    std::string grant(std::string const& name)
    {
        auto const granted = state_.broker.grant_existing_file_path(root_ / name);
        EXPECT_TRUE(granted.has_value());
        return granted.value_or("");
    }

    // Checks the broker's grants for the absolute path, so tests can prove that a refusal left a
    // file ungranted.
    bool granted(std::string const& name) const { return state_.broker.is_granted_normalized(root_ / name); }

    std::string path(std::string const& name) const { return (root_ / name).string(); }

    fs::path root_;
    std::string page_;
    std::string entry_;
    // gtest builds a fresh fixture for each test, so grants made in one test never carry into
    // another.
    AppState state_ { .db = memory_db(), .broker = {}, .pending = PendingOpenPaths(), .setup_restore_active = false,
        .events = nullptr };
};

TEST_F(HtmlAssets, SiteContextOfADocument)
{
    struct Case {
        char const* name;
        std::string doc;
        std::optional<std::string> root;
        std::string expected; // outcome text
        // The folders are only compared on success, so failure cases leave them empty.
        std::string document_dir = {};
        std::string root_dir = {};
    };
    // With no root, the document's own folder is the root. alias.html lies outside the site, yet
    // its document_dir is site/pages, so the link is resolved before containment is judged. site2
    // shares the text "site" at its start but is not below it.
    Case const cases[] = {
        { "own folder is the root", page_, std::nullopt, "ok", "site/pages", "site/pages" },
        { "entry's folder is the root", page_, entry_, "ok", "site/pages", "site" },
        { "document reached through a link", path("alias.html"), entry_, "ok", "site/pages", "site" },
        { "root reached through a link", page_, path("site/./pages/../index.html"), "ok", "site/pages", "site" },
        { "document never granted", path("site/pages/other.html"), std::nullopt,
            "broker_denied: document is not authorized; open it through Tessel first" },
        { "document is a folder", path("site/pages"), std::nullopt, "file_not_found: path is not a file" },
        { "root never granted", page_, path("site/pages/other.html"),
            "broker_denied: site root is not authorized; open it through Tessel first" },
        { "document above the root", entry_, page_, "other: document is outside the granted site root" },
        { "root name is only a text prefix", path("site2/entry.html"), entry_,
            "other: document is outside the granted site root" },
    };
    // Granting the sibling's page makes its case fail on containment rather than on authorization.
    grant("site2/entry.html");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<fs::path> root;
        if (c.root)
            root = fs::path(*c.root);
        auto const site = authorize_relative_doc(state_.broker, c.doc, root);
        // The fatal assertion stops the loop at the first mismatch, and the scoped trace names the
        // case that broke.
        ASSERT_EQ(outcome(site), c.expected);
        if (site) {
            EXPECT_EQ(site->document_dir, root_ / c.document_dir);
            EXPECT_EQ(site->root_dir, root_ / c.root_dir);
        }
    }

    // A missing document reports FileNotFound, with the system's "No such file" text in its
    // message.
    auto const missing = authorize_relative_doc(state_.broker, root_ / "site/gone.html", std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::FileNotFound);
    EXPECT_NE(missing.error().message.find("No such file"), std::string::npos);
    // A missing root also reports FileNotFound rather than a broker refusal.
    auto const missing_root = authorize_relative_doc(state_.broker, page_, root_ / "site/gone.html");
    ASSERT_FALSE(missing_root);
    EXPECT_EQ(missing_root.error().kind, ErrorKind::FileNotFound);
}

TEST_F(HtmlAssets, ContainmentIsJudgedOnResolvedPaths)
{
    auto const pages = root_ / "site/pages";
    auto const site = root_ / "site";
    struct Case {
        char const* name;
        fs::path rel;
        fs::path root;
        // An empty optional marks an expected escape.
        std::optional<std::string> expected; // the resolved path below root_, or none for an escape
    };
    // The reference is always taken from site/pages; only the root varies. ".." from pages
    // resolves to site itself, and a path equal to the root counts as inside it.
    Case const cases[] = {
        { "beside the document", "LOGO.PNG", pages, "site/pages/LOGO.PNG" },
        { "dot segments inside", "./docs/../LOGO.PNG", pages, "site/pages/LOGO.PNG" },
        { "up and out of the root", "../shared/site.css", pages, std::nullopt },
        { "up, still inside a wider root", "../shared/site.css", site, "site/shared/site.css" },
        { "link inside pointing out", "escape.css", site, std::nullopt },
        { "link outside pointing in", "../../outside/in.css", site, "site/shared/site.css" },
        { "absolute path inside", root_ / "site/shared/site.css", site, "site/shared/site.css" },
        { "absolute path outside", root_ / "outside/secret.css", site, std::nullopt },
        { "sibling sharing the name's start", "../../site2/evil.css", site, std::nullopt },
        { "the root itself", "..", site, "site" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const resolved = resolve_contained_asset(pages, c.rel, c.root);
        if (c.expected) {
            // The error is streamed so a failing case prints why it was refused.
            ASSERT_TRUE(resolved) << resolved.error();
            EXPECT_EQ(*resolved, root_ / *c.expected);
        } else {
            ASSERT_FALSE(resolved);
            // Only the message is compared here; the kind is left unchecked.
            EXPECT_EQ(resolved.error().message, "asset path escapes the granted site root");
        }
    }

    // A missing target inside the root reports FileNotFound rather than an escape.
    auto const missing = resolve_contained_asset(pages, "gone.css", pages);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::FileNotFound);

    // The system reads a name up to a NUL character: a reference holding one names no file, not
    // the file or folder before it.
    for (auto const rel : { std::string("LOGO.PNG\0.css", 13), std::string("\0", 1) }) {
        // Both strings carry their length explicitly, since a literal would stop at the NUL. The
        // first is 13 characters long, with ".css" after the NUL.
        auto const cut = resolve_contained_asset(pages, rel, pages);
        ASSERT_FALSE(cut);
        EXPECT_EQ(cut.error().kind, ErrorKind::FileNotFound);
    }
}

TEST_F(HtmlAssets, ReadRelativeAsset)
{
    struct Case {
        char const* name;
        std::string rel;
        std::optional<std::string> root;
        std::string expected; // outcome, or the answer's JSON text
    };
    // Query and fragment suffixes stay part of the name, so no such file exists. The
    // extension-less folder "docs" is refused for its type, while "dir.css" passes the type check
    // and is refused as not a file.
    Case const cases[] = {
        { "style sheet above the document's own folder", "../shared/site.css", std::nullopt, escapes },
        { "same style sheet with the entry as root", "../shared/site.css", entry_,
            R"({"mime":"text/css","base64":"Ym9keXt9"})" },
        { "upper-case extension", "LOGO.PNG", std::nullopt, R"({"mime":"image/png","base64":"cG5nIQ=="})" },
        { "percent sign taken literally", "a%20b.png", std::nullopt, R"({"mime":"image/png","base64":"c3BhY2Vk"})" },
        { "query not stripped", "LOGO.PNG?v=2", std::nullopt, "" },
        { "fragment not stripped", "LOGO.PNG#top", std::nullopt, "" },
        { "html is no asset", "other.html", std::nullopt, "unsupported_format: asset type is not allowed" },
        { "markdown is no asset", "notes.md", std::nullopt, "unsupported_format: asset type is not allowed" },
        { "folder named like an asset", "dir.css", std::nullopt, "file_not_found: asset is not a file" },
        { "folder without extension", "docs", std::nullopt, "unsupported_format: asset type is not allowed" },
        { "link inside pointing out", "escape.css", entry_, escapes },
        { "link outside pointing in", "../../outside/in.css", entry_, R"({"mime":"text/css","base64":"Ym9keXt9"})" },
        { "absolute path outside", path("outside/secret.css"), entry_, escapes },
        { "sibling sharing the name's start", "../../site2/evil.css", entry_, escapes },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const asset = read_relative_asset(state_, page_, c.rel, c.root);
        // An empty expected text marks a FileNotFound case; its message is not compared.
        if (c.expected.empty()) {
            ASSERT_FALSE(asset);
            EXPECT_EQ(asset.error().kind, ErrorKind::FileNotFound);
        } else {
            // On success the whole JSON text is compared, so key order and spacing must match as
            // well as values.
            EXPECT_EQ(asset ? asset->dump() : outcome(asset), c.expected);
        }
    }
    // The asset exists, but an ungranted document is refused before anything is read.
    EXPECT_EQ(outcome(read_relative_asset(state_, path("site/pages/other.html"), "LOGO.PNG", std::nullopt)),
        "broker_denied: document is not authorized; open it through Tessel first");
}

TEST_F(HtmlAssets, AssetBytesAreStandardPaddedBase64)
{
    struct Case {
        std::string bytes;
        char const* base64;
    };
    // Zero, one, two and three bytes cover two pad characters, one, and none. The two high bytes
    // need the '+' and '/' letters of the standard alphabet, and leading NULs must not cut the
    // output short.
    Case const cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { std::string("\xfb\xff", 2), "+/8=" },
        { std::string("\0\0\0\xff", 4), "AAAA/w==" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.base64);
        // Only the last extension counts, so "bytes.bin.png" is served as an image. The same file
        // is rewritten for each case.
        write("site/pages/bytes.bin.png", c.bytes);
        auto const asset = read_relative_asset(state_, page_, "bytes.bin.png", std::nullopt);
        ASSERT_TRUE(asset) << outcome(asset);
        EXPECT_EQ((*asset)["base64"], c.base64);
    }
}

TEST_F(HtmlAssets, AssetMimeTable)
{
    struct Case {
        char const* extension;
        char const* mime; // none: not served
    };
    // Extensions are given without the dot and matched regardless of case (JPEG, Woff2, M4V). A
    // trailing space, an empty text and a non-ASCII extension all match nothing.
    Case const cases[] = {
        { "css", "text/css" }, { "png", "image/png" }, { "jpg", "image/jpeg" }, { "JPEG", "image/jpeg" },
        { "gif", "image/gif" }, { "svg", "image/svg+xml" }, { "ico", "image/x-icon" }, { "bmp", "image/bmp" },
        { "webp", "image/webp" }, { "avif", "image/avif" }, { "woff", "font/woff" }, { "Woff2", "font/woff2" },
        { "ttf", "font/ttf" }, { "otf", "font/otf" }, { "eot", "application/vnd.ms-fontobject" },
        { "wav", "audio/wav" }, { "mp3", "audio/mpeg" }, { "m4a", "audio/mp4" }, { "ogg", "audio/ogg" },
        { "oga", "audio/ogg" }, { "mp4", "video/mp4" }, { "M4V", "video/mp4" }, { "webm", "video/webm" },
        { "html", nullptr }, { "js", nullptr }, { "md", nullptr }, { "pdf", nullptr }, { "", nullptr },
        { "tiff", nullptr }, { "png ", nullptr }, { "\xC3\xA9", nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.extension);
        auto const mime = asset_mime(c.extension);
        if (c.mime)
            EXPECT_EQ(mime, std::optional<std::string_view>(c.mime));
        else
            EXPECT_EQ(mime, std::nullopt);
    }
    // A name ending in "." and a dotfile have no usable extension.
    write("site/pages/trailing.", "x");
    write("site/pages/.png", "x");
    // Both names pass through read_relative_asset. "trailing." has an empty extension, and ".png"
    // is treated as a dotfile rather than a png image.
    for (auto const* rel : { "trailing.", ".png" })
        EXPECT_EQ(outcome(read_relative_asset(state_, page_, rel, std::nullopt)),
            "unsupported_format: asset type is not allowed")
            << rel;
}

TEST_F(HtmlAssets, InlineSizeLimits)
{
    struct Case {
        char const* name;
        std::uintmax_t size;
        bool script;
        std::string expected;
    };
    // Each limit is tried exactly at and one byte past its value. mid-script.png is one byte past
    // the script limit yet accepted as an asset, so the asset limit must exceed the script limit.
    Case const cases[] = {
        { "asset.png", asset_size_limit, false, "ok" },
        { "asset-over.png", asset_size_limit + 1, false, "document_too_large: asset exceeds the inline size limit" },
        { "script.js", script_size_limit, true, "ok" },
        { "script-over.js", script_size_limit + 1, true, "document_too_large: script exceeds the inline size limit" },
        { "mid-script.png", script_size_limit + 1, false, "ok" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const file = root_ / "site/pages" / c.name;
        // The file is created empty, then resize_file extends it with zero bytes, reaching any
        // size without writing content; zero bytes also pass as script text.
        std::ofstream(file).close();
        fs::resize_file(file, c.size);
        if (c.script) {
            auto const text = read_relative_script(state_, page_, c.name, std::nullopt);
            ASSERT_EQ(outcome(text), c.expected);
            if (text) {
                // A script comes back with exactly the file's bytes, with no trimming or
                // conversion.
                EXPECT_EQ(text->size(), c.size);
            }
        } else {
            auto const asset = read_relative_asset(state_, page_, c.name, std::nullopt);
            ASSERT_EQ(outcome(asset), c.expected);
            if (asset) {
                // Padded base64 yields four characters per started group of three bytes: 4 bytes
                // give (4+2)/3*4 = 8, and 3 bytes give 4.
                EXPECT_EQ((*asset)["base64"].get_ref<std::string const&>().size(), (c.size + 2) / 3 * 4);
            }
        }
        // Each sized file is removed before the next case, so large files do not accumulate.
        fs::remove(file);
    }
}

TEST_F(HtmlAssets, ReadRelativeScript)
{
    write("site/pages/app.js", "console.log('é')");
    write("site/pages/View.TSX", "export default 1");
    write("site/pages/lib.mjs", "export {}");
    // A lone 0xff byte is never valid in UTF-8; the é in app.js is a valid multibyte sequence and
    // passes.
    write("site/pages/bad.js", "let x = '\xff';");
    write("site/pages/nul.ts", std::string("a\0b", 3));
    write("outside/secret.js", "steal()");
    struct Case {
        char const* name;
        std::string rel;
        std::optional<std::string> root;
        std::string expected; // the text, or the outcome
    };
    // Markdown is served as script text although it is refused as an asset. .mjs and style sheets
    // are refused as script types, and a NUL byte still counts as text.
    Case const cases[] = {
        { "plain script", "app.js", std::nullopt, "console.log('é')" },
        { "upper-case extension", "View.TSX", std::nullopt, "export default 1" },
        { "markdown import", "notes.md", std::nullopt, "# notes" },
        { "NUL is text", "nul.ts", std::nullopt, std::string("a\0b", 3) },
        { "module extension not served", "lib.mjs", std::nullopt, "unsupported_format: script type is not allowed" },
        { "style sheet is no script", "../shared/site.css", entry_, "unsupported_format: script type is not allowed" },
        { "not UTF-8", "bad.js", std::nullopt, "io: script is not valid UTF-8 text" },
        { "folder named like a script", "dir.js", std::nullopt, "file_not_found: script is not a file" },
        { "outside the root", "../../outside/secret.js", entry_, escapes },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const text = read_relative_script(state_, page_, c.rel, c.root);
        // A success is compared against the raw file text, and a failure against its outcome
        // string.
        EXPECT_EQ(text ? *text : outcome(text), c.expected);
    }
}

TEST_F(HtmlAssets, GrantRelativeFile)
{
    for (auto const* name : { ".env", "production.env", "STAGING.ENV", ".npmrc", ".gitignore", ".editorconfig",
             ".gitattributes", "data.bin", "README" })
        write(std::string("site/pages/") + name, "x");
    // The link carries a document's name but targets .env; the case expects it judged by what it
    // resolves to.
    fs::create_symlink(root_ / "site/pages/.env", root_ / "site/pages/harmless.md");
    // A named pipe with a .md name tests that only regular files are granted. mkfifo returns 0 on
    // success.
    ASSERT_EQ(::mkfifo((root_ / "site/pages/pipe.md").c_str(), 0600), 0);

    constexpr char not_openable[] = "unsupported_format: linked file type is not openable in Tessel";
    struct Case {
        char const* name;
        std::string rel;
        std::optional<std::string> root;
        std::string expected;   // the granted path below root_, or the outcome
        // Empty means no file to check. Otherwise, the named file must still be ungranted after
        // the refusal.
        std::string untouched = {}; // a file that must stay ungranted after a refusal
    };
    // A folder link leads to its index page, preferring index.html over index.htm. ".." with the
    // entry as root reaches site/index.html. Refusals cover dotfiles, .env in any case, unknown
    // formats and links that escape.
    Case const cases[] = {
        { "sibling page", "other.html", std::nullopt, "site/pages/other.html" },
        { "markdown document", "notes.md", std::nullopt, "site/pages/notes.md" },
        { "name without extension", "README", std::nullopt, "site/pages/README" },
        { "folder with index.htm only", "docs", std::nullopt, "site/pages/docs/index.htm" },
        { "folder link with slash", "docs/", std::nullopt, "site/pages/docs/index.htm" },
        { "index.html preferred", "both", std::nullopt, "site/pages/both/index.html" },
        { "the site folder", "..", entry_, "site/index.html" },
        { "empty folder", "empty", std::nullopt, "other: linked folder has no index.html" },
        { "own folder without index", ".", std::nullopt, "other: linked folder has no index.html" },
        { ".env", ".env", std::nullopt, not_openable, "site/pages/.env" },
        { "env extension", "production.env", std::nullopt, not_openable, "site/pages/production.env" },
        { "env extension, upper case", "STAGING.ENV", std::nullopt, not_openable, "site/pages/STAGING.ENV" },
        { ".npmrc", ".npmrc", std::nullopt, not_openable },
        { ".gitignore", ".gitignore", std::nullopt, not_openable },
        { ".editorconfig", ".editorconfig", std::nullopt, not_openable },
        { ".gitattributes", ".gitattributes", std::nullopt, not_openable },
        { "unknown format", "data.bin", std::nullopt, not_openable, "site/pages/data.bin" },
        { "link named like a document to a dotfile", "harmless.md", std::nullopt, not_openable, "site/pages/.env" },
        { "link inside pointing out", "escape.md", entry_, escapes, "outside/secret.md" },
        { "index page linking out", "linked-index", entry_, escapes, "outside/secret.html" },
        { "above the root", "../../outside/secret.md", entry_, escapes, "outside/secret.md" },
        { "pipe named like a document", "pipe.md", std::nullopt, "file_not_found: path is not a file" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const linked = grant_relative_file(state_, page_, c.rel, c.root);
        if (linked) {
            // On success the call returns the absolute path below root_, and the broker now holds
            // a grant for it.
            EXPECT_EQ(*linked, path(c.expected));
            EXPECT_TRUE(granted(c.expected));
        } else {
            EXPECT_EQ(outcome(linked), c.expected);
        }
        // A refusal must leave its target, or the link's real target, without a grant.
        if (!c.untouched.empty()) {
            EXPECT_FALSE(granted(c.untouched));
        }
    }

    // A missing target reports FileNotFound rather than a type refusal.
    auto const missing = grant_relative_file(state_, page_, "gone.md", std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::FileNotFound);

    // Not the folder's index page the name before the NUL would lead to.
    auto const cut = grant_relative_file(state_, page_, std::string("docs\0.md", 8), std::nullopt);
    // The name is 8 characters long, with ".md" after the NUL. It must not be read as "docs" and
    // lead to that folder's index.htm.
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, ErrorKind::FileNotFound);
}

TEST_F(HtmlAssets, OpenLinkedDocument)
{
    struct Case {
        char const* name;
        std::string target;
        std::optional<std::string> from;
        std::string expected; // the granted path below root_, or the outcome
    };
    // Without a source, any existing file is granted, even outside the site. With a source, that
    // source must be granted. A linked target is granted at its resolved path, with no containment
    // check here.
    Case const cases[] = {
        { "typed path, no source", path("outside/secret.md"), std::nullopt, "outside/secret.md" },
        { "followed from a granted document", path("site/pages/notes.md"), page_, "site/pages/notes.md" },
        { "source through a link", path("site/pages/other.html"), path("alias.html"), "site/pages/other.html" },
        { "target through a link", path("site/pages/escape.md"), page_, "outside/secret.md" },
        { "source never granted", path("site2/evil.css"), path("site2/entry.html"),
            "broker_denied: source document is not authorized; open it through Tessel first" },
        { "target is a folder", path("site/pages/docs"), page_, "file_not_found: path is not a file" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // site2/entry.html was granted only inside an earlier test's fixture, so here it stays an
        // ungranted source.
        auto const opened = open_linked_document(state_, c.target, c.from);
        if (opened) {
            EXPECT_EQ(*opened, path(c.expected));
            EXPECT_TRUE(granted(c.expected));
        } else {
            EXPECT_EQ(outcome(opened), c.expected);
        }
    }
    // Refusing the ungranted source must not have granted its target on the way.
    EXPECT_FALSE(granted("site2/evil.css"));

    // A missing target and a missing source both report FileNotFound.
    for (auto const& [target, from] : { std::pair { path("site/gone.md"), std::optional(page_) },
             std::pair { path("site/pages/notes.md"), std::optional(path("site/gone.html")) } }) {
        auto const opened = open_linked_document(state_, target, from);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, ErrorKind::FileNotFound) << opened.error().message;
    }
}

TEST(HtmlAssetNames, NeverOpened)
{
    // .env names are matched regardless of case, including as the last extension of a longer name.
    for (auto const* name : { ".env", ".ENV", ".npmrc", ".gitignore", ".editorconfig", ".gitattributes",
             "production.env", "a.b.Env" })
        EXPECT_TRUE(is_never_opened_name(name)) << name;
    // Names that only start with or contain env, other dotfiles, and a name whose .env is followed
    // by .md are not blocked.
    for (auto const* name : { "env", "notes.md", ".envrc", "env.md", ".gitmodules", "production.env.md" })
        EXPECT_FALSE(is_never_opened_name(name)) << name;
}

}
}
