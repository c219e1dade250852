/*
 * Checks a feed for a newer release and installs it. check builds the manifest address from the
 * feed and the platform target, fetches it with size and protocol limits, and parse_manifest
 * compares its version with the running one and picks the platform entry. download_and_install
 * parses the configured public key and the release's minisign signature before downloading. It
 * then verifies the package against the signature and the trusted comment, and passes the bytes to
 * install_package, which replaces the executable through an atomic write in its folder. Versions
 * compare like semantic versions, without numeric overflow.
 */
#include "updates/updater.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <curl/curl.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "app/app_config.h"
#include "base/text.h"
#include "base/token.h"
#include "files/atomic_write.h"
#include "files/fd.h"

namespace fs = std::filesystem;

namespace tessel::updater {

namespace {

TesselError failure(std::string message)
{
    return make_error(ErrorKind::Other, std::move(message));
}

// Gives an Io error of the form "<what>: <system text for number>".
TesselError os_failure(std::string what, int number)
{
    return make_error(ErrorKind::Io, std::move(what) + ": " + os_error_text(number));
}

// Only the web may deliver updates: a file: or other scheme in a manifest would let whoever
// controls the manifest point the app at arbitrary local or exotic resources.
bool web_address(std::string_view url)
{
    // The scheme is matched without regard to case.
    return text::starts_with_ascii_nocase(url, "https://") || text::starts_with_ascii_nocase(url, "http://");
}

// Percent-encodes every byte except letters, digits and - . _ ~, using upper-case hex. E.g. a
// space becomes %20, and each byte of a multi-byte character is encoded on its own.
std::string url_escape(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// ---- versions ----

struct Version {
    // The views point into the text given to parse_version, which must outlive the Version.
    std::vector<std::string_view> core;
    std::vector<std::string_view> pre;
};

bool all_digits(std::string_view text)
{
    // The empty string is not a number; this is what rejects empty parts, such as the middle one
    // in 1..2.
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    // Always answers at least one part and keeps empty ones: "a..b" gives a, empty, b, and ""
    // gives one empty part.
    std::vector<std::string_view> parts;
    while (true) {
        auto const at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

std::optional<Version> parse_version(std::string_view text)
{
    // An optional leading v or V and any +build suffix are ignored; e.g. v1.2.3-rc.1+7 gives core
    // 1, 2, 3 and pre rc, 1.
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V'))
        text.remove_prefix(1);
    text = text.substr(0, text.find('+'));
    Version version;
    auto const dash = text.find('-');
    version.core = split(text.substr(0, dash), '.');
    // Every core part must be digits, so an empty text or one with a trailing dot is not a
    // version.
    if (!std::ranges::all_of(version.core, all_digits))
        return std::nullopt;
    if (dash != std::string_view::npos) {
        version.pre = split(text.substr(dash + 1), '.');
        // Pre-release parts may contain letters but may not be empty.
        if (std::ranges::any_of(version.pre, [](std::string_view part) { return part.empty(); }))
            return std::nullopt;
    }
    return version;
}

// Digit strings of any length, without overflow.
int compare_numbers(std::string_view a, std::string_view b)
{
    // Leading zeros are removed so that the longer digit string is the larger number: 007 equals
    // 7, and 12 beats 9 on length before any digit is compared.
    auto strip = [](std::string_view s) {
        auto const first = s.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view {} : s.substr(first);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

int compare_identifiers(std::string_view a, std::string_view b)
{
    bool const a_number = all_digits(a);
    bool const b_number = all_digits(b);
    if (a_number && b_number)
        return compare_numbers(a, b);
    // Numeric identifiers sort before alphanumeric ones; two alphanumeric ones compare bytewise.
    if (a_number != b_number)
        return a_number ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

int compare(Version const& a, Version const& b)
{
    auto const parts = std::max(a.core.size(), b.core.size());
    for (std::size_t i = 0; i < parts; ++i) {
        // Missing core parts count as 0, so 1.2 equals 1.2.0.
        auto const x = i < a.core.size() ? a.core[i] : "0";
        auto const y = i < b.core.size() ? b.core[i] : "0";
        if (int const order = compare_numbers(x, y))
            return order;
    }
    // A release sorts after any pre-release with the same core.
    if (a.pre.empty() != b.pre.empty())
        return a.pre.empty() ? 1 : -1;
    for (std::size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i) {
        if (int const order = compare_identifiers(a.pre[i], b.pre[i]))
            return order;
    }
    // When all shared identifiers are equal, the longer list is larger: rc.1 beats rc.
    return a.pre.size() < b.pre.size() ? -1 : a.pre.size() > b.pre.size() ? 1 : 0;
}

// ---- minisign ----

struct PublicKey {
    // The key number a signature must carry for this key.
    std::array<unsigned char, 8> id;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

struct Signature {
    // Set for the ED algorithm tag, whose signature covers a hash of the data rather than the
    // data.
    bool prehashed = false;
    std::array<unsigned char, 8> key_id;
    std::array<unsigned char, crypto_sign_BYTES> signature;
    std::string trusted_comment;
    // Signs the signature bytes followed by the trusted comment, as verify checks.
    std::array<unsigned char, crypto_sign_BYTES> global_signature;
};

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// Upper bound on the encoded key or signature text that file_lines accepts.
constexpr std::size_t encoded_file_limit = 64 * 1024;

std::optional<std::string> decode_base64(std::string_view text, char const* ignore)
{
    // The buffer leaves room for every decoded byte plus slack. `end` must reach the end of the
    // input, so any trailing text that is not base64 makes the whole decode fail.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    char const* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
            ignore, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0
        || end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

// The lines of a minisign file; at least `count` of them, everything after them blank.
std::optional<std::vector<std::string_view>> file_lines(std::string_view encoded, std::size_t count, std::string& storage)
{
    if (encoded.empty() || encoded.size() > encoded_file_limit)
        return std::nullopt;
    // The outer text is base64 of the whole minisign file; white space between its characters is
    // ignored.
    auto text = decode_base64(encoded, " \t\r\n");
    if (!text)
        return std::nullopt;
    storage = std::move(*text);
    auto lines = split(storage, '\n');
    for (auto& line : lines) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
    }
    // Lines past the first `count` must be empty, which allows trailing newlines but no further
    // content.
    if (lines.size() < count
        || !std::all_of(lines.begin() + count, lines.end(), [](std::string_view line) { return line.empty(); }))
        return std::nullopt;
    lines.resize(count);
    return lines;
}

template <std::size_t N>
bool decode_exact(std::string_view line, std::string_view alg_expected, std::array<unsigned char, N>& out, std::string* alg)
{
    // The two leading bytes are the algorithm tag. When `alg` is given, the tag is handed back
    // unchecked; otherwise it must equal `alg_expected`.
    auto bytes = decode_base64(line, nullptr);
    if (!bytes || bytes->size() != N + 2)
        return false;
    if (alg)
        *alg = bytes->substr(0, 2);
    else if (bytes->substr(0, 2) != alg_expected)
        return false;
    std::copy_n(bytes->begin() + 2, N, out.begin());
    return true;
}

Result<PublicKey> parse_public_key(std::string_view encoded)
{
    auto const malformed = std::unexpected(failure("malformed update public key"));
    std::string storage;
    auto lines = file_lines(encoded, 2, storage);
    if (!lines || !(*lines)[0].starts_with(untrusted_prefix))
        return malformed;
    // The decoded line is the 8-byte key number followed by the public key.
    std::array<unsigned char, 8 + crypto_sign_PUBLICKEYBYTES> raw;
    if (!decode_exact((*lines)[1], "Ed", raw, nullptr))
        return malformed;
    PublicKey key;
    std::copy_n(raw.begin(), 8, key.id.begin());
    std::copy_n(raw.begin() + 8, key.key.size(), key.key.begin());
    return key;
}

Result<Signature> parse_signature(std::string_view encoded)
{
    auto const malformed = std::unexpected(failure("malformed update signature"));
    std::string storage;
    auto lines = file_lines(encoded, 4, storage);
    // Lines in order: untrusted comment, tag with key number and signature, trusted comment,
    // global signature.
    if (!lines || !(*lines)[0].starts_with(untrusted_prefix) || !(*lines)[2].starts_with(trusted_prefix))
        return malformed;
    std::array<unsigned char, 8 + crypto_sign_BYTES> raw;
    std::string alg;
    if (!decode_exact((*lines)[1], {}, raw, &alg) || (alg != "Ed" && alg != "ED"))
        return malformed;
    Signature signature;
    signature.prehashed = alg == "ED";
    std::copy_n(raw.begin(), 8, signature.key_id.begin());
    std::copy_n(raw.begin() + 8, signature.signature.size(), signature.signature.begin());
    // Only the text after the prefix is kept, and only that text is covered by the global
    // signature.
    signature.trusted_comment = std::string((*lines)[2].substr(trusted_prefix.size()));
    auto global = decode_base64((*lines)[3], nullptr);
    if (!global || global->size() != crypto_sign_BYTES)
        return malformed;
    std::copy_n(global->begin(), crypto_sign_BYTES, signature.global_signature.begin());
    return signature;
}

Result<void> ensure_sodium()
{
    // Safe to call repeatedly and from any thread.
    if (sodium_init() < 0)
        return std::unexpected(failure("could not initialise the signature library"));
    return {};
}

Result<void> verify(PublicKey const& key, Signature const& signature, std::string_view data)
{
    // A signature that names another key number is refused before any cryptography is done.
    if (signature.key_id != key.id)
        return std::unexpected(failure("update signature was made with a different key"));
    auto const* bytes = reinterpret_cast<unsigned char const*>(data.data());
    std::size_t length = data.size();
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest;
    if (signature.prehashed) {
        // For prehashed signatures the data is replaced by its 64-byte BLAKE2b hash, and the hash
        // is what gets verified.
        crypto_generichash(digest.data(), digest.size(), bytes, length, nullptr, 0);
        bytes = digest.data();
        length = digest.size();
    }
    if (crypto_sign_verify_detached(signature.signature.data(), bytes, length, key.key.data()) != 0)
        return std::unexpected(failure("update signature does not match the package"));
    // The global signature covers the raw signature followed by the trusted comment, so that
    // comment cannot be moved onto another signature.
    std::string global(signature.signature.begin(), signature.signature.end());
    global += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(), reinterpret_cast<unsigned char const*>(global.data()),
            global.size(), key.key.data())
        != 0)
        return std::unexpected(failure("update signature's trusted comment does not verify"));
    return {};
}

// ---- HTTP ----

struct Response {
    long status = 0;
    std::string body;
};

Result<void> ensure_curl()
{
    // curl_global_init runs once per process. Every later call sees its stored result, so a failed
    // start is never retried.
    static std::once_flag once;
    static CURLcode status = CURLE_OK;
    std::call_once(once, [] { status = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (status != CURLE_OK)
        return std::unexpected(failure(std::string("could not initialise the download library: ") + curl_easy_strerror(status)));
    return {};
}

struct Transfer {
    CURL* handle = nullptr;
    std::uint64_t limit = 0;
    Progress const* progress = nullptr;
    std::string body;
    bool too_large = false;
    bool progress_failed = false;
};

// Returning fewer bytes than were given makes curl abort the transfer; the two flags tell fetch
// which reason it was.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t const length = size * count;
    // The limit is checked before appending, so the body never exceeds it, even when the server
    // announced no length.
    if (transfer.body.size() + length > transfer.limit) {
        transfer.too_large = true;
        return 0;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // One allocation for an announced length instead of doubling past it.
    if (transfer.body.empty() && announced > 0 && std::uint64_t(announced) <= transfer.limit)
        transfer.body.reserve(std::size_t(announced));
    transfer.body.append(data, length);
    if (transfer.progress && *transfer.progress) {
        std::optional<std::uint64_t> total;
        // A negative announced length means the length is unknown, and the total is then passed as
        // none.
        if (announced >= 0)
            total = std::uint64_t(announced);
        // An exception must not unwind through the C library.
        try {
            (*transfer.progress)(transfer.body.size(), total);
        } catch (...) {
            transfer.progress_failed = true;
            return 0;
        }
    }
    return length;
}

std::string size_text(std::uint64_t bytes)
{
    // Whole units, rounded down: 5 000 000 bytes is 4 MiB, and 1 000 bytes is 0 KiB.
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

// GETs `url`, following redirects (over http and https only). HTTP errors are failures.
Result<Response> fetch(std::string const& url, std::uint64_t limit, Progress const* progress, std::string_view what)
{
    // Checked before curl starts; the protocol options below hold the first request and every
    // redirect to the same two schemes.
    if (!web_address(url))
        return std::unexpected(failure("update address must use http or https: " + url));
    if (auto ready = ensure_curl(); !ready)
        return std::unexpected(ready.error());
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle)
        return std::unexpected(failure("could not start the download of " + std::string(what)));
    CURL* const curl = handle.get();

    Transfer transfer { curl, limit, progress };
    // curl writes its error text here; the buffer stays empty unless a failure filled it.
    char detail[CURL_ERROR_SIZE] = {};
    std::string const agent = "Tessel/" + std::string(config::app_version());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // HTTP statuses of 400 and up end the transfer as CURLE_HTTP_RETURNED_ERROR.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // A stalled transfer (under 1 byte/s for a minute) is abandoned; a slow but moving one is not.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // A size the server announces above the limit is refused early; receive enforces the same
    // limit on the bytes actually received.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limit));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    CURLcode const code = curl_easy_perform(curl);
    Response response;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // The flags are checked first, because an abort from receive also shows up as a curl write
    // error, which would otherwise be reported as a generic download failure.
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return std::unexpected(failure(std::string(what) + " is larger than " + size_text(limit)));
    if (transfer.progress_failed)
        return std::unexpected(failure("the download of " + std::string(what) + " was interrupted"));
    if (code == CURLE_HTTP_RETURNED_ERROR)
        return std::unexpected(failure("the update server answered HTTP " + std::to_string(response.status) + " for " + url));
    if (code != CURLE_OK) {
        std::string const reason = detail[0] ? detail : curl_easy_strerror(code);
        return std::unexpected(failure("could not download " + std::string(what) + " from " + url + ": " + reason));
    }
    // Any other status outside 200–299 that got past FAILONERROR is refused as well.
    if (response.status < 200 || response.status > 299)
        return std::unexpected(failure("the update server answered HTTP " + std::to_string(response.status) + " for " + url));
    response.body = std::move(transfer.body);
    return response;
}

// ---- manifest ----

using json = nlohmann::json;

// "" when absent or null.
Result<std::string> text_field(json const& object, char const* key)
{
    // A present value of another type is an error rather than being read as empty.
    auto const found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::string();
    if (!found->is_string())
        return std::unexpected(failure(std::string("update manifest field \"") + key + "\" must be text"));
    return found->get<std::string>();
}

Result<std::string> required_text(json const& object, char const* key, std::string const& where)
{
    auto value = text_field(object, key);
    // An empty string counts as missing. `where` names the platform when the field was read from a
    // platform entry.
    if (value && value->empty())
        return std::unexpected(failure("update manifest has no " + std::string(key) + where));
    return value;
}

}

Settings settings_from_environment(std::optional<std::string> const& key_override)
{
    Settings settings {
        std::string(config::update_feed()),
        std::string(config::update_public_key()),
        std::string(config::app_version()),
        platform_target(),
    };
    // The environment variable replaces the configured feed; an empty value is kept, and check
    // then offers no update.
    if (char const* feed = std::getenv("TESSEL_UPDATE_FEED"))
        settings.feed = feed;
    if (key_override)
        settings.public_key = *key_override;
    return settings;
}

std::string platform_target()
{
    utsname names {};
    // The fallback target used when uname fails.
    if (uname(&names) != 0)
        return "linux-unknown";
    // E.g. a sysname of Linux and a machine of x86_64 give linux-x86_64.
    return text::ascii_lower(std::string(names.sysname) + "-" + names.machine);
}

std::string manifest_url(Settings const& settings)
{
    std::string base = settings.feed;
    // Trailing slashes are dropped so the joined address carries only the slashes of the
    // configured path.
    while (base.ends_with('/'))
        base.pop_back();
    std::string query(config::update_manifest_query);
    constexpr std::string_view placeholder = "{{target}}";
    std::string const target = url_escape(settings.target);
    // Every placeholder is replaced by the escaped target. The search resumes after the inserted
    // text, so that text is never scanned again.
    for (auto at = query.find(placeholder); at != std::string::npos; at = query.find(placeholder, at + target.size()))
        query.replace(at, placeholder.size(), target);
    return base + std::string(config::update_manifest_path) + "?" + query;
}

int compare_versions(std::string_view a, std::string_view b)
{
    auto const x = parse_version(a);
    auto const y = parse_version(b);
    // A text that is not a version sorts below any version; two such texts compare equal.
    if (!x || !y)
        return x ? 1 : y ? -1 : 0;
    return compare(*x, *y);
}

bool is_version(std::string_view text)
{
    return parse_version(text).has_value();
}

Result<std::optional<Release>> parse_manifest(std::string_view text, Settings const& settings)
{
    // With exceptions turned off, invalid JSON yields a discarded value instead of throwing.
    json const manifest = json::parse(text.begin(), text.end(), nullptr, false);
    if (manifest.is_discarded())
        return std::unexpected(failure("update manifest is not valid JSON"));
    if (!manifest.is_object())
        return std::unexpected(failure("update manifest must be a JSON object"));

    auto version = required_text(manifest, "version", "");
    if (!version)
        return std::unexpected(version.error());
    if (!is_version(*version))
        return std::unexpected(failure("update manifest version \"" + *version + "\" is not a version"));
    if (!is_version(settings.current_version))
        return std::unexpected(failure("the current version \"" + settings.current_version + "\" is not a version"));
    // A version that is not newer than the running one answers no release rather than an error.
    if (compare_versions(*version, settings.current_version) <= 0)
        return std::optional<Release>();

    Release release;
    // The stored version loses a leading v; pre-release and build parts stay.
    release.version = version->starts_with('v') || version->starts_with('V') ? version->substr(1) : *version;
    std::pair<char const*, std::string*> const optional_fields[] = {
        { "tier", &release.tier }, { "notes", &release.notes }, { "pub_date", &release.date } };
    // Each optional field may be absent or null, giving empty text, but must be text otherwise.
    for (auto [key, field] : optional_fields) {
        auto value = text_field(manifest, key);
        if (!value)
            return std::unexpected(value.error());
        *field = std::move(*value);
    }

    json const* entry = &manifest;
    std::string where;
    // With a platforms object, url and signature come from the entry for this target, and a
    // missing entry is an error. Without one, they are read from the top level.
    if (auto const platforms = manifest.find("platforms"); platforms != manifest.end() && !platforms->is_null()) {
        if (!platforms->is_object())
            return std::unexpected(failure("update manifest field \"platforms\" must be an object"));
        auto const found = platforms->find(settings.target);
        if (found == platforms->end())
            return std::unexpected(failure("update manifest has no package for platform " + settings.target));
        if (!found->is_object())
            return std::unexpected(failure("update manifest entry for platform " + settings.target + " must be an object"));
        entry = &*found;
        where = " for platform " + settings.target;
    }
    auto url = required_text(*entry, "url", where);
    if (!url)
        return std::unexpected(url.error());
    auto signature = required_text(*entry, "signature", where);
    if (!signature)
        return std::unexpected(signature.error());
    // The url is checked here as well as in fetch, so a bad release is refused at check time, not
    // only at download time.
    if (!web_address(*url))
        return std::unexpected(failure("update address must use http or https: " + *url));
    release.url = std::move(*url);
    release.signature = std::move(*signature);
    return std::optional<Release>(std::move(release));
}

Result<std::optional<Release>> check(Settings const& settings)
{
    // An empty feed turns checking off.
    if (settings.feed.empty())
        return std::optional<Release>();
    auto response = fetch(manifest_url(settings), manifest_size_limit, nullptr, "the update manifest");
    if (!response)
        return std::unexpected(response.error());
    // 204 No Content means no update is offered.
    if (response->status == 204)
        return std::optional<Release>();
    return parse_manifest(response->body, settings);
}

Result<void> verify_signature(std::string_view public_key_b64, std::string_view signature_b64, std::string_view data)
{
    if (auto ready = ensure_sodium(); !ready)
        return ready;
    auto key = parse_public_key(public_key_b64);
    if (!key)
        return std::unexpected(key.error());
    auto signature = parse_signature(signature_b64);
    if (!signature)
        return std::unexpected(signature.error());
    return verify(*key, *signature, data);
}

Result<void> download_and_install(Settings const& settings, Release const& release, fs::path const& executable,
                                  Progress const& progress)
{
    // Without a key, no package is ever downloaded.
    if (settings.public_key.empty())
        return std::unexpected(failure("no update public key is configured"));
    if (auto ready = ensure_sodium(); !ready)
        return ready;
    // Reject unusable key or signature text before spending time on the download.
    auto key = parse_public_key(settings.public_key);
    if (!key)
        return std::unexpected(key.error());
    auto signature = parse_signature(release.signature);
    if (!signature)
        return std::unexpected(signature.error());

    auto response = fetch(release.url, package_size_limit, &progress, "the update package");
    if (!response)
        return std::unexpected(response.error());
    // An empty body is refused before verification.
    if (response->body.empty())
        return std::unexpected(failure("the update package is empty"));
    // Only bytes that pass both signature checks reach install_package.
    if (auto verified = verify(*key, *signature, response->body); !verified)
        return verified;
    return install_package(response->body, executable);
}

Result<void> install_package(std::string_view bytes, fs::path const& executable)
{
    // Through a symbolic link the real file is replaced, not the link.
    std::error_code ignored;
    // If canonical fails, for instance when the executable does not exist, the path is used as
    // given.
    fs::path target = fs::canonical(executable, ignored);
    if (target.empty())
        target = executable;

    mode_t mode = 0755;
    struct stat old {};
    // The new file takes the old file's permission bits. With no old file it gets 0755, and any
    // other stat failure stops the install.
    if (::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 0777;
    else if (errno != ENOENT)
        return std::unexpected(os_failure("could not inspect " + target.string(), errno));

    fs::path const directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The folder is opened once, so the temporary file and the final rename both resolve against
    // the same directory.
    Fd folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return std::unexpected(os_failure("could not create the update file next to " + target.string(), errno));
    // A name of this run's own: another update running at the same time cannot take it.
    auto const suffix = random_hex(6);
    if (!suffix)
        return std::unexpected(suffix.error());
    // A hidden name in the target's own folder, so the rename stays within one file system.
    std::string const name = "." + target.filename().string() + ".update-" + *suffix;
    std::string const temporary = (directory / name).string();

    using Step = files::WriteFailure::Step;
    files::AtomicWrite const write {
        .folder = folder.get(),
        .temporary = name,
        .target = target.filename().native(),
        .mode = mode,
    };
    auto const written = files::write_atomically(write, bytes);
    if (!written) {
        auto const& [step, number] = written.error();
        // Each failed step maps to its own message; write and close failures share one.
        switch (step) {
        case Step::Create:
            return std::unexpected(os_failure("could not create the update file next to " + target.string(), number));
        case Step::Mode:
            return std::unexpected(os_failure("could not set the permissions of " + temporary, number));
        case Step::Flush:
            return std::unexpected(os_failure("could not flush " + temporary, number));
        case Step::Write:
        case Step::Close:
            return std::unexpected(os_failure("could not write " + temporary, number));
        case Step::Rename:
            return std::unexpected(os_failure("could not replace " + target.string(), number));
        }
    }
    return {};
}

}
