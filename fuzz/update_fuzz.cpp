// What the release feed sends: the manifest, and the signature file and public key the package
// is checked with. A manifest is read as a release only when it names a newer version and a web
// address; a package is accepted only with a valid signature by the key over exactly its bytes.
//
// Input: the first byte picks what is fuzzed; the rest is the manifest text, the signature file,
// the public key file (both as the feed sends them: base64 of the file), or the package bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "base/text.h"
#include "documents/document_file.h"
#include "updates/updater.h"

namespace {

using namespace tessel;


std::string raw(unsigned char const* bytes, std::size_t length)
{
    return std::string(reinterpret_cast<char const*>(bytes), length);
}

// One key pair and one package signed with it, made once.
struct Signed {
    std::string package = "the package bytes";
    std::string public_key;
    std::string signature;

    Signed()
    {
        if (sodium_init() < 0)
            std::abort();
        std::string const id = "8bytesid";
        std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk;
        std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk;
        // A fixed seed, so that a finding reproduces.
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed {};
        seed.fill(7);
        crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
        auto const sign = [&](std::string_view message) {
            std::array<unsigned char, crypto_sign_BYTES> out;
            crypto_sign_detached(out.data(), nullptr, reinterpret_cast<unsigned char const*>(message.data()),
                message.size(), sk.data());
            return raw(out.data(), out.size());
        };
        std::array<unsigned char, 64> digest;
        crypto_generichash(digest.data(), digest.size(), reinterpret_cast<unsigned char const*>(package.data()),
            package.size(), nullptr, 0);
        std::string const signature_bytes = sign(raw(digest.data(), digest.size()));
        std::string const comment = "timestamp:1700000000\tfile:tessel";
        public_key = documents::encode_base64("untrusted comment: minisign public key\n" + documents::encode_base64("Ed" + id + raw(pk.data(), pk.size())) + "\n");
        signature = documents::encode_base64("untrusted comment: signature from minisign secret key\n" + documents::encode_base64("ED" + id + signature_bytes)
            + "\ntrusted comment: " + comment + "\n" + documents::encode_base64(sign(signature_bytes + comment)) + "\n");
    }
};

std::optional<std::string> unbase64(std::string_view text, char const* ignore)
{
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), ignore,
            &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

// The lines of a base64-wrapped file, carriage returns dropped.
std::vector<std::string> lines_of(std::string_view encoded)
{
    std::vector<std::string> lines;
    auto const text = unbase64(encoded, " \t\r\n");
    if (!text)
        return lines;
    std::string line;
    for (char c : *text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// Whether a signature file carries the signature, trusted comment and global signature of ours.
bool same_signature(std::string_view encoded, Signed const& known)
{
    auto const given = lines_of(encoded);
    auto const ours = lines_of(known.signature);
    if (given.size() < 4)
        return false;
    for (std::size_t i : { 1, 3 }) {
        if (unbase64(given[i], nullptr) != unbase64(ours[i], nullptr))
            return false;
    }
    return given[2] == ours[2];
}

Signed const& fixture()
{
    static Signed const instance;
    return instance;
}

void manifest(std::string_view text)
{
    updater::Settings const settings { .feed = "https://updates.example.com", .public_key = {},
        .current_version = "1.2.0", .target = "linux-x86_64" };
    auto const release = updater::parse_manifest(text, settings);
    if (!release || !*release)
        return;
    // A release is newer, and its package comes from the web.
    if (!updater::is_version((*release)->version) || updater::compare_versions((*release)->version, "1.2.0") <= 0)
        __builtin_trap();
    auto const& url = (*release)->url;
    if (!text::starts_with_ascii_nocase(url, "https://") && !text::starts_with_ascii_nocase(url, "http://"))
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view const rest(reinterpret_cast<char const*>(data) + 1, size - 1);
    auto const& known = fixture();
    switch (data[0] % 4) {
    case 0:
        manifest(rest);
        break;
    case 1:
        // A signature file from the feed: only the signature made with the key over this package
        // passes, however its text is laid out.
        if (updater::verify_signature(known.public_key, rest, known.package) && !same_signature(rest, known))
            __builtin_trap();
        break;
    case 2:
        // Any key text: read or refused, never more.
        (void)updater::verify_signature(rest, known.signature, known.package);
        break;
    case 3:
        // Other bytes under the right signature are refused.
        if (updater::verify_signature(known.public_key, known.signature, rest) && rest != known.package)
            __builtin_trap();
        break;
    }
    return 0;
}
