/*
 * Exercises the updater from end to end: minisign signature checking over libsodium, version
 * ordering, manifest parsing and URL building, settings from the environment, installing by
 * replacing the executable, and checking and downloading over real HTTP. A throwaway Ed25519 key
 * produces public-key and signature files in the minisign text layout, and each file is then
 * base64-encoded once more, the form verify_signature and Settings take. A small loopback server
 * answers one connection at a time from a route table, so the download tests can cover redirects,
 * bodies without a length and error statuses. Each failure case also checks that the executable
 * and its directory are as they were.
 */
#include "documents/document_file.h"
#include "updates/updater.h"

#include "temp_dir.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessel;
using namespace tessel::updater;

namespace {

// ---- minisign files made with a throwaway key ----


std::string raw(unsigned char const* bytes, std::size_t length)
{
    // Reinterprets the bytes as chars so binary key and signature material can be concatenated
    // into strings.
    return std::string(reinterpret_cast<char const*>(bytes), length);
}

// Holds a fresh key pair under a random 8-byte key id; copying one and changing its id, or giving
// another key this id, yields the mismatched keys the rejection tests need.
struct TestKey {
    std::string id = std::string(8, '\0');
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk;
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk;

    TestKey()
    {
        // sodium_init returns 0 on first success and 1 when already initialised, both usable; only
        // a negative result means failure.
        EXPECT_GE(sodium_init(), 0);
        randombytes_buf(id.data(), id.size());
        crypto_sign_keypair(pk.data(), sk.data());
    }

    std::string sign_raw(std::string_view message) const
    {
        std::array<unsigned char, crypto_sign_BYTES> signature;
        // Writes a detached 64-byte Ed25519 signature; the null pointer skips reporting its
        // length.
        crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<unsigned char const*>(message.data()),
            message.size(), sk.data());
        return raw(signature.data(), signature.size());
    }

    // The text of the .pub file.
    std::string public_file() const
    {
        // The key line is base64 of the two-byte algorithm tag, the 8-byte id and the 32-byte
        // public key, below one comment line.
        return "untrusted comment: minisign public key\n" + documents::encode_base64("Ed" + id + raw(pk.data(), pk.size())) + "\n";
    }

    // The text of a .minisig file for `data`; "ED" signs the BLAKE2b-512 digest, "Ed" the data.
    std::string signature_file(std::string_view data, std::string_view alg = "ED",
                               std::string const& comment = "timestamp:1700000000\tfile:tessel") const
    {
        std::string signed_part(data);
        // For "ED" the message signed is the 64-byte unkeyed BLAKE2b digest of the data rather
        // than the data itself.
        if (alg == "ED") {
            std::array<unsigned char, 64> digest;
            crypto_generichash(digest.data(), digest.size(), reinterpret_cast<unsigned char const*>(data.data()),
                data.size(), nullptr, 0);
            signed_part = raw(digest.data(), digest.size());
        }
        std::string const signature = sign_raw(signed_part);
        // Four lines: an untrusted comment, base64 of tag, id and signature, the trusted comment,
        // and a global signature over the signature bytes followed by the comment text, which ties
        // the comment to that signature.
        return "untrusted comment: signature from minisign secret key\n" + documents::encode_base64(std::string(alg) + id + signature)
            + "\ntrusted comment: " + comment + "\n" + documents::encode_base64(sign_raw(signature + comment)) + "\n";
    }
};

