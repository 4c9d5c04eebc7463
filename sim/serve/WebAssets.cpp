/*
 * Looks a page file up by its exact name, the first match winning.
 */
#include "WebAssets.h"

namespace sim::serve {

const WebAsset* WebAssets::find(std::string_view name)
{
    if (name == "/")
        name = "/index.html";
    for (const WebAsset& asset : all())
        if (asset.name == name)
            return &asset;
    return nullptr;
}

} // namespace sim::serve
