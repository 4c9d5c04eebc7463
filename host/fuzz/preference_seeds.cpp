// Writes seed inputs for preference_fuzz into a folder: preference files as this project writes
// them, in both encodings. Each shape is one the settings pane or a hand edit can leave: every
// key at its default, every key set, values of unexpected kinds, extreme numbers, colours good
// and bad, unknown keys and nested values.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <foundation/PropertyListCodec.h>

using platform::PropertyList;
using platform::PropertyListCodec;

namespace {

std::vector<std::pair<std::string, PropertyList::Dictionary>> shapes()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"empty", {}},
        {"defaults",
         {{"enable", true}, {"enableNotifications", true}, {"enableButtons", false}, {"enableRange", false},
          {"startSlider", 0}, {"endSlider", 0}, {"chargingAnimation", true}, {"transition", false},
          {"brightness", 0.4}, {"animateWhenLocked", true}, {"hours", false}}},
        {"night",
         {{"enable", true}, {"enableRange", true}, {"startSlider", 21.6}, {"endSlider", 7.2}, {"transition", true},
          {"brightness", 0.25}, {"nightstandColour", "#ff8800"}, {"animationColour", "#00ff00:0.5"}, {"hours", true}}},
        {"odd-kinds",
         {{"enable", "YES"}, {"enableNotifications", 0}, {"enableButtons", 2.5}, {"enableRange", "true"},
          {"startSlider", "7.9"}, {"endSlider", true}, {"brightness", "0.5"}, {"nightstandColour", 7},
          {"animationColour", PropertyList::Array{"#ff0000"}}, {"hours", PropertyList::Data{1, 2}},
          {"transition", PropertyList::Date{1797613500}}}},
        {"extremes",
         {{"startSlider", 1e300}, {"endSlider", -inf}, {"brightness", 1e39}, {"enableButtons", std::nan("")},
          {"chargingAnimation", std::numeric_limits<std::int64_t>::min()}, {"hours", -0.0}}},
        {"colours", {{"nightstandColour", "#GG0000"}, {"animationColour", "#ff0000:1."}}},
        {"unknown-keys",
         {{"enable", true}, {"other", PropertyList::Dictionary{{"nested", PropertyList::Array{1, "two", 3.0}}}}}},
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& [name, dictionary] : shapes())
        for (auto [format, suffix] : {std::pair{PropertyListCodec::Format::Binary, ".bplist"}, std::pair{PropertyListCodec::Format::XML, ".plist"}}) {
            const auto bytes = PropertyListCodec::write(PropertyList(dictionary), format);
            if (!bytes) {
                std::fprintf(stderr, "%s: the shape %s%s cannot be written\n", argv[0], name.c_str(), suffix);
                return 1;
            }
            std::ofstream(folder / (name + suffix), std::ios::binary) << *bytes;
        }
    return 0;
}
