// What the detector reads, and why a sample can stand for the whole.
//
// uchardet marks the input as "high byte" text at its first byte with the top bit set other
// than 0xA0 (called telling bytes here), and from then on three groups of probers read it:
// - the multi-byte probers (UTF-8, Shift_JIS, EUC-JP, GB18030, EUC-KR, Big5, EUC-TW) read each
//   run of telling bytes with the two bytes after it; a prober that finds its encoding certain
//   ends the detection at once, which real CJK text does within its first few kilobytes;
// - the single-byte probers (about a hundred language models) read only the words that hold a
//   telling byte; each counts letter pairs, and its confidence is a ratio of those counts;
// - the Latin-1 prober reads every word and counts classes of letter pairs, again as a ratio.
// Over the whole content the answer is the first certain prober, else the most confident one.
// Nearly all of the time goes to the single-byte models, in proportion to the telling words.
//
// Hence: content with few telling bytes, or little content, is read whole, which is cheap.
// Otherwise two samples are read, each made of slices spread evenly over the content (the
// start and the end in both, the slices between at different places), so that each holds the
// same mix of words as the whole and the ratios the answer rests on come out alike. The start
// being in both samples gives the multi-byte probers the same opening as the whole: an answer
// they settle there is the whole content's answer. A sample whose share of telling bytes is
// far from the whole's (telling bytes bunched in a few places), or two samples that disagree,
// send the decision back to the whole content.
#include "documents/encoding_detect.h"

#include "documents/encoding.h"

#include <uchardet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/text.h"

namespace tessel::encoding {

namespace {

constexpr std::string_view FALLBACK_ENCODING = "windows-1252";

// Content with at most this many telling bytes is read whole.
constexpr std::size_t WHOLE_TELLING_LIMIT = 32 * 1024;
// A sample aims at this many telling bytes, and is at least SAMPLE_MIN and at most an eighth of
// the content long; content shorter than eight smallest samples is read whole.
constexpr std::size_t SAMPLE_TELLING = 16 * 1024;
constexpr std::size_t SAMPLE_MIN = 64 * 1024;
constexpr std::size_t SLICES = 64;  // per sample, the start and the end included
// The start of the content is at least this long in a sample: real CJK text settles the
// multi-byte probers within its first few kilobytes.
constexpr std::size_t START_MIN = 16 * 1024;
// A sample's density of telling bytes must be within this factor of the whole's.
constexpr std::size_t DENSITY_FACTOR = 2;

// Detector answers that are no WHATWG label but name a WHATWG encoding exactly.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> DETECTOR_NAMES { {
    { "UHC", "EUC-KR" },  // Unified Hangul Code is windows-949, the standard's EUC-KR
    { "MAC-CYRILLIC", "x-mac-cyrillic" },
} };

// The WHATWG encoding for a detector answer. Answers with no WHATWG equivalent (UTF-32,
// EUC-TW, VISCII, IBM852, MAC-CENTRALEUROPE, ...), answers that map to the replacement encoding
// (ISO-2022-KR, HZ-GB-2312, ...) and the empty "no idea" answer all become windows-1252.
std::string_view whatwg_encoding_for(std::string_view answer)
{
    for (auto const& [detector_name, name] : DETECTOR_NAMES) {
        if (text::equals_ascii_nocase(answer, detector_name))
            return name;
    }
    auto const name = canonical_name(answer);
    if (!name || *name == "replacement")
        return FALLBACK_ENCODING;
    return *name;
}

// The detector's answer after reading `bytes` in one piece.
std::string_view detector_answer(std::string_view bytes)
{
    uchardet_t detector = uchardet_new();
    if (detector == nullptr)
        return FALLBACK_ENCODING;
    std::string answer;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        if (char const* charset = uchardet_get_charset(detector))
            answer = charset;
    }
    uchardet_delete(detector);
    return whatwg_encoding_for(answer);
}

constexpr bool is_telling(std::uint8_t byte) { return byte >= 0x80 && byte != 0xA0; }

