/*
 * Builds the diagnostics bundle out of JSON-lines logs. `collect` redacts the caller's settings,
 * then reads each source, rotated file first and current file second, through `read_jsonl_tail`
 * and `merge_read`. It computes every event's time once into a table parallel to the events, and
 * caps the event count by repeatedly taking the oldest remaining front event across all sources.
 * It then cuts to the latest error, redacts the events, and finally shrinks the serialized size
 * the same way. Every removal from a source's events must also remove the same positions from its
 * row of times, or later comparisons read the wrong event's time.
 */
#include "corda_logs/collect.h"

#include "corda_logs/store.h"

#include "ascii.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corda_logs {

namespace {

using nlohmann::ordered_json;

uint64_t saturating_add(uint64_t a, uint64_t b)
{
    // Clamps instead of wrapping, so a count can never drop back to a small number: for a equal to
    // UINT64_MAX - 1 and b equal to 2 the result is UINT64_MAX.
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

// Produces the compact form with no indentation. `limit_size` subtracts event lengths measured
// with this same function, so its running estimate stays in step with `serialized_len`.
std::string dump(ordered_json const& value)
{
    // Values read from the log are valid UTF-8 already; settings and warnings come from the
    // caller, so a stray byte there is replaced instead of throwing.
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// ---- reading ----------------------------------------------------------------------------

std::string_view errno_kind(int number)
{
    // Values that are not listed become "other", and EACCES and EPERM share one kind. Callers that
    // must tell a missing file apart compare the number against ENOENT, not the kind.
    switch (number) {
    case ENOENT:
        return "not_found";
    case EACCES:
    case EPERM:
        return "permission_denied";
    case EISDIR:
        return "is_a_directory";
    case ENOTDIR:
        return "not_a_directory";
    case EINVAL:
        return "invalid_input";
    case EINTR:
        return "interrupted";
    case ELOOP:
        return "filesystem_loop";
    case ENAMETOOLONG:
        return "invalid_filename";
    case ENOMEM:
        return "out_of_memory";
    case EIO:
        return "io";
    default:
        return "other";
    }
}

ReadError read_error(int number)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in `buffer`.
    char const* text = strerror_r(number, buffer, sizeof buffer);
    // The message is the system text followed by " (os error N)". The number is kept so callers
    // can test for specific errors.
    return ReadError { number, std::string(errno_kind(number)), std::string(text) + " (os error " + std::to_string(number) + ")" };
}

// Replaces each maximal invalid subsequence with U+FFFD, as the WHATWG decoder does, so a line
// cut by a torn write loses one character rather than the whole event.
std::string lossy_utf8(std::string_view bytes)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    auto const byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    while (i < bytes.size()) {
        unsigned char const lead = byte(i);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // A length of 0 marks a byte that cannot start a sequence: a stray continuation byte
        // 0x80–0xBF, the overlong leads 0xC0 and 0xC1, or 0xF5–0xFF. Each such byte becomes one
        // U+FFFD.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The narrowed second-byte range rejects overlong forms after 0xE0 and 0xF0,
            // surrogates after 0xED, and code points above U+10FFFF after 0xF4.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        // On a failure, next stops at the offending byte without consuming it, so that byte is
        // examined again as a new lead. For example, E2 82 41 becomes U+FFFD followed by "A", and
        // a sequence truncated at the end becomes a single U+FFFD.
        size_t next = i + 1;
        bool complete = true;
        for (size_t k = 1; k < length; ++k, ++next) {
            unsigned char const min = k == 1 ? low : 0x80;
            unsigned char const max = k == 1 ? high : 0xBF;
            if (next >= bytes.size() || byte(next) < min || byte(next) > max) {
                complete = false;
                break;
            }
        }
        if (complete)
            out.append(bytes.substr(i, length));
        else
            out += replacement;
        i = next;
    }
    return out;
}

bool is_unicode_space(char32_t c)
{
    // The Unicode White_Space set, including NEL (0x85) and the no-break spaces.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point starting at `at` of valid UTF-8 text, and its length.
std::pair<char32_t, size_t> decode_at(std::string_view text, size_t at)
{
    // Has no bounds or validity checks. It relies on being given the output of `lossy_utf8`, where
    // every sequence is complete; U+FFFD itself decodes here and is not a space.
    auto const b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + k])); };
    char32_t const lead = b(0);
    if (lead < 0x80)
        return { lead, 1 };
    if (lead < 0xE0)
        return { ((lead & 0x1F) << 6) | (b(1) & 0x3F), 2 };
    if (lead < 0xF0)
        return { ((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F), 3 };
    return { ((lead & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F), 4 };
}

std::string_view trim_unicode(std::string_view text)
{
    while (!text.empty()) {
        auto const [c, length] = decode_at(text, 0);
        if (!is_unicode_space(c))
            break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last code point.
        // For example, a text ending in E3 80 80 (U+3000) starts that code point three bytes from
        // the end.
        size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        if (!is_unicode_space(decode_at(text, start).first))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

std::expected<std::string, ReadError> read_range(int fd, uint64_t offset, uint64_t count)
{
    // The buffer is sized from the measured file size up front. If the file has shrunk since it
    // was measured, the loop stops early and the buffer is cut to what was actually read.
    std::string bytes(static_cast<size_t>(count), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t const got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(read_error(errno));
        }
        if (got == 0)
            break; // the file shrank since it was measured
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// ---- timestamps -------------------------------------------------------------------------

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t year, unsigned month, unsigned day)
{
    // Counts years from March, so the leap day falls at the end of the counting year. Tracing
    // 1970-01-01: the year becomes 1969, era 4, year_of_era 369, day_of_year 306, day_of_era
    // 135080, and 4 × 146097 + 135080 − 719468 = 0.
    year -= month <= 2;
    // Subtracting 399 for negative years makes the division round toward negative infinity, so era
    // stays correct before year 0.
    int64_t const era = (year >= 0 ? year : year - 399) / 400;
    auto const year_of_era = static_cast<unsigned>(year - era * 400);
    unsigned const day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

unsigned days_in_month(int64_t year, unsigned month)
{
    static constexpr std::array<unsigned, 12> days { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    bool const leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads `count` decimal digits at `at`.
std::optional<unsigned> digits(std::string_view text, size_t at, size_t count)
{
    // Fails when the text is too short or a byte is not a digit. At most four digits are ever
    // read, so the unsigned value cannot overflow.
    if (at + count > text.size())
        return std::nullopt;
    unsigned value = 0;
    for (size_t k = 0; k < count; ++k) {
        char const c = text[at + k];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// YYYY-MM-DD(T|t| )hh:mm:ss[.fraction](Z|z|±hh:mm)
std::optional<int64_t> parse_rfc3339_ms(std::string_view text)
{
    auto const year = digits(text, 0, 4);
    auto const month = digits(text, 5, 2);
    auto const day = digits(text, 8, 2);
    auto const hour = digits(text, 11, 2);
    auto const minute = digits(text, 14, 2);
    auto const second = digits(text, 17, 2);
    // The character checks only run after all six digit reads have succeeded. The seconds read
    // alone proves the text has at least 19 bytes, so indexes 4 through 16 are in range.
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-'
        || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // The month is checked to be 1–12 before `days_in_month` indexes its table, thanks to
    // short-circuiting. Second 60 is accepted for leap seconds.
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 || *minute > 59
        || *second > 60)
        return std::nullopt;

    size_t at = 19;
    int64_t fraction_ms = 0;
    // Any number of fraction digits is accepted, but only the first three count, truncating:
    // ".1239" gives 100 + 20 + 3 + 9 × 0 = 123 ms. A dot with no digits after it is rejected.
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t const first = at;
        int64_t scale = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction_ms += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first)
            return std::nullopt;
    }

    int64_t offset_minutes = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        // The offset must be exactly ±hh:mm. The digit reads confirm the text is long enough
        // before text[at + 3] is indexed. "+02:00" gives 120 minutes, which are subtracted, so
        // 12:00+02:00 becomes 10:00 UTC.
        auto const offset_hour = digits(text, at + 1, 2);
        auto const offset_minute = digits(text, at + 4, 2);
        if (!offset_hour || !offset_minute || text[at + 3] != ':' || *offset_hour > 23 || *offset_minute > 59)
            return std::nullopt;
        offset_minutes = (text[at] == '-' ? -1 : 1) * static_cast<int64_t>(*offset_hour * 60 + *offset_minute);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;

    // A leap second reads as :59 plus a whole extra second, which lands on the next minute.
    int64_t const seconds = days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second
        - offset_minutes * 60;
    // For example, "1970-01-01T00:00:01.5Z" gives 1 second × 1000 + 500 = 1500 ms.
    return seconds * 1000 + fraction_ms;
}

// ---- trimming ---------------------------------------------------------------------------

// Event times, computed once: trimming compares the same events many times.
using Times = std::vector<std::vector<std::optional<int64_t>>>;

Times times_of(std::vector<SourceBundle> const& sources)
{
    // One row per source and one entry per event, in the same order as the events.
    Times times;
    for (auto const& source : sources) {
        auto& list = times.emplace_back();
        for (auto const& event : source.events)
            list.push_back(event_timestamp(event));
    }
    return times;
}

// The source whose next kept event (at fronts[i]) is oldest; an event without a time counts as
// older than any.
std::optional<size_t> oldest_front(Times const& times, std::vector<size_t> const& fronts)
{
    std::optional<size_t> best;
    for (size_t i = 0; i < times.size(); ++i) {
        if (fronts[i] >= times[i].size())
            continue;
        auto const& time = times[i][fronts[i]];
        if (!best) {
            best = i;
            continue;
        }
        auto const& best_time = times[*best][fronts[*best]];
        // A strict comparison keeps the earlier source on equal times. Once the best event has no
        // time, nothing can replace it, so the first untimed front wins.
        if (best_time && (!time || *time < *best_time))
            best = i;
    }
    return best;
}

// The count must not exceed the number of events. The times row is trimmed alongside so the two
// stay aligned.
void drop_front(SourceBundle& source, std::vector<std::optional<int64_t>>& times, size_t count)
{
    source.events.erase(source.events.begin(), source.events.begin() + static_cast<ptrdiff_t>(count));
    times.erase(times.begin(), times.begin() + static_cast<ptrdiff_t>(count));
    source.stats.dropped = saturating_add(source.stats.dropped, count);
}

void limit_count(std::vector<SourceBundle>& sources, Times& times, size_t max_events)
{
    // Chooses every removal first, by advancing per-source fronts in a merge by time, and then
    // erases each source once. For example, with a limit of 500 and sources of 400 and 300 events,
    // the 200 oldest fronts are taken. `oldest_front` cannot be empty inside the loop, because
    // total is only counted down while events remain.
    size_t total = 0;
    for (auto const& source : sources)
        total += source.events.size();
    std::vector<size_t> fronts(sources.size(), 0);
    for (; total > max_events; --total)
        ++fronts[*oldest_front(times, fronts)];
    for (size_t i = 0; i < sources.size(); ++i)
        drop_front(sources[i], times[i], fronts[i]);
}

void anchor_on_latest_error(std::vector<SourceBundle>& sources, Times& times)
{
    std::optional<std::pair<size_t, int64_t>> anchor; // source, time
    bool any_error = false;
    for (size_t i = 0; i < sources.size(); ++i) {
        for (size_t k = 0; k < sources[i].events.size(); ++k) {
            if (!is_error_event(sources[i].events[k]))
                continue;
            any_error = true;
            // The `>=` lets a later source or a later position win on equal times. An error
            // without a time still counts toward any_error but cannot become the anchor.
            if (auto const time = times[i][k]; time && (!anchor || *time >= anchor->second))
                anchor = { i, *time };
        }
    }
    if (!any_error)
        return;

    // Every source keeps the events at or after the anchor's time, plus every untimed event. Only
    // the source that holds the anchor is marked as having found it.
    if (anchor) {
        sources[anchor->first].stats.error_anchor_found = true;
        for (size_t i = 0; i < sources.size(); ++i) {
            std::vector<ordered_json> kept;
            std::vector<std::optional<int64_t>> kept_times;
            for (size_t k = 0; k < sources[i].events.size(); ++k) {
                if (times[i][k] && *times[i][k] < anchor->second)
                    continue;
                kept.push_back(std::move(sources[i].events[k]));
                kept_times.push_back(times[i][k]);
            }
            sources[i].stats.dropped = saturating_add(sources[i].stats.dropped, sources[i].events.size() - kept.size());
            sources[i].events = std::move(kept);
            times[i] = std::move(kept_times);
        }
        return;
    }

    // No error carries a time, so times cannot be compared across sources: each source starts at
    // its own last error.
    for (size_t i = 0; i < sources.size(); ++i) {
        // This fallback runs only when errors exist but none has a time. Sources with no error
        // keep all their events.
        auto const& events = sources[i].events;
        for (size_t k = events.size(); k-- > 0;) {
            if (is_error_event(events[k])) {
                sources[i].stats.error_anchor_found = true;
                drop_front(sources[i], times[i], k);
                break;
            }
        }
    }
}

size_t decimal_width(uint64_t value)
{
    // For example, 9 is one character wide and 10 is two.
    return std::to_string(value).size();
}

void limit_size(DiagnosticsBundle& bundle, Times& times, uint64_t max_bytes)
{
    auto& sources = bundle.sources;
    size_t length = serialized_len(bundle);
    std::vector<size_t> fronts(sources.size(), 0);
    std::vector<uint64_t> dropped(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        dropped[i] = sources[i].stats.dropped;

    // Re-serialising the bundle after every removal would cost quadratic time on a full log,
    // so the length is kept up to date by what each removal takes out: the event's text, the
    // comma that separated it from the next one, and any change in the width of "dropped".
    while (length > max_bytes) {
        // The loop ends early once no events remain anywhere. That happens when metadata and
        // warnings alone exceed the limit.
        auto const index = oldest_front(times, fronts);
        if (!index)
            break;
        size_t const i = *index;
        // The removed event is always the first left in its array. A comma follows it only if
        // another event remains; removing the last one leaves "[]" with no comma.
        length -= dump(sources[i].events[fronts[i]]).size();
        ++fronts[i];
        if (fronts[i] < sources[i].events.size())
            length -= 1;
        uint64_t const next = saturating_add(dropped[i], 1);
        length = length + decimal_width(next) - decimal_width(dropped[i]);
        dropped[i] = next;
    }
    for (size_t i = 0; i < sources.size(); ++i)
        drop_front(sources[i], times[i], fronts[i]);

    // As a last resort, settings become null and warnings are cleared. Nothing further is removed
    // after that.
    if (serialized_len(bundle) > max_bytes) {
        bundle.metadata.settings = nullptr;
        for (auto& source : sources)
            source.warnings.clear();
    }
}

std::string file_name_of(std::filesystem::path const& path)
{
    std::string text = path.string();
    // Trailing slashes are stripped first, so "logs/events.jsonl/" yields "events.jsonl". A root,
    // ".", ".." or an empty path yields the fixed name.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    std::string const name = std::filesystem::path(text).filename().string();
    if (name.empty() || name == "." || name == ".." || name == "/")
        return "events.jsonl";
    return name;
}

SourceBundle read_source(LogSource const& source, CollectOptions const& options)
{
    SourceBundle out;
    out.name = source.name;
    out.file_name = file_name_of(source.path);

    // The rotated predecessor is read before the current file so the merged events end up oldest
    // first. A missing rotated file is normal and adds no warning.
    if (options.read_rotated) {
        auto rotated = read_jsonl_tail(rotated_path(source.path), options.max_file_bytes);
        if (rotated) {
            merge_read(out, std::move(*rotated));
            out.stats.rotated_read = true;
        } else if (rotated.error().number != ENOENT) {
            out.warnings.push_back("rotated log unreadable: " + rotated.error().kind);
        }
    }

    // Warnings carry only the error kind, never the path or the system message.
    auto current = read_jsonl_tail(source.path, options.max_file_bytes);
    if (current)
        merge_read(out, std::move(*current));
    else if (current.error().number == ENOENT)
        out.warnings.push_back("current log missing");
    else
        out.warnings.push_back("current log unreadable: " + current.error().kind);
    return out;
}

}

RedactionPolicy collection_policy()
{
    RedactionPolicy policy;
    // These are added on top of the policy's defaults, which stay in place.
    policy.extra_keys = { "path", "url", "html", "query", "text" };
    return policy;
}

nlohmann::ordered_json DiagnosticsBundle::to_json() const
{
    // `ordered_json` keeps insertion order, so the keys come out in exactly the order assigned
    // here. After `limit_size`, settings can be null.
    ordered_json out = ordered_json::object();
    out["schema_version"] = schema_version;
    ordered_json& meta = out["metadata"] = ordered_json::object();
    meta["app_name"] = metadata.app_name;
    meta["app_version"] = metadata.app_version;
    meta["build"] = metadata.build;
    meta["os"] = metadata.os;
    meta["settings"] = metadata.settings;
    ordered_json& list = out["sources"] = ordered_json::array();
    for (auto const& source : sources) {
        ordered_json item = ordered_json::object();
        item["name"] = source.name;
        item["file_name"] = source.file_name;
        item["events"] = ordered_json(source.events);
        ordered_json& stats = item["stats"] = ordered_json::object();
        stats["scanned_bytes"] = source.stats.scanned_bytes;
        stats["parsed"] = source.stats.parsed;
        stats["malformed"] = source.stats.malformed;
        stats["dropped"] = source.stats.dropped;
        stats["error_anchor_found"] = source.stats.error_anchor_found;
        stats["rotated_read"] = source.stats.rotated_read;
        item["warnings"] = source.warnings;
        list.push_back(std::move(item));
    }
    return out;
}

size_t serialized_len(DiagnosticsBundle const& bundle)
{
    return dump(bundle.to_json()).size();
}

std::expected<TailRead, ReadError> read_jsonl_tail(std::filesystem::path const& path, uint64_t max_bytes)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(read_error(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        auto const error = read_error(errno);
        ::close(fd);
        return std::unexpected(error);
    }
    auto const size = static_cast<uint64_t>(info.st_size);
    // Only the last max_bytes bytes are read. For example, with a size of 1000 and max_bytes of
    // 300, bytes 700–999 are read.
    bool const tail = size > max_bytes;
    auto bytes = read_range(fd, tail ? size - max_bytes : 0, tail ? max_bytes : size);
    ::close(fd);
    if (!bytes)
        return std::unexpected(bytes.error());

    TailRead read;
    read.scanned_bytes = bytes->size();
    std::string_view window = *bytes;
    // scanned_bytes above still counts the skipped partial line. When the window holds no line
    // feed at all, nothing from it is kept.
    if (tail) {
        // The window starts inside a line, or at best at the start of one it cannot tell apart.
        size_t const feed = window.find('\n');
        window = feed == std::string_view::npos ? std::string_view {} : window.substr(feed + 1);
    }

    // Conversion happens before splitting. Line feeds are ASCII and pass through unchanged, so
    // line boundaries survive.
    std::string const text = lossy_utf8(window);
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t const feed = rest.find('\n');
        std::string_view line = rest.substr(0, feed);
        rest = feed == std::string_view::npos ? std::string_view {} : rest.substr(feed + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = trim_unicode(line);
        if (line.empty())
            continue;
        // Exceptions are off, so a parse failure returns a discarded value. Any JSON value is
        // accepted, including non-objects such as 42; later helpers treat those as having no time
        // and no error.
        auto parsed = ordered_json::parse(line, nullptr, false);
        if (parsed.is_discarded()) {
            ++read.malformed;
            continue;
        }
        ++read.parsed;
        read.events.push_back(std::move(parsed));
    }
    return read;
}

void merge_read(SourceBundle& source, TailRead read)
{
    // Events are appended, so the order of the calls decides the order of the events.
    source.events.insert(source.events.end(), std::make_move_iterator(read.events.begin()),
        std::make_move_iterator(read.events.end()));
    source.stats.scanned_bytes = saturating_add(source.stats.scanned_bytes, read.scanned_bytes);
    source.stats.parsed = saturating_add(source.stats.parsed, read.parsed);
    source.stats.malformed = saturating_add(source.stats.malformed, read.malformed);
}

std::optional<int64_t> event_timestamp(nlohmann::ordered_json const& event)
{
    if (!event.is_object())
        return std::nullopt;
    if (auto const ts = event.find("ts_ms"); ts != event.end()) {
        // Non-negative integers are stored as unsigned. One above INT64_MAX falls through to
        // "timestamp", as does a floating-point "ts_ms" such as 1.5. Negative integers take the
        // signed branch.
        if (ts->is_number_unsigned()) {
            if (auto const value = ts->get<uint64_t>(); value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return static_cast<int64_t>(value);
        } else if (ts->is_number_integer()) {
            return ts->get<int64_t>();
        }
    }
    if (auto const stamp = event.find("timestamp"); stamp != event.end() && stamp->is_string())
        return parse_rfc3339_ms(stamp->get_ref<std::string const&>());
    return std::nullopt;
}

bool is_error_event(nlohmann::ordered_json const& event)
{
    if (!event.is_object())
        return false;
    if (auto const level = event.find("level"); level != event.end() && level->is_string()
        && ascii_lower(level->get_ref<std::string const&>()) == "error")
        return true;
    auto name = event.find("event");
    if (name == event.end())
        name = event.find("kind");
    // A non-string "event" does not fall back to "kind". For example, "upload_FAILED" matches,
    // while "errors" does not.
    if (name == event.end() || !name->is_string())
        return false;
    std::string const lower = ascii_lower(name->get_ref<std::string const&>());
    return lower == "error" || lower.ends_with("_error") || lower.ends_with("_failed") || lower.ends_with("_failure");
}

std::optional<size_t> oldest_source_with_events(std::vector<SourceBundle> const& sources)
{
    // A table with only each source's first event lets `oldest_front` pick among sources; empty
    // sources get empty rows and are skipped.
    Times times;
    for (auto const& source : sources)
        times.push_back(source.events.empty() ? std::vector<std::optional<int64_t>> {}
                                              : std::vector { event_timestamp(source.events.front()) });
    return oldest_front(times, std::vector<size_t>(sources.size(), 0));
}

DiagnosticsBundle collect(std::vector<LogSource> const& sources, BundleMetadata metadata, CollectOptions const& options)
{
    DiagnosticsBundle bundle;
    bundle.metadata = std::move(metadata);
    // Settings are redacted first, so no later step ever measures or reports unredacted settings.
    options.redaction.redact(bundle.metadata.settings);
    for (auto const& source : sources)
        bundle.sources.push_back(read_source(source, options));

    Times times = times_of(bundle.sources);
    // Capping the count before anchoring means the anchor is chosen among the events that were
    // kept.
    limit_count(bundle.sources, times, options.max_events);
    anchor_on_latest_error(bundle.sources, times);
    for (auto& source : bundle.sources) {
        for (auto& event : source.events)
            options.redaction.redact(event);
    }
    // Runs after redaction, so sizes are measured on the text that is actually emitted, with the
    // marker in place of redacted values.
    limit_size(bundle, times, options.max_bundle_bytes);
    return bundle;
}

}
