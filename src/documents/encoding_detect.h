// Guessing the legacy encoding of text that is not UTF-8, with a statistical detector (uchardet).
//
// The detector's answer over the whole content is the rule. Its cost grows with the non-ASCII
// words it reads (about a hundred single-byte models look at each), so large texts dense in
// non-ASCII bytes are read through samples spread over the whole content instead; a sampled
// answer is taken only when two different samples agree and each holds its share of non-ASCII
// bytes, otherwise the whole content is read after all.
#pragma once

#include <string_view>

namespace tessel::encoding {

// The WHATWG encoding the detector names after reading all of `bytes` at once. Answers the
// standard has no encoding for, the replacement encoding and no answer give windows-1252.
std::string_view guess_whole(std::string_view bytes);

// The same answer as guess_whole, sooner for large texts.
std::string_view guess(std::string_view bytes);

}
