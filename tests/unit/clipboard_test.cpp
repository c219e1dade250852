/*
 * Tests read_clipboard_content, which asks a shell clipboard for files, then an image, then text,
 * and stops at the first usable answer. Its answer is a JSON object whose "kind" is files, image,
 * text or empty. Each test fills a FakeClipboard and passes a fresh PathBroker and an image folder
 * under a per-test temporary root. It then checks the JSON answer, the paths the broker granted,
 * the kinds asked for and what landed on disk. Images become clipboard-*.png files in a mode-0700
 * folder, and a folder that cannot be made, or is a link, gives a Clipboard error.
 */
#include "commands/clipboard.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "access/path_broker.h"

using namespace tessel;
using namespace tessel::commands;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A clipboard whose content the test sets; records which kinds were asked for.
struct FakeClipboard final : shell::Clipboard {
    // Paths returned for the files question, in clipboard order; an empty vector means no files
    // were copied.
    std::vector<std::string> files;
    // Bytes returned for the image question; nullopt means no image, while an empty string is an
    // image answer with nothing in it.
    std::optional<std::string> png;
    std::optional<std::string> text;
    // One entry per question, "files", "image" or "text", so a test can check both which kinds
    // were consulted and in what order.
    std::vector<std::string> asked;

    std::vector<std::string> clipboard_file_paths() override { asked.push_back("files"); return files; }
    std::optional<std::string> clipboard_png() override { asked.push_back("image"); return png; }
    std::optional<std::string> clipboard_text() override { asked.push_back("text"); return text; }
};

// Eight signature bytes followed by filler; the tests only check that the written file holds
// exactly these bytes.
std::string const png_bytes = std::string("\x89PNG\r\n\x1a\n", 8) + "not really an image";

std::string read_bytes(fs::path const& path)
{
    // Binary mode keeps the signature's carriage return and line feed bytes unaltered when the
    // file is read back.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern names the directory
        // it created.
        char pattern[] = "/tmp/tessel-clipboard-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Resolving links in the temporary path lets paths built from root_ compare equal to the
        // resolved paths in the answers.
        root_ = fs::canonical(pattern);
        // Only a path: the image folder is not created here, so tests can see whether a read
        // creates it.
        folder_ = root_ / "tmp" / std::string(clipboard_folder_name);
        // docs/folder is the directory a test puts on the clipboard to show that folders are left
        // out of a files answer.
        fs::create_directories(root_ / "docs" / "folder");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates docs/<name> holding a little text and returns its full path, in the form a clipboard
    // would list it.
    std::string file(std::string const& name)
    {
        auto const path = root_ / "docs" / name;
        std::ofstream(path) << "text";
        return path.string();
    }

    fs::path root_;
    fs::path folder_;
    PathBroker broker_;
    FakeClipboard clipboard_;
};

TEST_F(Clipboard, FilesAreGrantedInOrderAndFoldersAndVanishedFilesLeftOut)
{
    auto const b = file("b.md");
    auto const a = file("a.txt");
    // The list is b, a folder, a file that does not exist, then a; the expected answer keeps b
    // before a and drops the other two.
    clipboard_.files = { b, (root_ / "docs" / "folder").string(), (root_ / "docs" / "gone.md").string(), a };
    clipboard_.text = "ignored";

    auto result = read_clipboard_content(broker_, clipboard_, folder_);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, (json { { "kind", "files" }, { "paths", { b, a } } }));
    EXPECT_TRUE(broker_.is_granted_normalized(b));
    EXPECT_TRUE(broker_.is_granted_normalized(a));
    // Only files was asked: a non-empty usable file list ends the search before image or text.
    EXPECT_EQ(clipboard_.asked, std::vector<std::string> { "files" });
    EXPECT_EQ(result->begin().key(), "kind");
}

TEST_F(Clipboard, OnlyAFolderFallsThroughToTheText)
{
    // A folder alone leaves no usable file, so the search goes on to the image (none here) and
    // then to text.
    clipboard_.files = { (root_ / "docs" / "folder").string() };
    clipboard_.text = "copied\n\n";

    auto result = read_clipboard_content(broker_, clipboard_, folder_);
    ASSERT_TRUE(result);
    // Trailing new lines are part of what was copied.
    EXPECT_EQ(*result, (json { { "kind", "text" }, { "text", "copied\n\n" } }));
    EXPECT_EQ(clipboard_.asked, (std::vector<std::string> { "files", "image", "text" }));
}

