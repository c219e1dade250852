#include "commands/html_assets.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "access/path_broker.h"
#include "app/state.h"
#include "base/text.h"
#include "base/utf8.h"
#include "documents/document_file.h"
#include "documents/document_formats.h"

namespace tessel::commands {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view escapes_root = "asset path escapes the granted site root";

constexpr auto asset_mimes = std::to_array<std::pair<std::string_view, std::string_view>>({
    { "css", "text/css" },
    { "png", "image/png" },
    { "jpg", "image/jpeg" },
    { "jpeg", "image/jpeg" },
    { "gif", "image/gif" },
    { "svg", "image/svg+xml" },
    { "ico", "image/x-icon" },
    { "bmp", "image/bmp" },
    { "webp", "image/webp" },
    { "avif", "image/avif" },
    { "woff", "font/woff" },
    { "woff2", "font/woff2" },
    { "ttf", "font/ttf" },
    { "otf", "font/otf" },
    { "eot", "application/vnd.ms-fontobject" },
    { "wav", "audio/wav" },
    { "mp3", "audio/mpeg" },
    { "m4a", "audio/mp4" },
    { "ogg", "audio/ogg" },
    { "oga", "audio/ogg" },
    { "mp4", "video/mp4" },
    { "m4v", "video/mp4" },
    { "webm", "video/webm" },
});

constexpr std::array<std::string_view, 7> script_extensions { "js", "ts", "md", "cjs", "jsx", "tsx", "mdx" };

constexpr std::array<std::string_view, 5> never_opened_names { ".env", ".npmrc", ".gitignore", ".editorconfig",
    ".gitattributes" };

// A linked folder is opened through its index page; the first of these that exists wins.
constexpr std::array<std::string_view, 2> index_names { "index.html", "index.htm" };

// The extension of the final name; none for a name without "." or whose only "." leads it (".env").
std::optional<std::string_view> extension_of(fs::path const& path)
{
    std::string_view const native = path.native();
    return documents::extension_of(native.substr(native.rfind('/') + 1));
}

// The file system's own resolution: symbolic links, "." and ".." resolved.
Result<fs::path> canonical_of(fs::path const& path)
{
    // The system would read the name only up to a NUL character: "page\0.png" is no file, not
    // "page", and a reference that is a NUL alone is no file, not the folder it sits in.
    if (path.native().find('\0') != std::string::npos)
        return std::unexpected(path_error(ENOENT));
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::unexpected(path_error(errno));
    return fs::path(resolved.get());
}

// Whether `path` is `root` or lies below it, compared by whole components (so /site2 is not
// inside /site). Both must be canonical.
bool lies_inside(fs::path const& path, fs::path const& root)
{
    auto const [in_root, in_path] = std::ranges::mismatch(root, path);
    return in_root == root.end();
}

// The folder holding a canonical file; none for the file-system root.
std::optional<fs::path> parent_of(fs::path const& canonical)
{
    if (!canonical.has_relative_path())
        return std::nullopt;
    return canonical.parent_path();
}

// What differs between inlining an asset and inlining a script. `type_of` answers the MIME type
// of an allowed extension (scripts carry none: the empty text), none for a refused one.
struct InlineRule {
    std::optional<std::string_view> (*type_of)(std::string_view extension);
    std::uintmax_t limit;
    std::string_view type_refused;
    std::string_view not_a_file;
    std::string_view too_large;
};

std::optional<std::string_view> script_type(std::string_view extension)
{
    return is_script_extension(extension) ? std::optional<std::string_view>("") : std::nullopt;
}

constexpr InlineRule asset_rule { asset_mime, asset_size_limit, "asset type is not allowed", "asset is not a file",
    "asset exceeds the inline size limit" };
constexpr InlineRule script_rule { script_type, script_size_limit, "script type is not allowed",
    "script is not a file", "script exceeds the inline size limit" };

// The whole content of a regular file of at most `rule.limit` bytes.
Result<std::string> read_limited(fs::path const& path, InlineRule const& rule)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::unexpected(io_error(errno));
    if (!S_ISREG(info.st_mode))
        return std::unexpected(make_error(ErrorKind::FileNotFound, std::string(rule.not_a_file)));
    if (std::uintmax_t(info.st_size) > rule.limit)
        return std::unexpected(make_error(ErrorKind::DocumentTooLarge, std::string(rule.too_large)));

