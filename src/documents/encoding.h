// Character encodings of text documents: the bytes of a file become UTF-8 text for the front
// end, and edited text becomes bytes again when it is saved. Every encoding known here is one
// of the WHATWG Encoding Standard (its names and labels, its decoders and encoders); nothing
// else is accepted as a label and nothing else is reported as a name.
//
// Reading: valid UTF-8 is taken as it is. Anything else is guessed by a statistical detector
// (uchardet), unless a byte-order mark says otherwise, and decoded with the WHATWG decoder of the
// guess. Writing: the label the document was read with (or one the user chose) selects the
// encoder; text the encoder cannot represent is written as UTF-8 instead, so a save never drops
// characters.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tessel::encoding {

struct Decoded {
    std::string text;      // UTF-8, always valid
    std::string encoding;  // canonical WHATWG name, e.g. "UTF-8", "windows-1252", "Shift_JIS"
    bool lossy = false;    // at least one malformed byte sequence became U+FFFD
};

// The read-side rule. Valid UTF-8 passes through unchanged (a leading byte-order mark stays in
// the text) with encoding "UTF-8". Otherwise a byte-order mark (EF BB BF, FF FE, FE FF) selects
// UTF-8, UTF-16LE or UTF-16BE and is removed; without one the detector's guess is used. Guesses
// the WHATWG standard has no encoding for (and an empty guess) fall back to windows-1252, the
// encoding that decodes every byte.
Decoded decode_text(std::string_view bytes);

// Decodes with the decoder of the encoding `label` names, exactly as the WHATWG decoder does:
// no detection and no byte-order-mark handling. None when the label names no encoding.
std::optional<Decoded> decode_as(std::string_view bytes, std::string_view label);

struct Encoded {
    std::string bytes;
    std::string encoding;  // canonical name of what `bytes` actually are (may be "UTF-8")
};

// The write-side rule. The label is trimmed of ASCII white space; none, empty or "utf-8" (any
// case) gives the UTF-8 bytes with "UTF-8" (no byte-order mark is added). Any other label must
// be a WHATWG label, else the error (kind `encoding`) is "unknown text encoding: " + the trimmed
// label. Labels of
// UTF-8, UTF-16LE, UTF-16BE and the replacement encoding give the UTF-8 bytes under the labelled
// encoding's name (those encodings have no encoder of their own). Other encodings encode with
// the WHATWG encoder; if any character cannot be represented, the whole text is returned as
// UTF-8 with "UTF-8". `utf8_text` is expected to be valid UTF-8.
Result<Encoded> encode_text(std::string_view utf8_text,
                                                std::optional<std::string_view> label);

// The canonical name of the encoding a WHATWG label names ("latin1" → "windows-1252", "sjis" →
// "Shift_JIS"), matched ASCII case-insensitively after trimming ASCII white space. The view
// refers to static storage.
std::optional<std::string_view> canonical_name(std::string_view label);

// `text` without the ASCII white space (tab, line feed, form feed, carriage return, space) at
// either end, as labels are trimmed.
std::string_view trim_ascii_whitespace(std::string_view text);

}
