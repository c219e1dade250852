// The installed desktop entry must announce every document type the app opens, and the two halves
// of the app must report the same version.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_config.h"
#include "documents/document_formats.h"

namespace {

// Reads a file under TESSEL_SOURCE_DIR in binary mode; a missing file gives an empty string rather
// than an error, which is why callers check for emptiness.
std::string read_source(std::string const& relative)
{
    std::ifstream in(std::string(TESSEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the text after "key=" on the first line that starts with it, or an empty string when
// none does; the "=" keeps a key from matching a longer key that begins with it.
std::string entry_value(std::string const& entry, std::string const& key)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    return {};
}

TEST(DesktopEntry, DeclaresEveryMimeTypeOfTheFormatTable)
{
    auto const entry = read_source("resources/linux/app.tessel.desktop");
    ASSERT_FALSE(entry.empty());
    std::set<std::string> declared;
    std::istringstream list(entry_value(entry, "MimeType"));
    // Splits the semicolon-separated list, skipping the empty piece left by a trailing ";".
    for (std::string type; std::getline(list, type, ';');)
        if (!type.empty())
            declared.insert(type);

    // Every table row that has a MIME type must be declared; the failure message names the type
    // and its extension.
    for (auto const& row : tessel::documents::FORMATS()) {
        if (!row.mime)
            continue;
        EXPECT_TRUE(declared.contains(*row.mime)) << *row.mime << " (." << row.extension << ")";
    }
    // The text formats carry no MIME type in the table; their common types are declared by hand.
    for (auto const* type : { "text/markdown", "text/html", "text/plain", "application/json" })
        EXPECT_TRUE(declared.contains(type)) << type;
}

TEST(DesktopEntry, StartsTheProgramWithFilesAndNamesTheInstalledIcon)
{
    auto const entry = read_source("resources/linux/app.tessel.desktop");
    // "%F" lets the desktop pass the chosen files to the program as a list.
    EXPECT_EQ(entry_value(entry, "Exec"), std::string(tessel::config::program_name) + " %F");
    EXPECT_EQ(entry_value(entry, "Icon"), std::string(tessel::config::identifier));
    EXPECT_EQ(entry_value(entry, "StartupWMClass"), std::string(tessel::config::program_name));
    EXPECT_FALSE(read_source("resources/linux/" + std::string(tessel::config::identifier) + ".svg").empty());
}

TEST(Version, TheFrontEndAndTheBackendReportTheSameVersion)
{
    // The front end's package.json version must equal the version compiled into the program.
    auto const package = nlohmann::json::parse(read_source("web/package.json"));
    EXPECT_EQ(package.at("version").get<std::string>(), std::string(tessel::config::app_version()));
}

}