    // The path was resolved a moment ago, so its final name is no link; should one appear now,
    // the open fails rather than follow it. Non-blocking, so that a file swapped for a pipe in
    // the meantime cannot hang the worker; the type is checked again on what was opened.
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::unexpected(io_error(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer { fd };
    if (::fstat(fd, &info) != 0)
        return std::unexpected(io_error(errno));
    if (!S_ISREG(info.st_mode))
        return std::unexpected(make_error(ErrorKind::FileNotFound, std::string(rule.not_a_file)));

    // Read one byte past the limit so that a file that grew since the check is still refused.
    std::string bytes(std::min<std::uintmax_t>(std::uintmax_t(info.st_size), rule.limit) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > rule.limit)
                return std::unexpected(make_error(ErrorKind::DocumentTooLarge, std::string(rule.too_large)));
            bytes.resize(std::min<std::uintmax_t>(bytes.size() * 2, rule.limit + 1));
        }
        ssize_t const got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(io_error(errno));
        }
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    bytes.resize(filled);
    return bytes;
}

// The contained, allowed file `rel` names for a document, and its MIME type when it is an asset.
struct Located {
    fs::path path;
    std::string_view mime;
};

// The site of the document and the contained file `rel` names from it.
struct Linked {
    SiteContext site;
    fs::path path;
};

Result<Linked> resolve_linked(PathBroker const& broker, std::string const& doc_path, std::string const& rel,
    std::optional<std::string> const& root_path)
{
    std::optional<fs::path> root;
    if (root_path)
        root = fs::path(*root_path);
    auto site = authorize_relative_doc(broker, doc_path, root);
    if (!site)
        return std::unexpected(site.error());
    auto path = resolve_contained_asset(site->document_dir, rel, site->root_dir);
    if (!path)
        return std::unexpected(path.error());
    return Linked { std::move(*site), std::move(*path) };
}

Result<Located> locate(AppState& state, std::string const& doc_path, std::string const& rel,
    std::optional<std::string> const& root_path, InlineRule const& rule)
{
    auto linked = resolve_linked(state.broker, doc_path, rel, root_path);
    if (!linked)
        return std::unexpected(linked.error());
    auto const extension = extension_of(linked->path);
    auto const mime = extension ? rule.type_of(*extension) : std::nullopt;
    if (!mime)
        return std::unexpected(make_error(ErrorKind::UnsupportedFormat, std::string(rule.type_refused)));
    return Located { std::move(linked->path), *mime };
}

}

std::optional<std::string_view> asset_mime(std::string_view extension)
{
    auto const lower = text::ascii_lower(extension);
    for (auto const& [known, mime] : asset_mimes) {
        if (known == lower)
            return mime;
    }
    return std::nullopt;
}

bool is_script_extension(std::string_view extension)
{
    return std::ranges::find(script_extensions, text::ascii_lower(extension)) != script_extensions.end();
}

bool is_never_opened_name(std::string_view name)
{
    auto const lower = text::ascii_lower(name);
    if (std::ranges::find(never_opened_names, lower) != never_opened_names.end())
        return true;
    return extension_of(fs::path(lower)) == std::optional<std::string_view>("env");
}

Result<SiteContext> authorize_relative_doc(PathBroker const& broker, fs::path const& doc_path,
    std::optional<fs::path> const& root_path)
{
    auto const document = normalize_existing_file(doc_path);
    if (!document)
        return std::unexpected(document.error());
    if (!broker.is_granted_normalized(*document))
        return std::unexpected(
            make_error(ErrorKind::BrokerDenied, "document is not authorized; open it through Tessel first"));
    auto const document_dir = parent_of(*document);
    if (!document_dir)
        return std::unexpected(make_error(ErrorKind::FileNotFound, "document has no parent directory"));
    if (!root_path)
        return SiteContext { *document_dir, *document_dir };

    auto const root_file = normalize_existing_file(*root_path);
    if (!root_file)
        return std::unexpected(root_file.error());
    if (!broker.is_granted_normalized(*root_file))
        return fail(ErrorKind::BrokerDenied, "site root is not authorized; open it through Tessel first");
    auto const root_parent = parent_of(*root_file);
    if (!root_parent)
        return fail(ErrorKind::Other, "site root has no parent directory");
    auto const root_dir = canonical_of(*root_parent);
    if (!root_dir)
        return std::unexpected(root_dir.error());
    if (!lies_inside(*document, *root_dir))
        return fail(ErrorKind::Other, "document is outside the granted site root");
    return SiteContext { *document_dir, *root_dir };
}

