/*
 * Checks PathBroker, which decides which file paths may be read, written or streamed. The Broker
 * fixture gives each test a fresh broker and a fresh canonical temporary folder; file() creates
 * files there, granted() also grants them, and refusal_of and kind_of reduce results to a message
 * or kind. The tests cover refusal messages and kinds, path resolution against plain comparison,
 * stream and known tokens, regranting recent writes, revoking, the quarantine attribute, and
 * path_text.
 */
#include "access/path_broker.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

#include <sys/xattr.h>

#include <gtest/gtest.h>

using namespace tessel;
namespace fs = std::filesystem;

namespace {

class Broker : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-broker-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Resolving the folder once makes the paths the tests build match the resolved paths the
        // broker returns, even if /tmp is itself a link.
        root_ = fs::canonical(pattern);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path file(std::string const& name)
    {
        auto const path = root_ / name;
        std::ofstream(path) << "x";
        return path;
    }

    // Granting an existing file answers with its resolved path, which here equals the path built
    // under the canonical root.
    fs::path granted(std::string const& name)
    {
        auto const path = file(name);
        EXPECT_EQ(broker_.grant_existing_file_path(path), path.string());
        return path;
    }

    fs::path root_;
    PathBroker broker_;
};

// A success becomes a fixed text, so comparing it with an expected refusal fails with a readable
// message instead of reading an error that is not there.
template <typename T>
std::string refusal_of(Result<T> const& result)
{
    return result ? std::string("(no refusal)") : result.error().message;
}

template <typename T>
std::optional<ErrorKind> kind_of(Result<T> const& result)
{
    return result ? std::nullopt : std::optional(result.error().kind);
}

}

TEST_F(Broker, EveryRefusalCarriesItsKind)
{
    fs::create_directory(root_ / "folder");
    auto const plain = file("plain.md");
    struct Case {
        char const* name;
        Result<std::string> refusal;
        std::string message;
        ErrorKind kind;
    };
    // Each result is computed as the array is built, before any check. Missing grants are
    // BrokerDenied, a missing file or a folder read is FileNotFound, and token, write-shape and
    // not-a-directory errors are Other.
    Case const cases[] = {
        { "ungranted read", broker_.require_existing_file(plain), std::string(refusal::not_authorized_for_read), ErrorKind::BrokerDenied },
        { "ungranted write", broker_.require_write_target(root_ / "new.md"), std::string(refusal::not_authorized_for_write), ErrorKind::BrokerDenied },
        { "not written", broker_.regrant_saved_target(plain), std::string(refusal::not_just_written), ErrorKind::BrokerDenied },
        { "unknown token", broker_.grant_known_token("known:nope"), std::string(refusal::unknown_known_token), ErrorKind::Other },
        { "folder read", broker_.require_existing_file(root_ / "folder"), std::string(refusal::not_a_file), ErrorKind::FileNotFound },
        { "folder write", broker_.require_write_target(root_ / "folder"), std::string(refusal::is_a_directory), ErrorKind::Other },
        { "no file name", broker_.require_write_target(plain / ".."), std::string(refusal::no_file_name), ErrorKind::Other },
        { "empty", broker_.require_write_target(""), std::string(refusal::empty_path), ErrorKind::Other },
        { "missing", broker_.require_existing_file(root_ / "gone.md"), "No such file or directory (os error 2)", ErrorKind::FileNotFound },
        { "file as folder", broker_.require_existing_file(plain / "inner.md"), "Not a directory (os error 20)", ErrorKind::Other },
    };
    for (auto const& c : cases) {
        ASSERT_FALSE(c.refusal) << c.name;
        EXPECT_EQ(c.refusal.error().message, c.message) << c.name;
        EXPECT_EQ(c.refusal.error().kind, c.kind) << c.name;
    }
}