std::string replace_once(std::string text, std::string_view from, std::string_view to)
{
    auto const at = text.find(from);
    // Fails the test when the text is absent, so a replacement that finds nothing cannot let a
    // rejection case pass without testing anything.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string message_of(Result<void> const& result)
{
    // Turns a result into one string so success and each error message can be compared by a single
    // EXPECT_EQ.
    return result ? std::string("(success)") : result.error().message;
}

// ---- files ----

void write_file(fs::path const& path, std::string const& text, mode_t mode)
{
    // The temporary stream is flushed and closed at the end of this statement, before chmod runs.
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

using test::read_bytes;

mode_t mode_of(fs::path const& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so modes
    // compare as plain values like 0755.
    return st.st_mode & 07777;
}

using test::names_in;

// ---- a one-request-at-a-time HTTP server on 127.0.0.1 ----

class Server {
public:
    // One canned answer, used for every request to its target.
    struct Reply {
        int status = 200;
        std::string body;
        std::string headers;          // extra header lines, each ending in "\r\n"
        bool announce_length = true;  // false: the body ends when the connection closes
    };

    Server()
    {
        // A proxy configured for the machine must not see these requests.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed address leaves port 0, so the kernel picks a free port, read back with
        // getsockname to build the base URL.
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        m_base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        // The thread starts only after listen succeeded, so requests made right after construction
        // queue rather than being refused.
        m_thread = std::thread([this] { serve(); });
    }

    ~Server()
    {
        // Wakes the blocked accept() with an error.
        ::shutdown(m_listener, SHUT_RDWR);
        // Joining before close keeps the thread from ever accepting on a closed or reused
        // descriptor.
        m_thread.join();
        ::close(m_listener);
    }

    // `target` is the request target as sent: path and query.
    void route(std::string target, Reply reply)
    {
        std::lock_guard lock(m_mutex);
        // Routes may be added while the thread serves; a repeated target replaces the earlier
        // reply.
        m_routes[std::move(target)] = std::move(reply);
    }

    std::string const& base() const { return m_base; }
    // Appends the target to the base as given, so it should begin with a slash.
    std::string url(std::string_view target) const { return m_base + std::string(target); }

private:
    void serve()
    {
        while (true) {
            // Any accept error, including the one the destructor's shutdown causes, ends the loop.
            int const client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // Reads only up to the blank line ending the headers; request bodies are never read,
            // which suffices for the GET requests made here.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t const n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, std::size_t(n));
            }
            // "GET <target> HTTP/1.1"
            auto const start = request.find(' ') + 1;
            // Takes the text between the first and second spaces of the request line, so the query
            // string is part of the route key.
            std::string const target = request.substr(start, request.find(' ', start) - start);
            // Unrouted targets answer 404 with a short body.
            Reply reply { 404, "not found" };
            {
                std::lock_guard lock(m_mutex);
                // The reply is copied under the lock so the send below runs without holding it.
                if (auto const found = m_routes.find(target); found != m_routes.end())
                    reply = found->second;
            }
            // Every reply closes the connection, so a body sent without Content-Length ends when
            // the socket closes.
            std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\nConnection: close\r\n" + reply.headers;
            if (reply.announce_length)
                response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            response += "\r\n" + reply.body;
            for (std::string_view rest = response; !rest.empty();) {
                // MSG_NOSIGNAL keeps a client that hung up from raising SIGPIPE in the test
                // process; a partial send continues from the unsent rest.
                ssize_t const n = ::send(client, rest.data(), rest.size(), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                rest.remove_prefix(std::size_t(n));
            }
            ::close(client);
        }
    }

    std::mutex m_mutex;
    std::map<std::string, Reply> m_routes;
    int m_listener = -1;
    std::string m_base;
    std::thread m_thread;
};

Settings test_settings(std::string feed = "https://updates.example.com", std::string key = "")
{
    // Current version 1.2.0 and target linux-x86_64; the default empty key leaves no public key
    // configured.
    return Settings { std::move(feed), std::move(key), "1.2.0", "linux-x86_64" };
}

}

// ---- signatures ----

TEST(UpdaterSignature, AcceptsBothAlgorithms)
{
    TestKey const key;
    std::string const data = "the new executable\n";
    for (char const* alg : { "ED", "Ed" }) {
        // Both files are base64-encoded once more on top of their own text, the form
        // verify_signature takes.
        EXPECT_EQ(message_of(verify_signature(documents::encode_base64(key.public_file()), documents::encode_base64(key.signature_file(data, alg)), data)),
            "(success)")
            << alg;
    }
}

TEST(UpdaterSignature, RejectsWhatDoesNotVerify)
{
    TestKey const key;
    TestKey const other;
    std::string const data = "the new executable\n";
    std::string const good = key.signature_file(data);

    // One copy keeps the key bytes with one id bit flipped, the other keeps other's key bytes
    // under key's id, separating the id check from the cryptographic check.
    TestKey same_bytes_other_id = key;
    same_bytes_other_id.id[0] ^= 1;
    TestKey same_id_other_bytes = other;
    same_id_other_bytes.id = key.id;

    // Eight base64 characters encode exactly six bytes, the two-byte tag and four id bytes, so
    // swapping that prefix changes only the algorithm tag; a relabelled signature must then fail
    // as a mismatch.
    struct Case {
        char const* name;
        std::string signature;
        std::string data;
        std::string expected;
    } const cases[] = {
        { "tampered data", good, "the new executablE\n", "update signature does not match the package" },
        { "empty data", good, "", "update signature does not match the package" },
        { "other key id", same_bytes_other_id.signature_file(data), data, "update signature was made with a different key" },
        { "other key, same id", same_id_other_bytes.signature_file(data), data, "update signature does not match the package" },
        // A plain signature relabelled as prehashed (and the reverse) must not pass.
        { "Ed relabelled ED", replace_once(key.signature_file(data, "Ed"), documents::encode_base64("Ed" + key.id).substr(0, 8),
                                  documents::encode_base64("ED" + key.id).substr(0, 8)),
            data, "update signature does not match the package" },
        { "ED relabelled Ed", replace_once(good, documents::encode_base64("ED" + key.id).substr(0, 8), documents::encode_base64("Ed" + key.id).substr(0, 8)),
            data, "update signature does not match the package" },
        { "tampered trusted comment", replace_once(good, "file:tessel", "file:evil"), data,
            "update signature's trusted comment does not verify" },
    };
    // Every case checks against the one genuine public key, so each failure comes from the
    // signature or data alone.
    for (auto const& c : cases) {
        EXPECT_EQ(message_of(verify_signature(documents::encode_base64(key.public_file()), documents::encode_base64(c.signature), c.data)), c.expected)
            << c.name;
    }
}

TEST(UpdaterSignature, RejectsMalformedInput)
{
    TestKey const key;
    std::string const data = "payload";
    std::string const pub = key.public_file();
    std::string const sig = key.signature_file(data);
    // The public file's second line without its newline, the text the key cases replace.
    std::string const key_line = documents::encode_base64("Ed" + key.id + raw(key.pk.data(), key.pk.size()));

    // The last case keeps everything up to the line break before the final line, found by
    // searching back from before the trailing newline, and appends a global signature too short to
    // be one.
    struct Case {
        char const* name;
        std::string public_key;  // already encoded
        std::string signature;   // already encoded
        char const* expected;
    } const cases[] = {
        { "empty key", "", documents::encode_base64(sig), "malformed update public key" },
        { "key not base64", "not base64!!", documents::encode_base64(sig), "malformed update public key" },
        { "key without comment line", documents::encode_base64(key_line + "\n"), documents::encode_base64(sig), "malformed update public key" },
        { "key with other algorithm", documents::encode_base64(replace_once(pub, key_line, documents::encode_base64("Xd" + key.id + raw(key.pk.data(), key.pk.size())))),
            documents::encode_base64(sig), "malformed update public key" },
        { "key too short", documents::encode_base64(replace_once(pub, key_line, documents::encode_base64("Ed" + key.id))), documents::encode_base64(sig), "malformed update public key" },
        { "key with extra line", documents::encode_base64(pub + "junk\n"), documents::encode_base64(sig), "malformed update public key" },
        { "empty signature", documents::encode_base64(pub), "", "malformed update signature" },
        { "signature not base64", documents::encode_base64(pub), "%%%%", "malformed update signature" },
        { "signature without trusted comment", documents::encode_base64(pub), documents::encode_base64(replace_once(sig, "trusted comment: ", "comment: ")),
            "malformed update signature" },
        { "signature truncated", documents::encode_base64(pub), documents::encode_base64(sig.substr(0, sig.find("trusted comment"))), "malformed update signature" },
        { "unknown signature algorithm", documents::encode_base64(pub),
            documents::encode_base64(replace_once(sig, documents::encode_base64("ED" + key.id).substr(0, 8), documents::encode_base64("XX" + key.id).substr(0, 8))),
            "malformed update signature" },
        { "short global signature", documents::encode_base64(pub),
            documents::encode_base64(sig.substr(0, sig.rfind('\n', sig.size() - 2) + 1) + documents::encode_base64("short") + "\n"), "malformed update signature" },
    };
    // Unlike the previous test, inputs are already encoded here, so text that is not valid base64
    // can be passed in directly.
    for (auto const& c : cases)
        EXPECT_EQ(message_of(verify_signature(c.public_key, c.signature, data)), c.expected) << c.name;
}

TEST(UpdaterSignature, ToleratesLineBreaksInTheEncodedFiles)
{
    TestKey const key;
    std::string const data = "payload";
    std::string pub = documents::encode_base64(key.public_file());
    std::string sig = documents::encode_base64(key.signature_file(data));
    // A line break after 76 characters, the usual MIME width, must be skipped: a bare newline in
    // the key, CRLF in the signature.
    pub.insert(76, "\n");
    sig.insert(76, "\r\n");
    EXPECT_EQ(message_of(verify_signature(pub, sig, data)), "(success)");
}

// ---- versions and manifests ----

TEST(UpdaterVersion, Order)
{
    // expected is the sign of the comparison. The cases fix these rules: a leading v, missing
    // trailing zero parts, leading zeros and build metadata after + are ignored; numeric parts
    // compare as numbers, even past 64 bits; a pre-release sorts below its release, numeric
    // identifiers below alphanumeric ones and a shorter identifier list lower; text that does not
    // parse sorts below 0.0.1.
    struct Case {
        char const* a;
        char const* b;
        int expected;
    } const cases[] = {
        { "1.0.0", "1.0.0", 0 },
        { "1.0.1", "1.0.0", 1 },
        { "1.10.0", "1.9.0", 1 },
        { "2.0.0", "10.0.0", -1 },
        { "v1.2.0", "1.2.0", 0 },
        { "1.2", "1.2.0", 0 },
        { "1.2.0.1", "1.2.0", 1 },
        { "1.0.0-beta.1", "1.0.0", -1 },
        { "1.0.0-rc.1", "0.9.9", 1 },
        { "1.0.0-alpha", "1.0.0-beta", -1 },
        { "1.0.0-beta.2", "1.0.0-beta.11", -1 },
        { "1.0.0-beta", "1.0.0-beta.1", -1 },
        { "1.0.0-1", "1.0.0-alpha", -1 },
        { "1.0.0+build.5", "1.0.0", 0 },
        { "99999999999999999999999.0", "1.0", 1 },
        { "01.2.0", "1.2.0", 0 },
        { "not a version", "0.0.1", -1 },
        { "1..0", "0.0.1", -1 },
        { "1.0.0-", "0.0.1", -1 },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(compare_versions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Each pair is also checked reversed, so the comparison must be antisymmetric.
        EXPECT_EQ(compare_versions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(UpdaterManifest, NoUpdateWhenNotNewer)
{
    // No package for this platform either: an old release needs none.
    for (char const* version : { "1.2.0", "v1.2.0", "1.1.9", "1.2.0-beta.3" }) {
        // A release not newer than 1.2.0 yields an empty optional before the missing linux-x86_64
        // package matters.
        std::string const text = std::string(R"({"version":")") + version + R"(","platforms":{"darwin-aarch64":{}}})";
        // The result holds an optional: an error for a bad manifest, nothing when no update
        // applies, a release otherwise.
        auto const result = parse_manifest(text, test_settings());
        ASSERT_TRUE(result) << version << ": " << result.error().message;
        EXPECT_FALSE(result->has_value()) << version;
    }
}

TEST(UpdaterManifest, ReadsANewerRelease)
{
    auto const result = parse_manifest(R"({
        "version": "v1.3.0-beta.1", "tier": "update", "notes": "Faster.", "pub_date": "2026-12-01T10:00:00Z",
        "platforms": {
            "darwin-aarch64": {"url": "https://cdn.example.com/mac", "signature": "mac"},
            "linux-x86_64": {"url": "https://cdn.example.com/linux", "signature": "c2ln"}
        }})",
        test_settings());
    ASSERT_TRUE(result) << result.error().message;
    ASSERT_TRUE(result->has_value());
    Release const& release = **result;
    // The leading v is stripped, pub_date is kept as date, and url and signature come from the
    // platform entry matching the settings' target.
    EXPECT_EQ(release.version, "1.3.0-beta.1");
    EXPECT_EQ(release.tier, "update");
    EXPECT_EQ(release.notes, "Faster.");
    EXPECT_EQ(release.date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(release.url, "https://cdn.example.com/linux");
    EXPECT_EQ(release.signature, "c2ln");
}

TEST(UpdaterManifest, ReadsATopLevelPackage)
{
    // Without a platforms object the url and signature are read from the top level, and a missing
    // tier reads as empty.
    auto const result = parse_manifest(R"({"version":"2.0.0","url":"http://cdn.example.com/p","signature":"s"})", test_settings());
    ASSERT_TRUE(result) << result.error().message;
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->url, "http://cdn.example.com/p");
    EXPECT_EQ((*result)->tier, "");
}

TEST(UpdaterManifest, RejectsBadManifests)
{
    struct Case {
        char const* text;
        char const* expected;
    } const cases[] = {
        { "{\"version\":", "update manifest is not valid JSON" },
        { "[]", "update manifest must be a JSON object" },
        { "{}", "update manifest has no version" },
        { R"({"version":2})", "update manifest field \"version\" must be text" },
        { R"({"version":"soon"})", "update manifest version \"soon\" is not a version" },
        { R"({"version":"2.0.0","platforms":{"darwin-aarch64":{"url":"https://x/y","signature":"s"}}})",
            "update manifest has no package for platform linux-x86_64" },
        { R"({"version":"2.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
            "update manifest has no url for platform linux-x86_64" },
        { R"({"version":"2.0.0","url":"https://x/y"})", "update manifest has no signature" },
        { R"({"version":"2.0.0","url":"file:///tmp/evil","signature":"s"})", "update address must use http or https: file:///tmp/evil" },
        { R"({"version":"2.0.0","notes":["a"],"url":"https://x/y","signature":"s"})", "update manifest field \"notes\" must be text" },
    };
    // Every case must fail; a file URL is refused by its scheme even though a signature is
    // present.
    for (auto const& c : cases) {
        auto const result = parse_manifest(c.text, test_settings());
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error().message, c.expected) << c.text;
    }
}

TEST(UpdaterManifest, UrlTrimsTheFeedAndEscapesTheTarget)
{
    Settings settings = test_settings("https://updates.example.com//");
    // Trailing slashes on the feed are dropped before the fixed path, and the target is
    // percent-encoded in the query: space as %20, & as %26, = as %3D.
    EXPECT_EQ(manifest_url(settings), "https://updates.example.com/v1/apps/tessel/releases/latest.json?platform=linux-x86_64");
    settings.target = "linux x&y=z";
    EXPECT_EQ(manifest_url(settings), "https://updates.example.com/v1/apps/tessel/releases/latest.json?platform=linux%20x%26y%3Dz");
}

// TESSEL_UPDATE_PUBKEY in the environment is ignored unless the same value is passed in
// explicitly.
TEST(UpdaterSettings, OnlyAnExplicitOverrideReplacesTheKey)
{
    ::setenv("TESSEL_UPDATE_FEED", "", 1);
    ::setenv("TESSEL_UPDATE_PUBKEY", "injected", 1);
    Settings const locked = settings_from_environment();
    Settings const open = settings_from_environment("injected");
    ::unsetenv("TESSEL_UPDATE_FEED");
    ::unsetenv("TESSEL_UPDATE_PUBKEY");
    // An empty feed variable gives an empty feed, which check treats as checking turned off.
    EXPECT_EQ(locked.feed, "");
    EXPECT_NE(locked.public_key, "injected");
    EXPECT_EQ(open.public_key, "injected");
    EXPECT_EQ(open.target, platform_target());
    EXPECT_TRUE(open.target.starts_with("linux-")) << open.target;
}

// ---- installing ----

TEST(UpdaterInstall, ReplacesTheFileByRenameKeepingItsMode)
{
    test::TempDir dir;
    fs::path const exe = dir.path() / "tessel";
    write_file(exe, "old build", 0750);
    // A process still running the old build keeps seeing the old bytes.
    int const running = ::open(exe.c_str(), O_RDONLY);
    ASSERT_GE(running, 0);

    ASSERT_EQ(message_of(install_package("new build", exe)), "(success)");
    EXPECT_EQ(read_bytes(exe), "new build");
    EXPECT_EQ(mode_of(exe), 0750u);
    // No staging file remains beside the executable.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "tessel" });
    char old[16] = {};
    // Reading the 9 bytes of "old build" through the old descriptor shows the install replaced the
    // directory entry instead of writing into the file.
    EXPECT_EQ(::pread(running, old, sizeof old, 0), 9);
    EXPECT_STREQ(old, "old build");
    ::close(running);
}

TEST(UpdaterInstall, NewFileIsExecutableAndLinksAreFollowed)
{
    test::TempDir dir;
    // The new file's mode must not depend on the umask.
    mode_t const previous = ::umask(0077);
    fs::path const fresh = dir.path() / "fresh";
    auto const created = install_package("bytes", fresh);
    ::umask(previous);
    ASSERT_EQ(message_of(created), "(success)");
    EXPECT_EQ(mode_of(fresh), 0755u);

    fs::create_directory(dir.path() / "real");
    fs::path const target = dir.path() / "real" / "tessel";
    write_file(target, "old", 0700);
    fs::create_symlink(target, dir.path() / "link");
    ASSERT_EQ(message_of(install_package("new", dir.path() / "link")), "(success)");
    // The link stays a link; its target is replaced inside its own directory and keeps mode 0700.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
    EXPECT_EQ(read_bytes(target), "new");
    EXPECT_EQ(mode_of(target), 0700u);
    EXPECT_EQ(names_in(dir.path() / "real"), std::vector<std::string> { "tessel" });
}

TEST(UpdaterInstall, FailureLeavesNothingBehind)
{
    test::TempDir dir;
    // A missing parent directory fails as an I/O error.
    auto missing = install_package("bytes", dir.path() / "no-such-dir" / "tessel");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::Io);

    // The rename onto a non-empty directory fails after the new file was written.
    fs::create_directories(dir.path() / "tessel" / "inside");
    // The file is written but the final rename fails; the staged file must then be removed,
    // leaving only the directory.
    auto blocked = install_package("bytes", dir.path() / "tessel");
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().message.find("could not replace"), std::string::npos) << blocked.error().message;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "tessel" });
    EXPECT_TRUE(fs::is_directory(dir.path() / "tessel" / "inside"));
}

// ---- over HTTP ----

class UpdaterDownload : public ::testing::Test {
protected:
    // Each test gets a fresh key and temporary directory, and SetUp writes "old build" as the
    // executable with mode 0755.
    TestKey key;
    test::TempDir dir;
    fs::path exe = dir.path() / "tessel";
    // 300003 bytes, so progress can be reported across many bytes.
    std::string package = std::string(300000, 'x') + "end";
    std::string manifest_target = "/v1/apps/tessel/releases/latest.json?platform=linux-x86_64";

    void SetUp() override { write_file(exe, "old build", 0755); }

    std::string manifest(std::string const& base, std::string const& signature) const
    {
        // A 1.3.0 release, newer than the settings' 1.2.0, whose linux-x86_64 package is /pkg on
        // the given server.
        return R"({"version":"1.3.0","tier":"patch","platforms":{"linux-x86_64":{"url":")" + base + R"(/pkg","signature":")"
            + signature + R"("}}})";
    }

    void expect_untouched()
    {
        EXPECT_EQ(read_bytes(exe), "old build");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "tessel" });
    }
};

