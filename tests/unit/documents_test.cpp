/*
 * Unit tests for the document file layer: metadata fingerprints, side-file names for saves, saving
 * with a backup, copying with metadata, size-limited whole-file reads and strict Base64 decoding.
 * Most tests use a fresh temporary folder from the Folder fixture. They create files with a chosen
 * content and mode, call the function under test, then check the bytes, permission bits, inode,
 * times and that no stray side files remain. Save tests rely on side files named
 * ".<name>.tl-tmp-<pid>" and ".<name>.tl-bak-<pid>" beside the target, which several tests plant
 * or inspect directly. Tests that need root or file-system flags skip themselves, and tests that
 * change the umask or resource limits do it in a forked child.
 */
#include "documents/document_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <optional>
#include <vector>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

using namespace tessel;
using namespace tessel::documents;
namespace fs = std::filesystem;

namespace {

// Gives each test its own empty folder under /tmp and removes it, with all its contents,
// afterwards.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-documents-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // canonical resolves any symbolic link in the temporary directory path, so paths built
        // from root_ name the real location.
        root_ = fs::canonical(pattern);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes the content in binary and then sets the mode with chmod, so the bits are exact
    // whatever the umask; a read-only mode such as 0400 is applied only after the content is
    // written.
    fs::path file(std::string const& name, std::string_view content, mode_t mode = 0644)
    {
        auto const path = root_ / name;
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }

    // Everything in the folder except the named files.
    std::vector<std::string> others(std::vector<std::string> const& expected) const
    {
        std::vector<std::string> found;
        // Only the top level is listed; an empty result means a save left no temporary or backup
        // file beside the expected ones.
        for (auto const& entry : fs::directory_iterator(root_)) {
            auto name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                found.push_back(name);
        }
        return found;
    }

    fs::path root_;
};

std::string read_bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A failed stat is reported as a test failure naming the path, but the zeroed structure is still
// returned so the caller keeps running.
struct stat stat_of(fs::path const& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t mode_of(fs::path const& path)
{
    // Keeps the permission bits plus the set-user-id, set-group-id and sticky bits and drops the
    // file-type bits, e.g. a regular file with st_mode 0100644 gives 0644.
    return stat_of(path).st_mode & 07777;
}

// Sets the process umask for the lifetime of the value.
class Umask {
public:
    // umask is per process, so the mask also applies to any other thread until the destructor
    // restores the previous one.
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) { }
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Computed once at start-up; saves made by this process end their side-file names with it, while a
// forked child has its own pid.
std::string const pid = std::to_string(::getpid());

template <typename T>
std::string refusal_text(Result<T> const& result)
{
    // Turns a result into text so one EXPECT_EQ can compare error messages; a success reads
    // "(accepted)" and so never equals a message.
    return result ? std::string("(accepted)") : result.error().message;
}

}