TEST_F(Broker, SymbolicLinkIsGrantedUnderItsTarget)
{
    auto const target = file("target.md");
    auto const other = file("other.md");
    fs::create_symlink(target, root_ / "link.md");
    fs::create_symlink(other, root_ / "other-link.md");

    // A grant through a link is recorded under the resolved target: the target counts as granted,
    // the link spelling does not, and reads through the link or a redundant spelling resolve to
    // the target.
    EXPECT_EQ(broker_.grant_existing_file_path(root_ / "link.md"), target.string());
    EXPECT_TRUE(broker_.is_granted_normalized(target));
    EXPECT_FALSE(broker_.is_granted_normalized(root_ / "link.md"));
    EXPECT_EQ(broker_.require_existing_file(root_ / "link.md"), target.string());
    EXPECT_EQ(broker_.require_existing_file(root_.string() + "//./target.md"), target.string());
    // This link sits in the same folder but resolves to an ungranted file, so it is refused.
    EXPECT_EQ(refusal_of(broker_.require_existing_file(root_ / "other-link.md")), refusal::not_authorized_for_read);
}

TEST_F(Broker, GrantedSetComparesComponents)
{
    auto const path = granted("a.md");
    // is_granted_normalized ignores repeated separators, a trailing separator and "." components,
    // but keeps ".." as written and does not match a relative name.
    EXPECT_TRUE(broker_.is_granted_normalized(root_.string() + "//a.md"));
    EXPECT_TRUE(broker_.is_granted_normalized(root_.string() + "/a.md/"));
    EXPECT_TRUE(broker_.is_granted_normalized(root_.string() + "/./a.md"));
    EXPECT_FALSE(broker_.is_granted_normalized(root_.string() + "/b/../a.md"));
    EXPECT_FALSE(broker_.is_granted_normalized("a.md"));
}

TEST_F(Broker, ReadSideRefusalsAndTheirKinds)
{
    fs::create_directory(root_ / "folder");
    struct Case {
        fs::path path;
        std::string text;
        ErrorKind kind;
    };
    // A missing parent folder gives the same FileNotFound as a missing file; here only an
    // existing, ungranted file is BrokerDenied.
    std::vector<Case> const cases {
        { root_ / "folder", "path is not a file", ErrorKind::FileNotFound },
        { root_ / "missing.md", "No such file", ErrorKind::FileNotFound },
        { root_ / "missing" / "x.md", "No such file", ErrorKind::FileNotFound },
        { file("plain.md"), "path is not authorized; open it through Tessel first", ErrorKind::BrokerDenied },
    };
    for (auto const& c : cases) {
        auto const refused = broker_.require_existing_file(c.path);
        ASSERT_FALSE(refused) << c.path;
        EXPECT_NE(refused.error().message.find(c.text), std::string::npos) << refused.error();
        EXPECT_EQ(refused.error().kind, c.kind) << refused.error();
    }
    // Granting refuses the same shapes as reading, and a failed grant leaves the folder ungranted.
    EXPECT_EQ(refusal_of(broker_.grant_existing_file_path(root_ / "folder")), refusal::not_a_file);
    EXPECT_NE(refusal_of(broker_.grant_existing_file_path(root_ / "missing.md")).find("No such file"), std::string::npos);
    EXPECT_EQ(refusal_of(broker_.require_existing_file(root_ / "missing.md")), "No such file or directory (os error 2)");
    EXPECT_FALSE(broker_.is_granted_normalized(root_ / "folder"));
}

TEST_F(Broker, TokensHavePrefixAndSixteenRandomBytes)
{
    auto const path = granted("a.pdf");
    std::set<std::string> seen;
    // Twenty rounds give forty tokens, each its prefix plus 32 hex digits; set insertion returning
    // false would show a repeat, within or across the two kinds.
    for (int i = 0; i < 20; ++i) {
        auto const known = broker_.register_known_stored_path(path);
        auto const stream = broker_.grant_stream_token(path);
        ASSERT_TRUE(known && stream);
        EXPECT_TRUE(std::regex_match(*known, std::regex("known:[0-9a-f]{32}"))) << *known;
        EXPECT_TRUE(std::regex_match(*stream, std::regex("stream-[0-9a-f]{32}"))) << *stream;
        EXPECT_TRUE(seen.insert(*known).second);
        EXPECT_TRUE(seen.insert(*stream).second);
    }
}

