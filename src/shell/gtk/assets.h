// The front end compiled into the binary (a GResource bundle of web/dist) and the answers the app
// scheme gives for it.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GBytes GBytes;
typedef struct _GResource GResource;

namespace tessel::shell {

struct Asset {
    std::shared_ptr<GBytes> bytes;
    std::string content_type;
};

class Assets {
public:
    static std::expected<std::shared_ptr<Assets const>, std::string> load_embedded();

    // `path` as requested ("/", "/index.html", "/assets/x.js"); "/" is the entry document.
    std::optional<Asset> find(std::string_view path) const;

    ~Assets();
    explicit Assets(GResource* resource);

private:
    GResource* m_resource;
};

// What the start-up context thread builds: the embedded front end.
struct Context {
    std::shared_ptr<Assets const> assets;
};

// The Content-Type for a file name, by extension ("application/octet-stream" when unknown).
std::string_view content_type_for(std::string_view name);

}