TEST_F(UpdaterDownload, ChecksDownloadsAndInstalls)
{
    Server server;
    // /pkg answers with a relative Location, so the download must follow it to /files/pkg.
    server.route("/pkg", { 302, "", "Location: /files/pkg\r\n" });
    server.route("/files/pkg", { 200, package });
    server.route(manifest_target, { 200, manifest(server.base(), documents::encode_base64(key.signature_file(package))) });
    // The feed's trailing slash exercises trimming against the real server.
    Settings const settings = test_settings(server.base() + "/", documents::encode_base64(key.public_file()));

    auto found = check(settings);
    ASSERT_TRUE(found) << found.error().message;
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->version, "1.3.0");
    EXPECT_EQ((*found)->tier, "patch");

    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> reports;
    auto const installed = download_and_install(settings, **found, exe,
        [&](std::uint64_t downloaded, std::optional<std::uint64_t> total) { reports.emplace_back(downloaded, total); });
    ASSERT_EQ(message_of(installed), "(success)");
    EXPECT_EQ(read_bytes(exe), package);
    EXPECT_EQ(mode_of(exe), 0755u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "tessel" });

    ASSERT_FALSE(reports.empty());
    // The last report equals the full size, every report carries the announced Content-Length as
    // its total, and the downloaded count strictly increases.
    EXPECT_EQ(reports.back().first, package.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, package.size());
        if (i > 0) {
            EXPECT_GT(reports[i].first, reports[i - 1].first);
        }
    }
}

