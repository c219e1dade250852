// The document commands: reading a granted document for the front end (text decoded with its
// detected character encoding, or a stream token for pdf, docx and image documents), saving
// text and binary documents atomically, a file's fingerprint for change detection, and the
// images beside an image in natural name order for stepping through a folder.
//
// read_document, write_document, write_document_base64 and list_sibling_images do blocking
// file work: run them on a worker thread. file_fingerprint is cheap enough for the main thread.
#pragma once

#include <compare>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "documents/document_file.h"

namespace tessel {
struct AppState;
}

namespace tessel::commands {

// A document as the front end receives it.
struct RawDocument {
    // Canonical path, as text.
    std::string path;
    // Decoded text; empty for pdf, docx and image documents.
    std::string content;
    // The document's stored view mode and view metadata from the recent files, if any.
    std::optional<std::string> last_view;
    std::optional<std::string> view_meta;
    // True when decoding replaced a malformed byte sequence with U+FFFD.
    bool lossy = false;
    // "UTF-8", a WHATWG encoding name such as "windows-1252", or "binary" for images.
    std::string encoding;
    documents::Fingerprint fingerprint;
    std::optional<std::string> stream_token;
    // When the caller asked for it, a large text travels apart: `content` stays empty and this
    // one-time token fetches the text through the stream scheme.
    std::optional<std::string> content_token;
};

// The object with keys path, content, last_view, view_meta, lossy, encoding, mtime_ms, size,
// stream_token, in that order; absent values are null. A content_token, when there is one, follows last.
nlohmann::ordered_json to_json(RawDocument const& document);

// Authorisation refusals are answered with kind `other`; an unknown extension with
// `unsupported_format`; a size over its limit with `document_too_large`; other failures `io`.
// With `stream_text`, a decoded text of at least text_handoff::threshold bytes is parked and
// answered as a content_token instead of inline content.
Result<nlohmann::ordered_json> read_document(AppState& state, std::string const& path, bool stream_text = false);

// Saves text in `encoding` (a WHATWG label; UTF-8 when absent or empty) and answers the name
// of the encoding actually written: UTF-8 when the text cannot be represented in the label's.
// The target must have been granted by a save dialog.
Result<std::string> write_document(AppState& state, std::string const& path, std::string const& content,
    std::optional<std::string> encoding);

// Saves the bytes of standard, padded Base64 text.
Result<void> write_document_base64(AppState& state, std::string const& path, std::string const& base64);

// {mtime_ms, size} of a granted file.
Result<nlohmann::ordered_json> file_fingerprint(AppState& state, std::string const& path);

// The canonical paths of the images in the folder of the granted image `path` (itself
// included), in natural order of their names, each granted for reading. Links to files
// outside the folder are left out.
Result<std::vector<std::string>> list_sibling_images(AppState& state, std::string const& path);

// Natural order of file names: runs of ASCII digits compare as numbers ("a2" < "a10"), ASCII
// letters compare without case, everything else by Unicode scalar value. Of two equal numbers
// the one written with more leading zeros is greater ("a1" < "a01"). Bytes that are not valid
// UTF-8 count as U+FFFD.
std::strong_ordering natural_cmp(std::string_view a, std::string_view b);

// The run of ASCII digits starting at `position` (possibly empty); advances `position` past it.
std::string_view take_digits(std::string_view text, std::size_t& position);

// The final name of `path` as text, each invalid UTF-8 sequence replaced by U+FFFD; empty when
// the path has no final name.
std::string file_name_lossy(std::filesystem::path const& path);

}
