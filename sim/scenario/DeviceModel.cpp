/*
 * Answers lookups from one constant table of phones; the pointers, references and spans it hands
 * out refer to that table and stay valid for the whole run.
 */
#include "DeviceModel.h"

namespace scenario {

namespace {

constexpr DeviceModel kModels[] = {
    {"iphone-x", 375, 812, 3},
    {"iphone-8", 375, 667, 2},
    {"iphone-8-plus", 414, 736, 3},
    {"iphone-xr", 414, 896, 2},
    {"iphone-11-pro-max", 414, 896, 3},
    {"iphone-se", 320, 568, 2},
};

} // namespace

std::span<const DeviceModel> deviceModels() { return kModels; }

const DeviceModel* findDeviceModel(std::string_view name)
{
    for (const auto& m : kModels)
        if (m.name == name)
            return &m;
    // An unknown name gives null, so callers must test unless the name was checked before.
    return nullptr;
}

const DeviceModel& defaultDeviceModel() { return kModels[0]; }

std::string deviceModelNames()
{
    std::string out;
    for (const auto& m : kModels) {
        if (!out.empty())
            out += ", ";
        out += m.name;
    }
    return out;
}

} // namespace scenario