TEST_F(Clipboard, AnImageIsWrittenAsPngIntoThePrivateFolderAndGranted)
{
    clipboard_.png = png_bytes;
    clipboard_.text = "also text";

    auto result = read_clipboard_content(broker_, clipboard_, folder_);
    ASSERT_TRUE(result) << result.error().message;
    ASSERT_EQ((*result)["kind"], "image");
    fs::path const path = (*result)["path"].get<std::string>();
    // The image is written directly into the folder passed in, not into a subfolder of it.
    EXPECT_EQ(path.parent_path(), folder_);
    EXPECT_TRUE(path.filename().string().starts_with("clipboard-"));
    EXPECT_EQ(path.extension(), ".png");
    EXPECT_EQ(read_bytes(path), png_bytes);
    EXPECT_TRUE(broker_.is_granted_normalized(path.string()));

    struct stat info {};
    ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
    // Only permission bits are compared: the folder the read created must be open to its owner
    // alone.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // Two reads in a row never share a name.
    auto second = read_clipboard_content(broker_, clipboard_, folder_);
    ASSERT_TRUE(second);
    EXPECT_NE((*second)["path"], (*result)["path"]);
}

TEST_F(Clipboard, ImagesOlderThanAnHourArePrunedOnTheNextImageRead)
{
    // Made ahead so the old files can be placed in it first, with the same mode a read gives the
    // folder.
    fs::create_directories(folder_);
    ::chmod(folder_.c_str(), 0700);
    auto const old_image = folder_ / "clipboard-1.png";
    auto const recent_image = folder_ / "clipboard-2.png";
    std::ofstream(old_image) << "old";
    std::ofstream(recent_image) << "recent";
    // A link is judged by its own age, and removed as a link: its target stays.
    auto const target = file("target.md");
    fs::create_symlink(target, folder_ / "old-link");
    // Access and modification times both move two hours back, past the one-hour limit in the
    // test's name.
    timespec const two_hours_ago[2] = { { ::time(nullptr) - 7200, 0 }, { ::time(nullptr) - 7200, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, old_image.c_str(), two_hours_ago, 0), 0);
    // AT_SYMLINK_NOFOLLOW dates the link itself, so target.md keeps its fresh time.
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder_ / "old-link").c_str(), two_hours_ago, AT_SYMLINK_NOFOLLOW), 0);

    clipboard_.png = png_bytes;
    auto result = read_clipboard_content(broker_, clipboard_, folder_);
    ASSERT_TRUE(result);
    EXPECT_FALSE(fs::exists(old_image));
    // symlink_status looks at the link itself; plain exists would follow it to target.md, which is
    // checked separately.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "old-link")));
    EXPECT_TRUE(fs::exists(recent_image));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists((*result)["path"].get<std::string>()));
}

TEST_F(Clipboard, NothingUsableIsEmptyNeverAnError)
{
    // Runs once with no text and once with empty text; an empty PNG string is set both times, so
    // neither round has usable content.
    for (auto const& text : { std::optional<std::string>(), std::optional<std::string>("") }) {
        clipboard_.text = text;
        clipboard_.png = std::string();
        auto result = read_clipboard_content(broker_, clipboard_, folder_);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, (json { { "kind", "empty" } }));
    }
    // An empty image answer writes nothing.
    EXPECT_TRUE(!fs::exists(folder_) || fs::is_empty(folder_));
}

TEST_F(Clipboard, TextAndFilesNeedNoImageFolder)
{
    std::ofstream(root_ / "plain-file") << "x";
    // The folder path lies under a regular file, so it can never be created; text and empty
    // answers must not depend on it.
    auto const unusable = root_ / "plain-file" / "tessel-clipboard";
    clipboard_.text = "copied words\n";
    auto text = read_clipboard_content(broker_, clipboard_, unusable);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, (json { { "kind", "text" }, { "text", "copied words\n" } }));

    // With text cleared and no files or image set, nothing is usable, and the answer is still not
    // an error.
    clipboard_.text.reset();
    auto empty = read_clipboard_content(broker_, clipboard_, unusable);
    ASSERT_TRUE(empty) << empty.error().message;
    EXPECT_EQ(*empty, (json { { "kind", "empty" } }));
}

TEST_F(Clipboard, AnUnusableImageFolderIsAClipboardError)
{
    // A file where the folder should be, and a link planted in its place.
    std::ofstream(root_ / "plain-file") << "x";
    fs::create_directories(root_ / "elsewhere");
    fs::create_symlink(root_ / "elsewhere", root_ / "planted");
    // One path cannot be created because a file sits where its parent should be; the other is a
    // link to a real directory.
    for (auto const& folder : { root_ / "plain-file" / "tessel-clipboard", root_ / "planted" }) {
        clipboard_.png = png_bytes;
        auto result = read_clipboard_content(broker_, clipboard_, folder);
        ASSERT_FALSE(result) << folder;
        EXPECT_EQ(result.error().kind, ErrorKind::Clipboard);
        EXPECT_FALSE(result.error().message.empty());
    }
    // Nothing was written through the planted link into the directory it points at.
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
}

}