TEST_F(Broker, NewStreamTokenReplacesTheOldOne)
{
    auto const a = granted("a.pdf");
    auto const b = granted("b.pdf");
    auto const first = broker_.grant_stream_token(a);
    // b is asked for with a doubled separator and a with a "." component, yet each maps to its own
    // granted path; a's second token replaces its first, while b's stays valid.
    auto const other = broker_.grant_stream_token(root_.string() + "//b.pdf");
    auto const second = broker_.grant_stream_token(root_ / "." / "a.pdf");
    ASSERT_TRUE(first && second && other);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(broker_.lookup_stream_token(*first), std::nullopt);
    EXPECT_EQ(broker_.lookup_stream_token(*second), a);
    EXPECT_EQ(broker_.lookup_stream_token(*other), b);
    EXPECT_EQ(broker_.lookup_stream_token("stream-"), std::nullopt);

    EXPECT_EQ(refusal_of(broker_.grant_stream_token(file("c.pdf"))), refusal::not_authorized_for_read);
}

TEST_F(Broker, KnownTokenRedeemsOnceWithoutTheFileSystem)
{
    auto const path = file("recent.md");
    // Registering needs the file to exist, but grants nothing until the token is redeemed.
    EXPECT_FALSE(broker_.register_known_stored_path(root_ / "missing.md"));
    auto const token = broker_.register_known_stored_path(path);
    ASSERT_TRUE(token);
    EXPECT_FALSE(broker_.is_granted_normalized(path));

    // With the file removed, redemption still succeeds and grants the path; the token is then used
    // up, and a second try is refused with kind Other.
    fs::remove(path);
    EXPECT_EQ(broker_.grant_known_token(*token), path.string());
    EXPECT_TRUE(broker_.is_granted_normalized(path));

    auto const again = broker_.grant_known_token(*token);
    EXPECT_EQ(refusal_of(again), refusal::unknown_known_token);
    EXPECT_EQ(again.error().kind, ErrorKind::Other);
}

TEST_F(Broker, OnlyTheNewest256KnownTokensRedeem)
{
    auto const path = file("recent.md");
    std::vector<std::string> tokens;
    // 257 registrations against a limit of 256 push out exactly one, the oldest; every other token
    // still redeems.
    for (int i = 0; i < 257; ++i)
        tokens.push_back(*broker_.register_known_stored_path(path));

    EXPECT_EQ(refusal_of(broker_.grant_known_token(tokens.front())), refusal::unknown_known_token);
    for (std::size_t i = 1; i < tokens.size(); ++i)
        EXPECT_TRUE(broker_.grant_known_token(tokens[i])) << i;
}

TEST_F(Broker, RedeemedTokensDoNotCountAgainstTheLimit)
{
    // A redeemed token still sits in the issue queue; pushing it out must not evict a live one.
    auto const path = file("recent.md");
    auto const redeemed = *broker_.register_known_stored_path(path);
    auto const oldest_live = *broker_.register_known_stored_path(path);
    ASSERT_TRUE(broker_.grant_known_token(redeemed));
    // 2 + 255 = 257 tokens issued, one already redeemed, so 256 are live, exactly the limit; the
    // oldest live one must still redeem.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(broker_.register_known_stored_path(path));
    EXPECT_TRUE(broker_.grant_known_token(oldest_live));
}

TEST_F(Broker, OnlyTheLastEightWritesCanBeRegranted)
{
    std::vector<fs::path> written;
    // Nine recorded writes against room for eight: out0 falls out, is refused as BrokerDenied and
    // gets no grant, while out1 to out8 regrant and become granted.
    for (int i = 0; i < 9; ++i) {
        written.push_back(file("out" + std::to_string(i) + ".md"));
        broker_.record_write_target(written.back());
    }
    auto const refused = broker_.regrant_saved_target(written.front());
    EXPECT_EQ(refusal_of(refused), refusal::not_just_written);
    EXPECT_EQ(refused.error().kind, ErrorKind::BrokerDenied);
    EXPECT_FALSE(broker_.is_granted_normalized(written.front()));

    for (std::size_t i = 1; i < written.size(); ++i) {
        EXPECT_EQ(broker_.regrant_saved_target(written[i]), written[i].string()) << i;
        EXPECT_TRUE(broker_.is_granted_normalized(written[i]));
    }
}

