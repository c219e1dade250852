// The setup-recovery snapshot: the front end hands it over as text, and a later start reads it
// back from a file anyone of the user's programs may have changed. The document paths are read by
// an independent look at the JSON; a snapshot that is accepted is stored and loaded back byte for
// byte; one that is refused is refused again when found on disk, and loading never fails on a
// file the check accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "access/path_broker.h"
#include "base/utf8.h"
#include "setup/setup_recovery.h"

namespace {

namespace fs = std::filesystem;
namespace recovery = tessel::setup_recovery;
using nlohmann::json;

fs::path const folder = "/tmp/tessel-setup-recovery-fuzz";

// The document paths of a version-1 snapshot, read straight from the JSON; none when the text
// is not one.
std::optional<std::vector<std::string>> paths_of(std::string_view text)
{
    json const snapshot = json::parse(text, nullptr, false);
    if (snapshot.is_discarded() || !snapshot.is_object())
        return std::nullopt;
    auto const version = snapshot.find("version");
    auto const documents = snapshot.find("documents");
    if (version == snapshot.end() || !version->is_number() || documents == snapshot.end() || !documents->is_array())
        return std::nullopt;
    std::vector<std::string> paths;
    for (auto const& entry : *documents) {
        if (!entry.is_object() || !entry.contains("document") || !entry["document"].is_object())
            return std::nullopt;
        auto const& document = entry["document"];
        if (!document.contains("path") || !document["path"].is_string())
            return std::nullopt;
        paths.push_back(document["path"].get<std::string>());
    }
    if (version->get<double>() != 1.0)
        return std::nullopt;
    return paths;
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);

    auto const checked = recovery::validate_snapshot(text);
    auto const expected = paths_of(text);
    if (checked.has_value() != expected.has_value())
        __builtin_trap();
    if (checked && *checked != *expected)
        __builtin_trap();

    tessel::PathBroker broker;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    auto const saved = recovery::save(broker, text, folder);
    // Nothing is granted here, so only snapshots of drafts can be stored.
    if (saved) {
        if (!checked)
            __builtin_trap();
        auto const loaded = recovery::load(broker, folder);
        if (!loaded || !*loaded || **loaded != text)
            __builtin_trap();
    }

    // The same text found on disk, put there by someone else.
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    std::ofstream(recovery::snapshot_path(folder), std::ios::binary | std::ios::trunc) << text;
    auto const found = recovery::load(broker, folder);
    if (checked && tessel::utf8::is_valid(text) && !found)
        __builtin_trap();
    if (!checked && found)
        __builtin_trap();
    return 0;
}
