#pragma once
// WebAssets: the page's files (HTML, script, style), compiled into the command from
// sim/serve/web, so serving it reads nothing from disk and fetches nothing from anywhere.
// Each file is known by its name under "/" ("/index.html"); find() answers null for any other
// name, so no request path ever reaches the file system.
#include <span>
#include <string_view>

namespace sim::serve {

struct WebAsset {
    std::string_view name; // "/index.html"
    std::string_view bytes;
    std::string_view contentType;
};

class WebAssets {
public:
    static std::span<const WebAsset> all();
    // "/" is the page itself.
    static const WebAsset* find(std::string_view name);
};

} // namespace sim::serve
