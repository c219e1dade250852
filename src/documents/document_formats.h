// What kind of document a file is. One fixed table (web/shell/document_formats.tsv, which the
// front end reads as well and the build compiles in) maps a file extension to a format name and,
// for some rows, a MIME type. Every decision that depends on the kind of a document — which pane
// shows it, how its bytes are read, which MIME type a stream carries, which extensions the
// file dialogs offer — goes through these lookups.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::documents {

// One row: `extension` is lower-case ASCII without the dot; `format` is one of "md", "mdx",
// "txt", "pdf", "html", "docx", "image".
struct FormatEntry {
    std::string extension;
    std::string format;
    std::optional<std::string> mime;
};

// The table as compiled in (with its trailing line feed).
std::string_view format_table_text();

// The parsed table, in table order. Built once on first use; immutable afterwards.
std::vector<FormatEntry> const& FORMATS();

// Every extension of the table, in table order: the open dialog's "Documents" filter.
std::vector<std::string> const& OPENABLE();

// The extensions whose format is "txt", in table order: the save dialog's "Text and code" filter.
std::vector<std::string> const& TEXT();

// The text after the last "." of a file name. None for a name without ".", for one whose only
// "." is its first character (.gitignore) and for ".."; empty for a name ending in ".".
std::optional<std::string_view> extension_of(std::string_view name);

// The format of a file by the extension of its name: one of the seven table formats, "txt"
// for a name without extension (README, Makefile, .env) or with a non-UTF-8 extension, and
// "unknown" for an extension no row names (including the empty one of "draft.").
// The view refers to static storage.
std::string_view format_of(std::filesystem::path const& path);

// The row's MIME type when the file's extension maps to format "image"; none otherwise.
std::optional<std::string> image_mime(std::filesystem::path const& path);

// The Content-Type under which the file's bytes may be streamed: the row's type for an image,
// fixed types for "pdf" and "docx". None for every other format (such files are never streamed).
std::optional<std::string> stream_mime(std::filesystem::path const& path);
// An image's stream type depends on its row, not only on its format name: pass the path
// (a std::filesystem::path; plain text is refused at compile time so a format name cannot slip in).
std::optional<std::string> stream_mime(std::string_view) = delete;

}