TEST_F(UpdaterDownload, UnannouncedLengthReportsNoTotal)
{
    Server server;
    server.route("/pkg", { 200, package, "", false });
    // The feed is empty, yet the download proceeds, since only the release's own URL is fetched.
    Release const release { "1.3.0", "patch", "", "", server.url("/pkg"), documents::encode_base64(key.signature_file(package)) };

    std::vector<std::optional<std::uint64_t>> totals;
    std::uint64_t last = 0;
    auto const installed = download_and_install(test_settings("", documents::encode_base64(key.public_file())), release, exe,
        [&](std::uint64_t downloaded, std::optional<std::uint64_t> total) {
            totals.push_back(total);
            last = downloaded;
        });
    ASSERT_EQ(message_of(installed), "(success)");
    EXPECT_EQ(last, package.size());
    // Without a Content-Length no report carries a total.
    EXPECT_TRUE(std::ranges::none_of(totals, [](auto total) { return total.has_value(); }));
    EXPECT_EQ(read_bytes(exe), package);
}

TEST_F(UpdaterDownload, FailuresLeaveTheExecutableAlone)
{
    Server server;
    server.route("/pkg", { 200, package });
    // The redirect points at a file URL, which must be refused even though the first hop used
    // http.
    server.route("/to-file", { 302, "", "Location: file://" + exe.string() + "\r\n" });
    std::string const public_key = documents::encode_base64(key.public_file());
    std::string const good = documents::encode_base64(key.signature_file(package));

    struct Case {
        char const* name;
        Settings settings;
        Release release;
        char const* expected;
    } const cases[] = {
        { "missing package", test_settings("", public_key), { "1.3.0", "", "", "", server.url("/gone"), good },
            "the update server answered HTTP 404 for " },
        { "signature of other bytes", test_settings("", public_key),
            { "1.3.0", "", "", "", server.url("/pkg"), documents::encode_base64(key.signature_file(package + "!")) },
            "update signature does not match the package" },
        { "signed by another key", test_settings("", documents::encode_base64(TestKey().public_file())),
            { "1.3.0", "", "", "", server.url("/pkg"), good }, "update signature was made with a different key" },
        { "no public key", test_settings("", ""), { "1.3.0", "", "", "", server.url("/pkg"), good },
            "no update public key is configured" },
        { "redirect to a local file", test_settings("", public_key),
            { "1.3.0", "", "", "", server.url("/to-file"), good }, "could not download the update package from " },
        { "local file", test_settings("", public_key), { "1.3.0", "", "", "", "file://" + exe.string(), good },
            "update address must use http or https: " },
    };
    for (auto const& c : cases) {
        // No progress callback is given; the download must work without one.
        auto const result = download_and_install(c.settings, c.release, exe, {});
        ASSERT_FALSE(result) << c.name;
        // Messages are prefix-matched because several end with the URL involved.
        EXPECT_TRUE(result.error().message.starts_with(c.expected)) << c.name << ": " << result.error().message;
        // After every failure, whether in the download, the signature or the scheme, the
        // executable keeps its old bytes and no new file appears.
        expect_untouched();
    }
}

