// Document input and output benchmark: decoding a 20 MiB windows-1252 text stage by stage (reading
// the file, the UTF-8 check, detection, decoding), reading 1 MiB out of a 150 MiB file with one
// positioned read against reading the whole file, and an atomic save of 20 MiB over an existing
// file (backup copy, write, fsync, rename). Prints the median of five runs (one run for detection
// over the whole content, which takes seconds).
//
// Usage: tessel_bench_documents [folder]
// The input files stay in `folder` (latin1.txt, large.bin) so that other tools can be timed on
// the same bytes (bench/documents.sh does); without it a temporary folder is used and removed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/utf8.h"
#include "documents/document_file.h"
#include "documents/encoding.h"
#include "documents/encoding_detect.h"

namespace fs = std::filesystem;
using namespace tessel;

namespace {

constexpr std::size_t MiB = 1024 * 1024;
constexpr int runs = 5;

double median_ms(std::function<void()> const& work, int count = runs)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        auto const start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[count / 2];
}

void report(char const* what, std::size_t bytes, double ms)
{
    std::printf("%-52s median %9.2f ms  %9.1f MiB/s\n", what, ms, double(bytes) / MiB / (ms / 1000.0));
}

[[noreturn]] void stop(std::string const& text)
{
    std::fprintf(stderr, "tessel_bench_documents: %s\n", text.c_str());
    std::exit(1);
}

// French prose in windows-1252: accented letters every few bytes, so the decoder cannot take the
// ASCII fast path for long, and the detector has to look at the whole text.
std::string latin1_text(std::size_t size)
{
    std::string const sentence = "Le c\xe9l\xe8" "bre th\xe9\xe2tre fran\xe7" "ais a \xe9t\xe9 r\xe9nov\xe9 : o\xf9 est la f\xea"
                                 "te ? Les \xe9l\xe8ves ont visit\xe9 le ch\xe2teau pr\xe8s de la for\xeat, \xab na\xefve \xbb.\n";
    std::string text;
    text.reserve(size + sentence.size());
    while (text.size() < size)
        text += sentence;
    text.resize(size);
    return text;
}

void write_file(fs::path const& path, std::string_view bytes)
{
    if (auto written = documents::write_binary_with_backup(path, bytes); !written)
        stop(path.string() + ": " + written.error().message);
}

}

int main(int argc, char** argv)
{
    bool const temporary = argc < 2;
    fs::path folder;
    if (temporary) {
        std::string pattern = (fs::temp_directory_path() / "tessel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            stop("cannot create a temporary folder");
        folder = pattern;
    } else {
        folder = argv[1];
        fs::create_directories(folder);
    }

    // (a) Reading a text: the file, the UTF-8 check, detection, conversion to UTF-8; then all of
    // decode_text (check, detection and conversion), and detection over the whole content.
    auto const latin1 = folder / "latin1.txt";
    write_file(latin1, latin1_text(20 * MiB));
    auto const bytes = documents::read_whole_file(latin1, documents::text_read_limit, documents::too_large::text_read);
    if (!bytes)
        stop(bytes.error().message);
    double const read_text_ms = median_ms([&] {
        if (!documents::read_whole_file(latin1, documents::text_read_limit, documents::too_large::text_read))
            stop("reading the text failed");
    });
    report("read_whole_file, 20 MiB text", bytes->size(), read_text_ms);
    report("utf8::is_valid, 20 MiB windows-1252", bytes->size(), median_ms([&] { utf8::is_valid(*bytes); }));
    std::string_view guessed;
    double const guess_ms = median_ms([&] { guessed = encoding::guess(*bytes); });
    report(("guess, 20 MiB " + std::string(guessed)).c_str(), bytes->size(), guess_ms);
    report("decode_as windows-1252, 20 MiB", bytes->size(), median_ms([&] { encoding::decode_as(*bytes, "windows-1252"); }));
    std::string encoding_name;
    double const decode_ms = median_ms([&] { encoding_name = encoding::decode_text(*bytes).encoding; });
    report(("decode_text, 20 MiB " + encoding_name).c_str(), bytes->size(), decode_ms);
    double const whole_guess_ms = median_ms([&] { guessed = encoding::guess_whole(*bytes); }, 1);
    report(("guess_whole (one run), 20 MiB " + std::string(guessed)).c_str(), bytes->size(), whole_guess_ms);

    // (b) A range of a large file against the whole file (both from the page cache once written).
    auto const large = folder / "large.bin";
    {
        std::string block(MiB, '\0');
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 7 + i / 251);
        std::string content;
        content.reserve(150 * MiB);
        while (content.size() < 150 * MiB)
            content += block;
        write_file(large, content);
    }
    std::string range(MiB, '\0');
    double const range_ms = median_ms([&] {
        int const fd = ::open(large.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::pread(fd, range.data(), range.size(), off_t(100 * MiB)) != ssize_t(range.size()))
            stop("positioned read failed");
        ::close(fd);
    });
    report("pread, 1 MiB at 100 MiB of 150 MiB", MiB, range_ms);
    double const whole_ms = median_ms([&] {
        if (!documents::read_whole_file(large, 200 * MiB, "too large"))
            stop("whole read failed");
    });
    report("read_whole_file, 150 MiB", 150 * MiB, whole_ms);

    // (c) Saving over an existing file: backup copy, write, fsync, rename, fsync of the folder.
    auto const target = folder / "save.bin";
    std::string const save(20 * MiB, 's');
    write_file(target, save);
    double const save_ms = median_ms([&] { write_file(target, save); });
    report("write_binary_with_backup, 20 MiB over existing", save.size(), save_ms);

    if (temporary)
        fs::remove_all(folder);
    else
        fs::remove(target);
    return 0;
}
