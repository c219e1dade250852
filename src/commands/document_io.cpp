/*
 * Reads and writes documents for the front end and lists the images that sit beside a file. Each
 * entry first passes the broker's read or write authorisation. read_document then branches on the
 * format: text is read whole and decoded, while images, docx and pdf are only sized and get a
 * stream token. Large text may be parked in the hand-off store in place of inline content. Writes
 * encode or decode, check size limits, write with a backup, and record the target with the broker.
 * Sibling images are ordered by natural_cmp, which compares digit runs by value and ASCII letters
 * without case.
 */
#include "commands/document_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>

#include <dirent.h>
#include <sys/stat.h>

#include "access/authorize.h"
#include "access/path_broker.h"
#include "app/state.h"
#include "base/text.h"
#include "base/utf8.h"
#include "documents/document_formats.h"
#include "documents/encoding.h"
#include "storage/stored_lists.h"

namespace tessel::commands {

namespace {

using nlohmann::ordered_json;

constexpr std::string_view unsupported_type = "unsupported file type; Tessel does not open this format";
constexpr std::string_view unsupported_image = "unsupported image format";
constexpr std::string_view no_parent = "image has no parent directory";


// The file work of read_document; failures carry their final kind.
Result<RawDocument> load(std::filesystem::path const& canonical, std::string_view format)
{
    // An "unknown" format is refused before the file is touched at all.
    if (format == "unknown")
        return fail(ErrorKind::UnsupportedFormat, std::string(unsupported_type));

    // The fingerprint comes first because its size decides every limit below. Its mtime and size
    // are returned with the document.
    auto const fingerprint = documents::fingerprint_of(canonical);
    if (!fingerprint)
        return std::unexpected(fingerprint.error());

    RawDocument document;
    document.fingerprint = *fingerprint;
    auto const size = fingerprint->size;
    if (format == "image") {
        // An image is only checked for size and type here; its content stays empty and is served
        // through the stream token.
        if (size > documents::image_read_limit)
            return fail(ErrorKind::DocumentTooLarge, std::string(documents::too_large::image_read));
        if (!documents::image_mime(canonical))
            return fail(ErrorKind::Io, std::string(unsupported_image));
        document.encoding = "binary";
    } else if (format == "docx" || format == "pdf") {
        // A pdf is never loaded here: the stream scheme serves it in ranges.
        if (format == "docx" && size > documents::word_read_limit)
            return fail(ErrorKind::DocumentTooLarge, std::string(documents::too_large::word_read));
        document.encoding = "UTF-8";
    } else {
        // The size is checked before reading, and read_whole_file is bounded by the same limit
        // again, since the file can grow between the fingerprint and the read.
        if (size > documents::text_read_limit)
            return fail(ErrorKind::DocumentTooLarge, std::string(documents::too_large::text_read));
        auto bytes = documents::read_whole_file(canonical, documents::text_read_limit, documents::too_large::text_read);
        if (!bytes)
            return std::unexpected(bytes.error());
        auto decoded = encoding::decode_text(*bytes);
        document.content = std::move(decoded.text);
        document.encoding = std::move(decoded.encoding);
        document.lossy = decoded.lossy;
    }
    return document;
}

// The stored view of a document. Opening never fails for it: a broken database only costs the
// remembered view, and the reason goes to the terminal.
stored::ViewState view_state(AppState& state, std::string const& path)
{
    auto found = stored::view_state(state, path);
    if (found)
        return std::move(*found);
    // A view-state failure is written to stderr and yields an empty view, so the open still
    // succeeds.
    std::string const line = "Tessel: could not read view state for " + path + ": " + found.error().message + "\n";
    std::fputs(line.c_str(), stderr);
    return {};
}

ordered_json optional_json(std::optional<std::string> const& value)
{
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

// The next Unicode scalar value, U+FFFD for an ill-formed sequence.
char32_t next_scalar(std::string_view text, std::size_t& position)
{
    auto const next = utf8::step(text, position);
    position += next.length;
    return next.value;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char32_t fold(char32_t c)
{
    // Only ASCII is folded: "A" equals "a", but "É" and "é" stay distinct.
    return c < 0x80 ? char32_t(text::ascii_lower(char(c))) : c;
}

bool lies_inside(std::filesystem::path const& path, std::filesystem::path const& folder)
{
    std::string_view const inner = path.native();
    std::string_view const outer = folder.native();
    // The root needs its own case because it already ends in "/". Elsewhere the folder "/a/b"
    // contains "/a/b/c.png", but not "/a/bc.png" (the next character is 'c') and not "/a/b" itself
    // (too short).
    if (outer == "/")
        return inner.size() > 1 && inner.starts_with('/');
    return inner.size() > outer.size() + 1 && inner.starts_with(outer) && inner[outer.size()] == '/';
}

Result<std::filesystem::path> resolve(std::filesystem::path const& path)
{
    // realpath with a null buffer allocates the result, which the unique_ptr releases with
    // std::free. errno is read straight after the call.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::unexpected(io_error(errno));
    return std::filesystem::path(resolved.get());
}

// The images directly reachable from the folder, canonicalised, in natural order, each once.
Result<std::vector<std::filesystem::path>> images_in(std::filesystem::path const& folder)
{
    auto const canonical_folder = resolve(folder);
    if (!canonical_folder)
        return std::unexpected(canonical_folder.error());
    struct CloseDir {
        void operator()(DIR* listing) const { ::closedir(listing); }
    };
    std::unique_ptr<DIR, CloseDir> listing(::opendir(canonical_folder->c_str()));
    if (!listing)
        return std::unexpected(io_error(errno));

    struct Image {
        std::string name;
        std::filesystem::path path;
    };
    std::vector<Image> images;
    while (dirent const* entry = ::readdir(listing.get())) {
        std::string_view const name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        auto const candidate = *canonical_folder / name;
        struct stat info {};
        // stat follows links, so a link to a regular file passes here; its real location is
        // checked after resolving.
        if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Whether an entry is an image is decided by format_of from the name alone.
        if (documents::format_of(std::filesystem::path(path_text(candidate))) != "image")
            continue;
        // A symbolic link may lead anywhere; only images that really live here count.
        auto resolved = resolve(candidate);
        if (!resolved || !lies_inside(*resolved, *canonical_folder))
            continue;
        // The sort key is the resolved file's name, not the name of the entry that led to it.
        images.push_back({ file_name_lossy(*resolved), std::move(*resolved) });
    }

    // stable_sort keeps directory order among names natural_cmp calls equal, such as ones that
    // differ only in case.
    std::stable_sort(images.begin(), images.end(), [](Image const& a, Image const& b) { return natural_cmp(a.name, b.name) < 0; });
    // A link to an image of this folder resolves to that image: list it once. The check covers
    // the whole list, because names that differ only in letter case sort as equals and need
    // not end up next to each other.
    std::vector<std::filesystem::path> paths;
    std::unordered_set<std::string> seen;
    for (auto& image : images) {
        if (seen.insert(image.path.native()).second)
            paths.push_back(std::move(image.path));
    }
    return paths;
}

}

ordered_json to_json(RawDocument const& document)
{
    ordered_json json {
        { "path", document.path },
        { "content", document.content },
        { "last_view", optional_json(document.last_view) },
        { "view_meta", optional_json(document.view_meta) },
        { "lossy", document.lossy },
        { "encoding", document.encoding },
        { "mtime_ms", document.fingerprint.mtime_ms },
        { "size", document.fingerprint.size },
        { "stream_token", optional_json(document.stream_token) },
    };
    if (document.content_token)
        json["content_token"] = *document.content_token;
    return json;
}

Result<ordered_json> read_document(AppState& state, std::string const& path, bool stream_text)
{
    // This command reports its authorisation refusals as they are, without classifying them.
    auto const canonical = authorized_read_path(state.broker, path);
    // Read refusals are reported with kind Other, keeping the broker's message.
    if (!canonical)
        return fail(ErrorKind::Other, canonical.error().message);
    std::string const text = path_text(*canonical);
    std::string_view const format = documents::format_of(std::filesystem::path(text));

    auto document = load(*canonical, format);
    if (!document)
        return std::unexpected(document.error());
    document->path = text;

    // These formats always get a stream token; a failed grant fails the whole read.
    if (format == "image" || format == "docx" || format == "pdf") {
        auto token = state.broker.grant_stream_token(*canonical);
        if (!token)
            return fail(ErrorKind::Other, token.error().message);
        document->stream_token = std::move(*token);
    } else if (stream_text && document->content.size() >= text_handoff::threshold) {
        // Should no token be drawn, the text still goes inline, only more slowly.
        if (auto token = text_handoff::park(state.texts, std::move(document->content))) {
            document->content.clear();
            document->content_token = std::move(*token);
        }
    }

    auto view = view_state(state, text);
    document->last_view = std::move(view.last_view);
    document->view_meta = std::move(view.view_meta);
    return to_json(*document);
}

Result<std::string> write_document(AppState& state, std::string const& path, std::string const& content,
    std::optional<std::string> encoding)
{
    auto const target = authorized_write_path(state.broker, path);
    if (!target)
        return std::unexpected(target.error());

    // With no label, encode_text picks the encoding, and the label it used is what this command
    // answers.
    auto const label = encoding ? std::optional<std::string_view>(*encoding) : std::nullopt;
    auto const encoded = encoding::encode_text(content, label);
    if (!encoded)
        return std::unexpected(encoded.error());
    // A save over its limit has always reached the front end as an input/output failure.
    if (encoded->bytes.size() > documents::text_write_limit)
        return fail(ErrorKind::Io, std::string(documents::too_large::text_write));
    if (auto written = documents::write_binary_with_backup(*target, encoded->bytes); !written)
        return std::unexpected(written.error());

    // The target is recorded only after a successful write.
    state.broker.record_write_target(*target);
    return encoded->encoding;
}

Result<void> write_document_base64(AppState& state, std::string const& path, std::string const& base64)
{
    auto const target = authorized_write_path(state.broker, path);
    if (!target)
        return std::unexpected(target.error());

    // Every failure of a binary save, its limits included, is an input/output failure.
    if (base64.size() > documents::base64_write_limit)
        return fail(ErrorKind::Io, std::string(documents::too_large::binary_write));
    auto const bytes = documents::decode_base64(base64);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (bytes->size() > documents::binary_write_limit)
        return fail(ErrorKind::Io, std::string(documents::too_large::binary_write));
    if (auto written = documents::write_binary_with_backup(*target, *bytes); !written)
        return std::unexpected(written.error());

    state.broker.record_write_target(*target);
    return {};
}

Result<ordered_json> file_fingerprint(AppState& state, std::string const& path)
{
    auto const canonical = authorized_read_path(state.broker, path);
    if (!canonical)
        return std::unexpected(canonical.error());
    auto const fingerprint = documents::fingerprint_of(*canonical);
    if (!fingerprint)
        return std::unexpected(fingerprint.error());
    return ordered_json { { "mtime_ms", fingerprint->mtime_ms }, { "size", fingerprint->size } };
}

Result<std::vector<std::string>> list_sibling_images(AppState& state, std::string const& path)
{
    auto const canonical = authorized_read_path(state.broker, path);
    if (!canonical)
        return std::unexpected(canonical.error());
    auto const folder = canonical->parent_path();
    // The parent of "/" is "/" itself, hence the equality test.
    if (folder.empty() || folder == *canonical)
        return fail(ErrorKind::FileNotFound, std::string(no_parent));

    auto const images = images_in(folder);
    if (!images)
        return std::unexpected(images.error());
    std::vector<std::string> granted;
    for (auto const& image : *images) {
        // Each image is granted on its own; refused ones are left out and the order is kept.
        if (auto text = state.broker.grant_existing_file_path(image))
            granted.push_back(std::move(*text));
    }
    return granted;
}

// For example, "img2" against "img10": the digit runs "2" and "10" have values of lengths 1 and 2,
// so "img2" comes first. "a1" against "a01": the values are equal, so the longer run sorts later,
// giving "a1" before "a01".
std::strong_ordering natural_cmp(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    for (;;) {
        // b is tested first: if both have ended they are equal, if only b has ended a is greater,
        // and if only a has ended below, it is less.
        if (j >= b.size())
            return i >= a.size() ? std::strong_ordering::equal : std::strong_ordering::greater;
        if (i >= a.size())
            return std::strong_ordering::less;

        if (is_digit(a[i]) && is_digit(b[j])) {
            auto const run_a = take_digits(a, i);
            auto const run_b = take_digits(b, j);
            // find_first_not_of gives npos for an all-zero run, and min clamps it to the size. So
            // "000" has the empty value, equal to "0" by value, and run length then decides.
            auto const value_a = run_a.substr(std::min(run_a.find_first_not_of('0'), run_a.size()));
            auto const value_b = run_b.substr(std::min(run_b.find_first_not_of('0'), run_b.size()));
            if (value_a.size() != value_b.size())
                return value_a.size() <=> value_b.size();
            // With values of equal length and no leading zeros, byte comparison is numeric
            // comparison.
            if (int const order = value_a.compare(value_b); order != 0)
                return order <=> 0;
            if (run_a.size() != run_b.size())
                return run_a.size() <=> run_b.size();
            // take_digits has already advanced both positions past the equal runs.
            continue;
        }

        // An ASCII digit is one byte and never part of a longer UTF-8 sequence, so the test
        // above can look at bytes.
        char32_t const next_a = fold(next_scalar(a, i));
        char32_t const next_b = fold(next_scalar(b, j));
        if (next_a != next_b)
            return next_a <=> next_b;
    }
}

std::string_view take_digits(std::string_view text, std::size_t& position)
{
    std::size_t const start = position;
    // Advances `position` past the run. The run is empty when `position` is not on a digit.
    while (position < text.size() && is_digit(text[position]))
        ++position;
    return text.substr(start, position - start);
}

std::string file_name_lossy(std::filesystem::path const& path)
{
    return path_text(path.filename());
}

}