TEST_F(Broker, RewritingAPathMovesItToTheBack)
{
    std::vector<fs::path> written;
    for (int i = 0; i < 8; ++i) {
        written.push_back(file("out" + std::to_string(i) + ".md"));
        broker_.record_write_target(written.back());
    }
    // Recording out0 again, even spelled with a doubled separator, moves it to the newest place:
    // out1 to out7, then out0. late.md makes nine entries and pushes out out1, not out0.
    broker_.record_write_target(root_.string() + "//out0.md");
    broker_.record_write_target(file("late.md"));
    EXPECT_TRUE(broker_.regrant_saved_target(written[0]));
    EXPECT_EQ(refusal_of(broker_.regrant_saved_target(written[1])), refusal::not_just_written);
}

TEST_F(Broker, OpenedButNotWrittenIsNotRegranted)
{
    auto const path = granted("opened.md");
    EXPECT_EQ(refusal_of(broker_.regrant_saved_target(path)), refusal::not_just_written);
}

TEST_F(Broker, WriteTargets)
{
    fs::create_directory(root_ / "folder");
    fs::create_directory(root_ / "sub");
    auto const existing = file("existing.md");
    auto const fresh = root_ / "sub" / "fresh.md";

    // Shape refusals first; then a new file in an existing folder and an existing file are both
    // refused until granted.
    EXPECT_EQ(refusal_of(broker_.require_write_target("")), refusal::empty_path);
    EXPECT_EQ(refusal_of(broker_.require_write_target(root_ / "folder")), refusal::is_a_directory);
    EXPECT_EQ(kind_of(broker_.require_write_target(root_ / "folder")), ErrorKind::Other);
    EXPECT_EQ(refusal_of(broker_.require_write_target(fresh)), refusal::not_authorized_for_write);
    EXPECT_EQ(refusal_of(broker_.require_write_target(existing)), refusal::not_authorized_for_write);

    // Granting the folder does not make a new file in it writable: only the exact target counts.
    broker_.grant_normalized(root_ / "sub");
    EXPECT_EQ(refusal_of(broker_.require_write_target(fresh)), refusal::not_authorized_for_write);

    // The exact path is granted before the file exists. Later spellings resolve to it, with ".."
    // applied against the real folders, unlike in is_granted_normalized.
    broker_.grant_normalized(fresh);
    EXPECT_EQ(broker_.require_write_target(fresh), fresh.string());
    EXPECT_EQ(broker_.require_write_target(root_ / "folder" / ".." / "sub" / "fresh.md"), fresh.string());
    EXPECT_EQ(broker_.require_write_target(root_.string() + "//sub/fresh.md/"), fresh.string());

    broker_.grant_normalized(existing);
    fs::create_symlink(existing, root_ / "alias.md");
    // A link to a granted file is checked under its target, and the target's path comes back.
    EXPECT_EQ(broker_.require_write_target(root_ / "alias.md"), existing.string());

    // A missing folder is reported with the OS text. For "nowhere/.." the lookup of nowhere fails
    // first, so ".." never leads back to root_ and the refusal starts with that text.
    auto const missing_folder = broker_.require_write_target(root_ / "nowhere" / "x.md");
    EXPECT_NE(refusal_of(missing_folder).find("No such file"), std::string::npos);
    EXPECT_EQ(refusal_of(broker_.require_write_target(root_ / "nowhere" / "..")).find("No such file"), 0u);
}

TEST_F(Broker, WriteTargetWithoutFileName)
{
    // "file/.." cannot be looked up (a file is no folder), its parent resolves, and ".." names no file.
    auto const plain = file("plain.md");
    auto const refused = broker_.require_write_target(plain / "..");
    EXPECT_EQ(refusal_of(refused), refusal::no_file_name);
    EXPECT_EQ(refused.error().kind, ErrorKind::Other);
}