std::size_t telling_bytes(std::string_view bytes)
{
    std::size_t count = 0;
    for (char const c : bytes)
        count += is_telling(static_cast<std::uint8_t>(c));
    return count;
}

// Whether a slice may end after `at`: a line feed, or failing that another byte below 0x30
// (never part of a multi-byte character in any encoding detected here), after an ASCII byte, so
// that no character is cut and the multi-byte probers have closed the run of non-ASCII bytes
// before it.
bool after_ascii(std::string_view bytes, std::size_t at)
{
    return at == 0 || static_cast<std::uint8_t>(bytes[at - 1]) < 0x80;
}
bool is_line_end(std::string_view bytes, std::size_t at)
{
    return bytes[at] == '\n' && after_ascii(bytes, at);
}
bool is_break(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint8_t>(bytes[at]) < 0x30 && after_ascii(bytes, at);
}

// The first position after a break at or after `from` and before `limit`; `from` when none.
std::size_t after_break(std::string_view bytes, std::size_t from, std::size_t limit)
{
    limit = std::min(limit, bytes.size());
    for (auto const& breaks : { is_line_end, is_break }) {
        for (std::size_t at = from; at < limit; ++at) {
            if (breaks(bytes, at))
                return at + 1;
        }
    }
    return from;
}

struct Range {
    std::size_t begin;
    std::size_t end;
};

// The slices of sample `which` (0 or 1), each about `length` long (the first at least
// START_MIN), in order and apart: the start and the end of the content, and between them slices
// at evenly spaced places that differ between the two samples.
std::array<Range, SLICES> slices(std::string_view bytes, std::size_t length, int which)
{
    std::size_t const size = bytes.size();
    std::size_t const stride = size / SLICES;
    std::array<Range, SLICES> out {};
    std::size_t previous_end = 0;
    for (std::size_t i = 0; i < SLICES; ++i) {
        std::size_t place = i * stride + stride * (which + 1) / 3;
        if (i == 0)
            place = 0;
        else if (i == SLICES - 1)
            place = size - length;
        std::size_t const begin = i == 0 ? 0 : after_break(bytes, std::max(place, previous_end), place + length / 2);
        std::size_t const slice = i == 0 ? std::max(length, START_MIN) : length;
        std::size_t const end = i == SLICES - 1 ? size : after_break(bytes, begin + slice, begin + slice + length / 2);
        out[i] = { begin, std::max(begin, end) };
        previous_end = out[i].end;
    }
    return out;
}

// The sampled answer, or none when the sample cannot stand for the whole.
std::optional<std::string_view> sampled_guess(std::string_view bytes, std::size_t telling)
{
    std::size_t const size = bytes.size();
    if (telling <= WHOLE_TELLING_LIMIT || size < 8 * SAMPLE_MIN)
        return std::nullopt;
    std::size_t const wanted = static_cast<std::size_t>(double(size) * SAMPLE_TELLING / double(telling));
    std::size_t const length = std::clamp(wanted, SAMPLE_MIN, size / 8) / SLICES;
    std::optional<std::string_view> agreed;
    for (int which = 0; which < 2; ++which) {
        std::string sample;
        sample.reserve(length * SLICES * 2);
        for (auto const& [begin, end] : slices(bytes, length, which))
            sample.append(bytes.substr(begin, end - begin));
        // The sample's share of telling bytes against the whole's, in integers.
        auto const sample_share = telling_bytes(sample) * size;
        auto const whole_share = telling * sample.size();
        if (sample_share * DENSITY_FACTOR < whole_share || sample_share > whole_share * DENSITY_FACTOR)
            return std::nullopt;
        auto const answer = detector_answer(sample);
        if (agreed && *agreed != answer)
            return std::nullopt;
        agreed = answer;
    }
    return agreed;
}

}

std::string_view guess_whole(std::string_view bytes)
{
    return detector_answer(bytes);
}

std::string_view guess(std::string_view bytes)
{
    if (auto const sampled = sampled_guess(bytes, telling_bytes(bytes)))
        return *sampled;
    return detector_answer(bytes);
}

}
