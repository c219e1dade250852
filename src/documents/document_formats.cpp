/*
 * Parses the compiled-in tab-separated format table once into rows, then answers every question
 * about a document's kind by finding its file name's extension among those rows. parse_table feeds
 * FORMATS, whose static vector backs OPENABLE, TEXT and find_entry. format_of, image_mime and
 * stream_mime all resolve a path through find_entry, so the first row naming an extension wins.
 */
#include "documents/document_formats.h"

#include "base/text.h"
#include "base/utf8.h"

#include <cstdio>
#include <cstdlib>

namespace tessel::documents {

namespace {

constexpr std::string_view pdf_mime = "application/pdf";
constexpr std::string_view docx_mime = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// A defect of the compiled-in table, never a run-time condition: stop at once.
[[noreturn]] void table_defect(char const* what)
{
    std::fprintf(stderr, "Tessel: %s\n", what);
    std::abort();
}

// Each line that is not empty and does not start with "#" becomes one row. Tabs split the fields,
// and a third field, if present, is the MIME type; any fields after it are ignored. A line with
// fewer than two fields aborts the process. For example, "md\tmd" gives extension "md", format
// "md" and no MIME type.
std::vector<FormatEntry> parse_table(std::string_view text)
{
    std::vector<FormatEntry> entries;
    while (!text.empty()) {
        auto const end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a line feed the remainder is the last line, and emptying text ends the loop.
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        // Strips the carriage return so tables with CRLF line endings parse the same.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;

        std::vector<std::string_view> pieces;
        for (std::string_view rest = line;;) {
            auto const tab = rest.find('\t');
            pieces.push_back(rest.substr(0, tab));
            if (tab == std::string_view::npos)
                break;
            rest = rest.substr(tab + 1);
        }
        if (pieces.size() < 2)
            table_defect("format entry format");
        FormatEntry entry { std::string(pieces[0]), std::string(pieces[1]), std::nullopt };
        if (pieces.size() > 2)
            entry.mime = std::string(pieces[2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}


// The final name of a path, taken from its bytes: separators repeat freely and "." components
// are skipped, so "dir/a.md/" and "dir/a.md/." both name "a.md". A path ending in ".." (or
// consisting only of a root or of ".") has no name.
std::optional<std::string_view> file_name(std::string_view path)
{
    // Slashes before a "." component are stripped on the next pass. For example, "dir/a.md/."
    // becomes "dir/a.md/", then "dir/a.md", which names "a.md".
    while (!path.empty()) {
        while (path.ends_with('/'))
            path.remove_suffix(1);
        auto const slash = path.rfind('/');
        std::string_view const last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (last == ".") {
            path.remove_suffix(1);
            continue;
        }
        if (last.empty() || last == "..")
            return std::nullopt;
        return last;
    }
    return std::nullopt;
}

enum class Lookup { NoExtension, NotFound, Found };

struct Match {
    Lookup lookup;
    FormatEntry const* entry = nullptr;
};

Match find_entry(std::filesystem::path const& path)
{
    // The path is matched by its native bytes. An extension that is not valid UTF-8 counts as
    // none, so format_of reports such a file as "txt".
    auto const name = file_name(path.native());
    if (!name)
        return { Lookup::NoExtension };
    auto const extension = extension_of(*name);
    if (!extension || !utf8::is_valid(*extension))
        return { Lookup::NoExtension };

    // The comparison ignores ASCII case, so "A.MD" finds the "md" row.
    std::string const lower = text::ascii_lower(*extension);
    for (auto const& entry : FORMATS()) {
        if (entry.extension == lower)
            return { Lookup::Found, &entry };
    }
    return { Lookup::NotFound };
}

}

std::vector<FormatEntry> const& FORMATS()
{
    // This function-local static is built on the first call only; a malformed table aborts during
    // that call.
    static std::vector<FormatEntry> const entries = parse_table(format_table_text());
    return entries;
}

std::vector<std::string> const& OPENABLE()
{
    static std::vector<std::string> const extensions = [] {
        std::vector<std::string> list;
        for (auto const& entry : FORMATS())
            list.push_back(entry.extension);
        return list;
    }();
    return extensions;
}

std::vector<std::string> const& TEXT()
{
    static std::vector<std::string> const extensions = [] {
        std::vector<std::string> list;
        for (auto const& entry : FORMATS()) {
            if (entry.format == "txt")
                list.push_back(entry.extension);
        }
        return list;
    }();
    return extensions;
}

std::optional<std::string_view> extension_of(std::string_view name)
{
    // For "..", rfind finds the dot at 1 rather than 0, so the name needs its own check. A dot at
    // 0 marks a name like ".gitignore".
    if (name == "..")
        return std::nullopt;
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return name.substr(dot + 1);
}

std::string_view format_of(std::filesystem::path const& path)
{
    auto const match = find_entry(path);
    switch (match.lookup) {
    case Lookup::NoExtension: return "txt";
    case Lookup::NotFound: return "unknown";
    case Lookup::Found: return match.entry->format;
    }
    // Reached only if the lookup holds a value outside the enumerators.
    return "unknown";
}

std::optional<std::string> image_mime(std::filesystem::path const& path)
{
    auto const match = find_entry(path);
    // An image row without a MIME field also yields none.
    if (match.lookup != Lookup::Found || match.entry->format != "image")
        return std::nullopt;
    return match.entry->mime;
}

std::optional<std::string> stream_mime(std::filesystem::path const& path)
{
    auto const format = format_of(path);
    // An image path is looked up twice here, once by format_of and once by image_mime.
    if (format == "image")
        return image_mime(path);
    if (format == "pdf")
        return std::string(pdf_mime);
    if (format == "docx")
        return std::string(docx_mime);
    return std::nullopt;
}

}