TEST_F(Broker, RelativeTargetResolvesAgainstTheWorkingDirectory)
{
    auto const previous = fs::current_path();
    // The working directory is changed for the call and restored before any check, since TearDown
    // deletes root_ and later tests need the old directory.
    fs::current_path(root_);
    broker_.grant_normalized(root_ / "new.md");
    auto const answer = broker_.require_write_target("new.md");
    fs::current_path(previous);
    EXPECT_EQ(answer, (root_ / "new.md").string());
}

TEST_F(Broker, RevokeNeedsTheExactSpelling)
{
    auto const path = granted("doc.pdf");
    auto const token = *broker_.grant_stream_token(path);

    // None of these is the exact granted string: variant spellings, a bare name and an ungranted
    // path each leave the grant and its stream token in place.
    broker_.revoke_path(root_.string() + "//doc.pdf");
    broker_.revoke_path(root_.string() + "/doc.pdf/");
    broker_.revoke_path(root_.string() + "/./doc.pdf");
    broker_.revoke_path("doc.pdf");
    broker_.revoke_path((root_ / "never.md").string());
    EXPECT_TRUE(broker_.is_granted_normalized(path));
    EXPECT_EQ(broker_.lookup_stream_token(token), path);

    // The exact spelling removes the grant together with its stream token, so a new stream token
    // is then refused.
    broker_.revoke_path(path.string());
    EXPECT_FALSE(broker_.is_granted_normalized(path));
    EXPECT_EQ(broker_.lookup_stream_token(token), std::nullopt);
    EXPECT_EQ(refusal_of(broker_.grant_stream_token(path)), refusal::not_authorized_for_read);
}

TEST_F(Broker, RevokeLeavesOtherFilesAndKnownTokens)
{
    auto const a = granted("a.pdf");
    auto const b = granted("b.pdf");
    auto const b_stream = *broker_.grant_stream_token(b);
    auto const known = *broker_.register_known_stored_path(a);
    broker_.record_write_target(a);

    // Revoking a keeps b and b's stream token, and keeps a's write record and known token. a can
    // be regranted as just written, and after a second revoke the known token still grants it.
    broker_.revoke_path(a.string());
    EXPECT_EQ(broker_.lookup_stream_token(b_stream), b);
    EXPECT_TRUE(broker_.is_granted_normalized(b));
    EXPECT_EQ(broker_.regrant_saved_target(a), a.string());
    broker_.revoke_path(a.string());
    EXPECT_EQ(broker_.grant_known_token(known), a.string());
}

TEST_F(Broker, QuarantineMarkIsClearedOnGrant)
{
    auto const path = file("download.md");
    char const* attribute = "user.com.apple.quarantine";
    if (::setxattr(path.c_str(), attribute, "0081;", 5, 0) != 0)
        GTEST_SKIP() << "file system without user attributes";
    ASSERT_TRUE(broker_.grant_existing_file_path(path));
    char value[16];
    // A negative getxattr result means the grant removed the attribute.
    EXPECT_LT(::getxattr(path.c_str(), attribute, value, sizeof value), 0);

    clear_quarantine(root_ / "missing.md"); // never fails
}

TEST(PathText, ReplacesInvalidSequences)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    std::vector<Case> const cases {
        { "/tmp/caf\xC3\xA9.md", "/tmp/caf\xC3\xA9.md" },
        { "/tmp/a\xFF" "b", "/tmp/a\xEF\xBF\xBD" "b" },
        { "a\xE2\x82" "b", "a\xEF\xBF\xBD" "b" },
        { "a\xED\xA0\x80", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xF0\x9F\x98\x80\xF0\x9F", "\xF0\x9F\x98\x80\xEF\xBF\xBD" },
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD" },
    };
    // Valid multi-byte sequences pass through unchanged, and malformed ones come back replaced
    // exactly as each expected value gives.
    for (auto const& c : cases)
        EXPECT_EQ(path_text(c.bytes), c.text) << c.bytes;
}
