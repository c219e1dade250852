// Relative references of HTML and MDX documents: whatever a page names (`../`, absolute paths,
// links that lead out, dotfiles, index folders), what the asset commands serve or grant lies
// inside the document's site root, and a dotfile that holds settings is never granted.
//
// The site: root/site holds an entry page, a nested page, assets, a folder with an index page, a
// dotfile and links that lead inside and outside; root/outside holds files no page may reach.
// Input: the first byte picks the document, whether the entry page is named as the root, and
// the command; the rest is the reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "access/path_broker.h"
#include "app/state.h"
#include "commands/html_assets.h"
#include "documents/document_file.h"

namespace {

namespace fs = std::filesystem;
using namespace tessel;

fs::path const root = "/tmp/tessel-asset-paths-fuzz";
std::string_view constexpr secret = "SECRET outside the site";

std::unique_ptr<AppState> state;
fs::path site;

void write_file(fs::path const& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void prepare()
{
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "site" / "sub" / "deeper");
    fs::create_directories(root / "site" / "folder");
    fs::create_directories(root / "outside" / "folder");
    write_file(root / "site" / "index.html", "<a href=\"sub/page.html\">");
    write_file(root / "site" / "sub" / "page.html", "<img src=\"../img.png\">");
    write_file(root / "site" / "img.png", "\x89PNG\r\n\x1a\nimage");
    write_file(root / "site" / "style.css", "body {}");
    write_file(root / "site" / "script.js", "let x = 1;");
    write_file(root / "site" / "sub" / "deeper" / "notes.md", "# notes");
    write_file(root / "site" / "folder" / "index.html", "<p>index</p>");
    write_file(root / "site" / ".env", "TOKEN=1");
    write_file(root / "outside" / "secret.css", secret);
    write_file(root / "outside" / "secret.md", secret);
    write_file(root / "outside" / "folder" / "index.html", secret);
    fs::create_symlink(root / "outside" / "secret.css", root / "site" / "out.css");
    fs::create_symlink(root / "outside" / "secret.md", root / "site" / "out.md");
    fs::create_symlink(root / "outside" / "folder", root / "site" / "out-folder");
    fs::create_symlink("style.css", root / "site" / "in.css");
    fs::create_symlink(root / "outside" / "folder" / "index.html", root / "site" / "folder-link.html");
    site = fs::canonical(root / "site");

    sqlite3* connection = nullptr;
    persistence::open(":memory:", &connection);
    auto db = Db::init(connection);
    if (!db)
        std::abort();
    state.reset(new AppState { .db = std::move(*db), .broker = {}, .pending = commands::PendingOpenPaths() });
    for (auto const* name : { "site/index.html", "site/sub/page.html", "outside/secret.md" })
        (void)state->broker.grant_existing_file_path(root / name);
}

bool inside_site(fs::path const& path)
{
    return path == site || path.native().starts_with(site.native() + "/");
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string const rel(reinterpret_cast<char const*>(data) + 1, size - 1);
    std::uint8_t const choice = data[0];
    std::string const doc = (root / (choice & 1 ? "site/sub/page.html" : "site/index.html")).native();
    // The nested page names the entry page as its root, so its references may climb to it.
    std::optional<std::string> const root_page = choice & 2 ? std::optional((root / "site/index.html").native()) : std::nullopt;
    // The nested page without the root is a site of its own: the folder sub/.
    fs::path const limit = (choice & 1) && !root_page ? site / "sub" : site;
    // The limit itself counts as inside ("." or ".." from a page at the top of its site).
    auto const within = [&](fs::path const& path) { return path == limit || path.native().starts_with(limit.native() + "/"); };

    switch ((choice >> 2) % 4) {
    case 0:
        if (auto const asset = commands::read_relative_asset(*state, doc, rel, root_page)) {
            auto const bytes = documents::decode_base64((*asset)["base64"].get<std::string>());
            if (!bytes || bytes->find(secret) != std::string::npos)
                __builtin_trap();
        }
        break;
    case 1:
        if (auto const script = commands::read_relative_script(*state, doc, rel, root_page))
            if (script->find(secret) != std::string::npos)
                __builtin_trap();
        break;
    case 2:
        if (auto const granted = commands::grant_relative_file(*state, doc, rel, root_page)) {
            fs::path const path = *granted;
            if (!within(path) || commands::is_never_opened_name(path.filename().native()))
                __builtin_trap();
        }
        break;
    case 3:
        if (auto const resolved = commands::resolve_contained_asset(limit, rel, limit))
            if (!within(*resolved) || !inside_site(*resolved))
                __builtin_trap();
        break;
    }
    return 0;
}