TEST_F(UpdaterDownload, CheckOutcomes)
{
    Server server;
    // A 204 answer means no update is available.
    server.route("/empty" + manifest_target, { 204, "" });
    // Bodies one byte over manifest_size_limit, with and without an announced length, so the limit
    // holds both from the header and while reading.
    server.route("/huge" + manifest_target, { 200, std::string(manifest_size_limit + 1, ' ') });
    server.route("/huge-unannounced" + manifest_target, { 200, std::string(manifest_size_limit + 1, ' '), "", false });

    auto const none = check(test_settings(server.url("/empty")));
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_FALSE(none->has_value());

    // An empty feed turns checking off: success with no release.
    auto const off = check(test_settings(""));
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->has_value());

    struct Case {
        std::string feed;
        std::string expected;
    } const cases[] = {
        { server.url("/missing"), "the update server answered HTTP 404 for " + server.url("/missing") + manifest_target },
        { server.url("/huge"), "the update manifest is larger than 1 MiB" },
        { server.url("/huge-unannounced"), "the update manifest is larger than 1 MiB" },
        { "file:///etc", "update address must use http or https: file:///etc" + manifest_target },
    };
    for (auto const& c : cases) {
        auto const result = check(test_settings(c.feed));
        ASSERT_FALSE(result) << c.feed;
        EXPECT_EQ(result.error().message, c.expected);
    }
}
