/*
 * Loads the front end linked into the binary as a GResource bundle and answers lookups into it by
 * request path. load_embedded wraps the bytes between the two assembler symbols in a GResource and
 * gives it to an Assets that owns it. It then checks that the entry document can be found before
 * returning. find maps a request path under resource_root and pairs the data with a type from
 * content_type_for, and build_context puts the loaded Assets into the start-up Context.
 */
#include "shell/gtk/assets.h"

#include "shell/shell.h"

#include <array>
#include <utility>

#include <gio/gio.h>

#include "app/app_config.h"

// Emitted by the assembler from the compiled resource bundle (see web_resources.S).
extern "C" unsigned char const tessel_web_gresource[];
extern "C" unsigned char const tessel_web_gresource_end[];

namespace tessel::shell {

namespace {
// Every bundled file is looked up under this prefix; find prepends it, so a request for "/app.js"
// becomes "/app/tessel/web/app.js".
constexpr std::string_view resource_root = "/app/tessel/web";
}

std::expected<std::shared_ptr<Assets const>, std::string> Assets::load_embedded()
{
    // The bundle's length is the distance between the symbols the assembler places at its start
    // and its end.
    gsize size = gsize(tessel_web_gresource_end - tessel_web_gresource);
    // Static bytes: the linked-in data is read in place, not copied, which holds because those
    // symbols live as long as the process.
    GBytes* data = g_bytes_new_static(tessel_web_gresource, size);
    GError* error = nullptr;
    GResource* resource = g_resource_new_from_data(data, &error);
    g_bytes_unref(data);
    if (!resource) {
        std::string text = error ? error->message : "unknown error";
        g_clear_error(&error);
        return std::unexpected("the embedded front end could not be loaded: " + text);
    }
    auto assets = std::make_shared<Assets const>(resource);
    // find("/") resolves to the entry document, so a bundle without it fails here at start rather
    // than on the first page load.
    if (!assets->find("/"))
        return std::unexpected("the embedded front end has no " + std::string(config::entry_document));
    return assets;
}

Assets::Assets(GResource* resource)
    : m_resource(resource)
{
}

Assets::~Assets()
{
    // Drops the one reference g_resource_new_from_data handed to load_embedded, which this object
    // owns.
    g_resource_unref(m_resource);
}

std::optional<Asset> Assets::find(std::string_view path) const
{
    // An empty path or "/" both mean config::entry_document, with a slash put in front of it.
    std::string relative(path.empty() || path == "/" ? "/" + std::string(config::entry_document) : std::string(path));
    // A path without a leading slash, such as "x.js", becomes "/x.js" so it joins resource_root
    // with exactly one separator.
    if (relative.front() != '/')
        relative.insert(relative.begin(), '/');
    // GResource paths are plain names; anything that tries to climb out is simply not found.
    if (relative.find("/../") != std::string::npos || relative.ends_with("/.."))
        return std::nullopt;
    std::string full = std::string(resource_root) + relative;
    // Lookup errors are not reported; any failure, a missing name included, ends in nullopt below.
    GBytes* bytes = g_resource_lookup_data(m_resource, full.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes)
        return std::nullopt;
    // The shared_ptr owns the reference the lookup returned and unrefs it when the last Asset copy
    // goes; the type comes from the relative name's extension.
    return Asset { std::shared_ptr<GBytes>(bytes, g_bytes_unref), std::string(content_type_for(relative)) };
}

std::string_view content_type_for(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types { {
        { ".html", "text/html; charset=utf-8" },
        { ".js", "text/javascript; charset=utf-8" },
        { ".mjs", "text/javascript; charset=utf-8" },
        { ".css", "text/css; charset=utf-8" },
        { ".json", "application/json" },
        { ".map", "application/json" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".ico", "image/x-icon" },
        { ".woff2", "font/woff2" },
        { ".woff", "font/woff" },
        { ".ttf", "font/ttf" },
        { ".otf", "font/otf" },
        { ".wasm", "application/wasm" },
        { ".txt", "text/plain; charset=utf-8" },
        { ".md", "text/markdown; charset=utf-8" },
        { ".bcmap", "application/octet-stream" },
        { ".pfb", "application/octet-stream" },
        { ".icc", "application/vnd.iccprofile" },
    } };
    // Linear search in table order, case-sensitive: "/assets/x.js" gives "text/javascript;
    // charset=utf-8", while "X.PNG" matches nothing and falls to the default.
    for (auto const& [extension, type] : types)
        if (name.ends_with(extension))
            return type;
    return "application/octet-stream";
}

std::expected<std::shared_ptr<Context const>, std::string> build_context()
{
    auto assets = Assets::load_embedded();
    if (!assets)
        return std::unexpected(assets.error());
    // A load failure's message is passed through unchanged.
    return std::make_shared<Context const>(Context { std::move(*assets) });
}

}
