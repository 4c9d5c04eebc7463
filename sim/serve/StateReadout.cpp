/*
 * Builds the page's live read-out by asking one inspector for a fixed table of paths and
 * collecting the answers in a JSON object. The constructor registers the inspector's roots, which
 * the paths start from. The pending list and the date are then reworked after the table's pass.
 */
#include "StateReadout.h"

#include <algorithm>
#include <cmath>

#include <run/InspectorRoots.h>

namespace sim::serve {

StateReadout::StateReadout() { addInspectorRoots(m_inspector); }

const std::vector<StateReadout::Field>& StateReadout::fields()
{
    static const std::vector<Field> f{
        {"asleep", "controller.isAsleep"},
        {"displayOff", "controller.displayOff"},
        {"animating", "controller.isAnimating"},
        {"fadeTimer", "controller.fadeTimer.isValid"},
        {"pending", "controller.notificationList"},
        {"quickReply", "controller.notificationView.isShowingQuickReply"},
        {"displayOn", "host.displayOn"},
        {"locked", "host.locked"},
        {"screen", "host.screen"},
        {"relaunches", "host.relaunches"},
        {"batteryState", "device.batteryState"},
        {"batteryLevel", "device.batteryLevel"},
        {"date", "device.date"},
        {"timeZone", "device.timeZone"},
    };
    return f;
}

nlohmann::json StateReadout::read(double clockSpeed) const
{
    nlohmann::json out = nlohmann::json::object();
    for (const Field& f : fields()) {
        auto result = m_inspector.read(f.path);
        // A path that fails gives null under its name, so the object has the same keys on each
        // read.
        out[f.name] = result ? m_inspector.toJson(*result, 0) : nlohmann::json();
    }
    // The pending list item by item, as `expect controller.notificationList[i]` reads it.
    if (auto count = m_inspector.read("controller.notificationList.count"); count && count->is<int64_t>()) {
        nlohmann::json items = nlohmann::json::array();
        // At most kMaxPendingShown items are read: with 25 pending, indexes 0 to 19 are shown.
        // Either branch replaces what the table's pass put under "pending".
        for (int64_t i = 0; i < std::min<int64_t>(count->as<int64_t>(), kMaxPendingShown); ++i) {
            auto item = m_inspector.read("controller.notificationList[" + std::to_string(i) + "]");
            items.push_back(item ? m_inspector.toJson(*item, 0) : nlohmann::json());
        }
        out["pending"] = std::move(items);
    } else {
        out["pending"] = nlohmann::json::array(); // no controller yet: nothing pending either
    }
    // Whole seconds: the read-out is sent again whenever it changes.
    if (out["date"].is_number())
        out["date"] = std::floor(out["date"].get<double>());
    // Passed in by the caller, since no inspector path gives it.
    out["clockSpeed"] = clockSpeed;
    return out;
}

} // namespace sim::serve