TEST(Fingerprint, TruncatesTheModificationTimeToWholeMilliseconds)
{
    struct Case {
        std::int64_t seconds;
        long nanoseconds;
        std::int64_t expected;
    };
    // Sub-millisecond parts are dropped: 1 s plus 999999999 ns gives 1000 + 999 = 1999, and times
    // before 1970 give 0 rather than a negative count.
    Case const cases[] = {
        { 0, 0, 0 },
        { 0, 999'999, 0 },
        { 0, 1'000'000, 1 },
        { 1, 999'999'999, 1999 },
        { 1'700'000'000, 123'456'789, 1'700'000'000'123 },
        { -1, 500'000'000, 0 }, // before 1970
        { -86400, 0, 0 },
    };
    for (auto const& c : cases) {
        struct stat info {};
        info.st_mtim.tv_sec = c.seconds;
        info.st_mtim.tv_nsec = c.nanoseconds;
        // Size is set only to check that it passes through unchanged alongside the time.
        info.st_size = 4321;
        auto const fingerprint = fingerprint_of(info);
        EXPECT_EQ(fingerprint.mtime_ms, c.expected) << c.seconds << "." << c.nanoseconds;
        EXPECT_EQ(fingerprint.size, 4321u);
    }
}

TEST_F(Folder, FingerprintOfAPathReadsItsMetadata)
{
    auto const path = file("a.md", "hello");
    // utimensat takes the access time first and the modification time second, so the fingerprint
    // shows 1600000000 s plus 987 ms and size 5 from "hello".
    struct timespec const times[2] = { { 5, 0 }, { 1'600'000'000, 987'654'321 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(fingerprint_of(path), (Fingerprint { 1'600'000'000'987, 5 }));

    auto const missing = fingerprint_of(root_ / "missing.md");
    ASSERT_FALSE(missing);
    // Errors carry the system message followed by the errno number in "(os error N)" form.
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}

TEST(SaveNames, SitBesideTheTargetAndNameTheProcess)
{
    struct Case {
        std::string target;
        std::string temporary; // empty: no file name
        std::string backup;
    };
    // A bare name gets "./", a trailing slash is ignored and a dot file gains a second dot; a
    // root, an empty path, ".." or a name holding a 0xff byte is refused.
    Case const cases[] = {
        { "/docs/notes.md", "/docs/.notes.md.tl-tmp-" + pid, "/docs/.notes.md.tl-bak-" + pid },
        { "notes.md", "./.notes.md.tl-tmp-" + pid, "./.notes.md.tl-bak-" + pid },
        { "/notes.md", "/.notes.md.tl-tmp-" + pid, "/.notes.md.tl-bak-" + pid },
        { "a/b/c.txt", "a/b/.c.txt.tl-tmp-" + pid, "a/b/.c.txt.tl-bak-" + pid },
        { "/docs/notes.md/", "/docs/.notes.md.tl-tmp-" + pid, "/docs/.notes.md.tl-bak-" + pid },
        { "/docs/.env", "/docs/..env.tl-tmp-" + pid, "/docs/..env.tl-bak-" + pid },
        { "/", "", "" },
        { "", "", "" },
        { "/docs/..", "", "" },
        { "/docs/bad\xff.md", "", "" },
    };
    for (auto const& c : cases) {
        // Refusal shows up as an error in the result, not as an empty path.
        auto const temporary = temporary_path(c.target);
        auto const backup = backup_path(c.target);
        if (c.temporary.empty()) {
            EXPECT_EQ(refusal_text(temporary), "path has no file name") << c.target;
            EXPECT_EQ(refusal_text(backup), "path has no file name") << c.target;
        } else {
            EXPECT_EQ(temporary.value_or("(none)").native(), c.temporary) << c.target;
            EXPECT_EQ(backup.value_or("(none)").native(), c.backup) << c.target;
        }
    }
}

TEST_F(Folder, ANewFileGetsTheUmaskFilteredModeAndNothingIsLeftBeside)
{
    // Each mask gives 0666 with the masked bits cleared: 022 yields 0644, 077 yields 0600 and 002
    // yields 0664.
    for (mode_t const mask : { 022, 077, 002 }) {
        Umask const umask(mask);
        auto const target = root_ / "new.md";
        // Removing the file makes every round create the target rather than replace the previous
        // round's file.
        fs::remove(target);
        ASSERT_TRUE(write_binary_with_backup(target, "fresh")) << mask;
        EXPECT_EQ(read_bytes(target), "fresh");
        EXPECT_EQ(mode_of(target), 0666 & ~mask) << mask;
        EXPECT_EQ(others({ "new.md" }), std::vector<std::string> {});
    }
}

TEST_F(Folder, AnExistingFileKeepsItsPermissionBitsAndIsReplacedByANewFile)
{
    Umask const umask(022);
    struct Case {
        mode_t before;
        mode_t after;
    };
    // Set-id bits belong to the old content and are dropped.
    for (auto const c : { Case { 0600, 0600 }, Case { 0640, 0640 }, Case { 0755, 0755 }, Case { 0444, 0444 },
             Case { 04755, 0755 }, Case { 02750, 0750 } }) {
        // file() recreates the content and mode each round, because the previous round removed the
        // target.
        auto const target = file("kept.md", "old content", c.before);
        ASSERT_EQ(mode_of(target), c.before);
        auto const old_inode = stat_of(target).st_ino;
        ASSERT_TRUE(write_binary_with_backup(target, "new")) << std::oct << c.before;
        EXPECT_EQ(read_bytes(target), "new");
        EXPECT_EQ(mode_of(target), c.after) << std::oct << c.before;
        // A new inode shows that the target was replaced by renaming another file over it rather
        // than rewritten in place.
        EXPECT_NE(stat_of(target).st_ino, old_inode);
        EXPECT_EQ(others({ "kept.md" }), std::vector<std::string> {});
        fs::remove(target);
    }
}

TEST_F(Folder, NewContentIsReadableByTheOwnerAloneUntilTheSaveCompletes)
{
    // A save killed half-way through writing leaves its temporary file as it was at that moment.
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the child right inside the write.
    struct Case {
        char const* name;
        std::optional<mode_t> existing;
    };
    // One case replaces an owner-only file and the other creates a new one, so both kinds of save
    // are checked.
    for (auto const& c : { Case { "private.md", 0600 }, Case { "fresh.md", std::nullopt } }) {
        SCOPED_TRACE(c.name);
        auto const target = root_ / c.name;
        if (c.existing) {
            file(c.name, "old words", *c.existing);
        }
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::umask(022);
            // A 4096-byte limit against 64 KiB of content makes the write cross the limit.
            rlimit const limit { 4096, 4096 };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            (void)write_binary_with_backup(target, std::string(64 * 1024, 'n'));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        // The temporary name carries the child's pid because the child made the save.
        auto const leftover = root_ / ("." + std::string(c.name) + ".tl-tmp-" + std::to_string(child));
        ASSERT_TRUE(fs::exists(leftover));
        EXPECT_EQ(mode_of(leftover), 0600u);
        // The old target must be untouched because the save never reached its rename.
        if (c.existing)
            EXPECT_EQ(read_bytes(target), "old words");
    }
}

TEST_F(Folder, SideFilesPlantedByAnotherUserInASharedFolderAreNeverWrittenInto)
{
    // Switching to other uids and giving files to other users need root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    uid_t const owner = 65533;
    uid_t const other = 65534;
    // mkdtemp creates the folder with mode 0700, so it is opened up to let the unprivileged owner
    // reach the shared subfolder.
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    auto const shared = root_ / "shared";
    fs::create_directory(shared);
    // With the sticky bit anyone may create files here, but only a file's owner, the folder's
    // owner or root may remove or rename them, so the saving user cannot delete the planted files.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0); // like /tmp
    auto const target = shared / "notes.md";
    std::ofstream(target) << "private old";
    ASSERT_EQ(::chown(target.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);

    // The pipe holds the child back until the traps exist, because their names need the child's
    // pid, which is known only after fork.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char go = 0;
        (void)!::read(ready[0], &go, 1);
        // The group is changed before the user because after setuid the process no longer has the
        // privilege to change its group; exit code 2 marks that failure.
        if (::setgid(owner) != 0 || ::setuid(owner) != 0)
            ::_exit(2);
        ::_exit(write_binary_with_backup(target, "private new") ? 0 : 1);
    }
    // The other user guesses the save's side-file names and leaves files anyone may write.
    std::vector<fs::path> traps;
    for (char const* marker : { ".tl-tmp-", ".tl-bak-" }) {
        // These names match those from temporary_path and backup_path for the child's pid.
        auto const trap = shared / (".notes.md" + std::string(marker) + std::to_string(child));
        std::ofstream(trap) << "";
        ASSERT_EQ(::chown(trap.c_str(), other, other), 0);
        ASSERT_EQ(::chmod(trap.c_str(), 0666), 0);
        traps.push_back(trap);
    }
    ASSERT_EQ(::write(ready[1], "g", 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Only a failed privilege drop is rejected; exit codes 0 and 1 are both accepted, since the
    // test only requires that neither trap received content.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << status;
    for (auto const& trap : traps)
        EXPECT_EQ(read_bytes(trap), "") << trap;
}

TEST_F(Folder, RewritingWithEmptyAndLargeContent)
{
    // The target starts out non-empty, so the empty save must truncate real content.
    auto const target = file("doc.txt", "something");
    ASSERT_TRUE(write_binary_with_backup(target, ""));
    EXPECT_EQ(fs::file_size(target), 0u);

    std::string large(5 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 + i / 4096);
    ASSERT_TRUE(write_binary_with_backup(target, large));
    EXPECT_EQ(read_bytes(target), large);
}

TEST_F(Folder, ConcurrentSavesOfOneTargetDoNotMix)
{
    auto const target = file("shared.bin", "start");
    std::string const a(256 * 1024, 'a');
    // Different lengths make a mix easy to spot: a correct final file is exactly 262144 or 307200
    // bytes of one letter.
    std::string const b(300 * 1024, 'b');
    std::atomic<int> failures = 0;
    auto const save = [&](std::string const& content) {
        for (int i = 0; i < 40; ++i) {
            if (!write_binary_with_backup(target, content))
                ++failures;
        }
    };
    // Both threads run in this process and share one pid, so they compute the same side-file
    // names.
    std::thread first(save, std::cref(a));
    std::thread second(save, std::cref(b));
    first.join();
    second.join();

    EXPECT_EQ(failures, 0);
    auto const content = read_bytes(target);
    // The content must equal one whole input, never a mix of both.
    EXPECT_TRUE(content == a || content == b) << content.size();
    EXPECT_EQ(others({ "shared.bin" }), std::vector<std::string> {});
}

TEST_F(Folder, AStaleLinkInPlaceOfTheTemporaryFileIsNotFollowed)
{
    auto const outside = file("outside.txt", "must stay");
    auto const target = file("doc.md", "old");
    // Both side-file names are occupied by links to another file before the save.
    fs::create_symlink(outside, *temporary_path(target));
    fs::create_symlink(outside, *backup_path(target));

    ASSERT_TRUE(write_binary_with_backup(target, "new"));
    EXPECT_EQ(read_bytes(target), "new");
    EXPECT_EQ(read_bytes(outside), "must stay");
    // The links themselves are gone afterwards, so the save removed or replaced them instead of
    // writing through them.
    EXPECT_EQ(others({ "doc.md", "outside.txt" }), std::vector<std::string> {});
}

TEST_F(Folder, ATargetThatIsNotARegularFileIsRefusedBeforeAnythingChanges)
{
    // Creates a directory and a FIFO under names that look like documents.
    fs::create_directory(root_ / "dir.md");
    ASSERT_EQ(::mkfifo((root_ / "pipe.md").c_str(), 0644), 0);

    // A FIFO must not block the save waiting for a writer.
    for (char const* name : { "dir.md", "pipe.md" }) {
        auto const written = write_binary_with_backup(root_ / name, "x");
        // Both are refused with the same message, and the check below shows that no side file was
        // created.
        EXPECT_EQ(refusal_text(written), "path is not a file") << name;
    }
    EXPECT_EQ(others({ "dir.md", "pipe.md" }), std::vector<std::string> {});

    // A missing parent directory surfaces as the OS error, not as a refusal of the name.
    EXPECT_EQ(refusal_text(write_binary_with_backup(root_ / "missing-folder" / "a.md", "x")),
        "No such file or directory (os error 2)");
    EXPECT_EQ(refusal_text(write_binary_with_backup(root_ / "..", "x")), "path has no file name");
}

TEST_F(Folder, AFailedRenameRemovesTheTemporaryFileAndLeavesTheTargetAlone)
{
    // An immutable target cannot be replaced by rename; that needs privileges and a file system
    // that supports the flag.
    auto const target = file("locked.md", "original");
    int const fd = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The comma operator sets the flag in the value just read and then writes it back; if either
    // ioctl fails, the test skips.
    bool const immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) {
        ::close(fd);
        GTEST_SKIP() << "cannot make a file immutable here";
    }

    auto const written = write_binary_with_backup(target, "replacement");
    // The flag is cleared before any check, so TearDown's remove_all can still delete the file.
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);

    // The rename failure is passed through as OS error 1, EPERM.
    EXPECT_EQ(refusal_text(written), "Operation not permitted (os error 1)");
    EXPECT_EQ(read_bytes(target), "original");
    EXPECT_FALSE(fs::exists(*temporary_path(target)));
    // The copy of the old file stays as the trace of the failed save.
    EXPECT_EQ(read_bytes(*backup_path(target)), "original");
}

TEST_F(Folder, TheBackupCopyKeepsContentModeAttributesAndTimes)
{
    std::string content(3 * 1024 * 1024 + 11, 'x');
    // One differing byte at offset 12345 inside a 3 MiB file catches a copy that repeats or drops
    // a chunk.
    content[12345] = 'y';
    auto const source = file("source.png", content, 0640);
    // Extended attributes are checked only if the file system accepted one on the source.
    bool const attributes = ::setxattr(source.c_str(), "user.tessel.test", "value", 5, 0) == 0;
    // The access and modification times differ and both carry nanoseconds, so the copy must keep
    // each separately and at full precision.
    struct timespec const times[2] = { { 1'500'000'000, 111'111'111 }, { 1'400'000'000, 222'222'222 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    // A read-only leftover at the destination is replaced.
    auto const destination = file("copy.png", "stale", 0400);
    ASSERT_TRUE(copy_with_metadata(source, destination));

    // Before the content is read back, which moves the access time.
    auto const info = stat_of(destination);
    // The source's 0640 replaces the leftover's 0400.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_atim.tv_sec, 1'500'000'000);
    EXPECT_EQ(info.st_atim.tv_nsec, 111'111'111);
    EXPECT_EQ(info.st_mtim.tv_sec, 1'400'000'000);
    EXPECT_EQ(info.st_mtim.tv_nsec, 222'222'222);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(destination.c_str(), "user.tessel.test", value, sizeof value), 5);
        EXPECT_STREQ(value, "value");
    }
    EXPECT_EQ(read_bytes(destination), content);

    // A directory source is refused and no destination is created.
    EXPECT_EQ(refusal_text(copy_with_metadata(root_, root_ / "x")), "path is not a file");
    EXPECT_FALSE(fs::exists(root_ / "x"));
}

TEST_F(Folder, ReadingAWholeFileStopsAtTheLimit)
{
    struct Case {
        std::size_t size;
        bool accepted;
    };
    // The limit of 10 is inclusive: 10 bytes are accepted and 11 are refused.
    for (auto const& c : { Case { 0, true }, Case { 9, true }, Case { 10, true }, Case { 11, false }, Case { 4096, false } }) {
        auto const path = file("f.txt", std::string(c.size, 'a'));
        auto const read = read_whole_file(path, 10, "too large for this");
        if (c.accepted)
            EXPECT_EQ(read.value_or("(refused)"), std::string(c.size, 'a'));
        else {
            EXPECT_EQ(refusal_text(read), "too large for this") << c.size;
            // The caller's message is returned verbatim, with kind DocumentTooLarge.
            EXPECT_EQ(read.error().kind, ErrorKind::DocumentTooLarge) << c.size;
        }
    }
    EXPECT_EQ(refusal_text(read_whole_file(root_ / "missing", 10, "x")), "No such file or directory (os error 2)");

    // A file may hold more than its size said (this one reports 0): the buffer grows, and the
    // limit still holds.
    EXPECT_TRUE(read_whole_file("/proc/self/status", 1 << 20, "x").value_or("").starts_with("Name:"));
    EXPECT_EQ(refusal_text(read_whole_file("/proc/self/status", 10, "too large for this")), "too large for this");
}

TEST(Base64, DecodesCanonicalPaddedText)
{
    struct Case {
        std::string_view text;
        std::string_view bytes;
    };
    // Each 4 symbols give 3 bytes and "=" pads the last group, so "Zg==" gives one byte and "Zm8="
    // gives two.
    Case const cases[] = {
        { "", "" },
        { "Zg==", "f" },
        { "Zm8=", "fo" },
        { "Zm9v", "foo" },
        { "Zm9vYg==", "foob" },
        { "Zm9vYmFy", "foobar" },
        { "+/+/", "\xfb\xff\xbf" },
        { "AAAA", std::string_view("\0\0\0", 3) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(decode_base64(c.text).value_or("(refused)"), c.bytes) << c.text;

    // Every byte value, at every position of a group.
    std::string all;
    // Builds 768 bytes, three rounds of all 256 values, each round shifted by one.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 256; ++i)
            all += char(i + round);
    // 768, 767 and 766 bytes leave remainders 0, 2 and 1 modulo 3, so the encoded text ends with
    // no padding, "=" and "==" respectively.
    for (std::size_t length : { all.size(), all.size() - 1, all.size() - 2 }) {
        // GLib encodes independently of the decoder under test; the string it returns is freed
        // with g_free.
        gchar* text = g_base64_encode(reinterpret_cast<guchar const*>(all.data()), length);
        EXPECT_EQ(decode_base64(text).value_or("(refused)"), all.substr(0, length));
        g_free(text);
    }
}

TEST(Base64, RefusesEverythingElse)
{
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // The length is checked first: "Zm9v\r\nZm9v" fails on length 10 before its line break is
    // seen, while "Zm9vZm\r\n" has length 8 and fails on byte 13 at offset 6. Offsets count bytes
    // from 0, so a two-byte character reports its first byte, 195, at offset 2.
    Case const cases[] = {
        { "Zg", "invalid Base64 length 2 (not a multiple of 4)" },
        { "Zm9vY", "invalid Base64 length 5 (not a multiple of 4)" },
        { "Zm9v\n", "invalid Base64 length 5 (not a multiple of 4)" },
        { "Zm 9", "invalid Base64 symbol 32 at offset 2" },
        { "Zm9v\r\nZm9v", "invalid Base64 length 10 (not a multiple of 4)" },
        { "Zm9vZm\r\n", "invalid Base64 symbol 13 at offset 6" },
        { "Zm-_", "invalid Base64 symbol 45 at offset 2" },
        { "Zg==Zg==", "invalid Base64 padding at offset 2" },
        { "====", "invalid Base64 padding at offset 0" },
        { "Z===", "invalid Base64 padding at offset 1" },
        { "Zm=v", "invalid Base64 padding at offset 2" },
        { "Zh==", "invalid last Base64 symbol at offset 1 (stray bits)" },
        { "Zm9=", "invalid last Base64 symbol at offset 2 (stray bits)" },
        { "Zm\xc3\xa9", "invalid Base64 symbol 195 at offset 2" },
    };
    // Padding is allowed only at the end and only as one or two "="; a last symbol whose low bits
    // spill past the final byte is refused as stray bits.
    for (auto const& c : cases)
        EXPECT_EQ(refusal_text(decode_base64(c.text)), c.error) << c.text;
}
