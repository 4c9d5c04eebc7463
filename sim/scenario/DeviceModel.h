#pragma once
// DeviceModel: the phones a scenario can run on, by name, with the screen each has. The table
// is fixed and ordered; its first entry is the phone a scenario gets when it names none.
#include <span>
#include <string>
#include <string_view>

namespace scenario {

struct DeviceModel {
    std::string_view name;
    double width = 0, height = 0; // portrait screen, in points
    double scale = 1;             // pixels per point

    bool operator==(const DeviceModel&) const = default;
};

std::span<const DeviceModel> deviceModels();
const DeviceModel* findDeviceModel(std::string_view name);
const DeviceModel& defaultDeviceModel();
// "iphone-x, iphone-8, ..." for messages and help.
std::string deviceModelNames();

} // namespace scenario
