/*
 * Interns selector names: the first registration of a name creates its selector, and later calls
 * with an equal name get the same pointer back from the map.
 */
#include "Selector.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace {

// Immortal on purpose: selectors outlive every process reset and library reload.
struct SelectorTable {
    std::unordered_map<std::string, std::unique_ptr<objc_selector>> byName;
    std::unordered_map<std::string, std::unique_ptr<std::string>> names;
};

SelectorTable& table()
{
    static auto* t = new SelectorTable;
    return *t;
}

} // namespace

SEL sel_registerName(std::string_view name)
{
    auto& t = table();
    auto key = std::string(name);
    if (auto it = t.byName.find(key); it != t.byName.end())
        return it->second.get();
    // The selector keeps only a raw c_str(), so the text sits in its own heap string that a map
    // rehash does not move.
    auto& stored = t.names[key];
    stored = std::make_unique<std::string>(key);
    auto sel = std::make_unique<objc_selector>(objc_selector{stored->c_str()});
    SEL result = sel.get();
    t.byName.emplace(std::move(key), std::move(sel));
    return result;
}

SEL sel_getUid(std::string_view name) { return sel_registerName(name); }

const char* sel_getName(SEL sel) { return sel ? sel->name : "<null selector>"; }