Result<fs::path> resolve_contained_asset(fs::path const& document_dir, fs::path const& rel, fs::path const& root_dir)
{
    auto const root = canonical_of(root_dir);
    if (!root)
        return root;
    auto resolved = canonical_of(document_dir / rel);
    if (!resolved)
        return resolved;
    if (!lies_inside(*resolved, *root))
        return fail(ErrorKind::Other, std::string(escapes_root));
    return resolved;
}

Result<nlohmann::ordered_json> read_relative_asset(AppState& state, std::string const& doc_path,
    std::string const& rel, std::optional<std::string> const& root_path)
{
    auto const located = locate(state, doc_path, rel, root_path, asset_rule);
    if (!located)
        return std::unexpected(located.error());
    auto const bytes = read_limited(located->path, asset_rule);
    if (!bytes)
        return std::unexpected(bytes.error());
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["mime"] = located->mime;
    data["base64"] = documents::encode_base64(*bytes);
    return data;
}

Result<std::string> read_relative_script(AppState& state, std::string const& doc_path, std::string const& rel,
    std::optional<std::string> const& root_path)
{
    auto const located = locate(state, doc_path, rel, root_path, script_rule);
    if (!located)
        return std::unexpected(located.error());
    auto text = read_limited(located->path, script_rule);
    if (!text)
        return text;
    // NUL characters are valid UTF-8 and allowed.
    if (!utf8::is_valid(*text))
        return std::unexpected(make_error(ErrorKind::Io, "script is not valid UTF-8 text"));
    return text;
}

Result<std::string> grant_relative_file(AppState& state, std::string const& doc_path, std::string const& rel,
    std::optional<std::string> const& root_path)
{
    auto found = resolve_linked(state.broker, doc_path, rel, root_path);
    if (!found)
        return std::unexpected(found.error());
    fs::path linked = std::move(found->path);

    struct stat info {};
    if (::stat(linked.c_str(), &info) != 0)
        return std::unexpected(path_error(errno));
    if (S_ISDIR(info.st_mode)) {
        auto const index = std::ranges::find_if(index_names, [&](std::string_view name) {
            struct stat entry {};
            return ::stat((linked / name).c_str(), &entry) == 0 && S_ISREG(entry.st_mode);
        });
        if (index == index_names.end())
            return std::unexpected(make_error(ErrorKind::Other, "linked folder has no index.html"));
        // The index page may itself be a link: it is judged by where it leads, like any other.
        auto page = resolve_contained_asset(linked, *index, found->site.root_dir);
        if (!page)
            return std::unexpected(page.error());
        linked = std::move(*page);
        if (::stat(linked.c_str(), &info) != 0)
            return std::unexpected(path_error(errno));
    }
    // Only regular files are ever granted; a pipe or device named like a document is not one.
    if (!S_ISREG(info.st_mode))
        return fail(ErrorKind::FileNotFound, std::string(refusal::not_a_file));

    if (documents::format_of(linked) == "unknown" || is_never_opened_name(linked.filename().native()))
        return std::unexpected(make_error(ErrorKind::UnsupportedFormat, "linked file type is not openable in Tessel"));
    return state.broker.grant_normalized(linked);
}

Result<std::string> open_linked_document(AppState& state, std::string const& target,
    std::optional<std::string> const& from)
{
    if (from) {
        auto const source = normalize_existing_file(*from);
        if (!source)
            return std::unexpected(source.error());
        if (!state.broker.is_granted_normalized(*source))
            return std::unexpected(
                make_error(ErrorKind::BrokerDenied, "source document is not authorized; open it through Tessel first"));
    }
    auto granted = state.broker.grant_existing_file_path(target);
    if (!granted)
        return std::unexpected(granted.error());
    return std::move(*granted);
}

}
