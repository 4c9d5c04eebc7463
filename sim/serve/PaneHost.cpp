/*
 * Runs the settings pane as a process that answers one JSON line for each line it reads. run sets
 * up the device and the process, loads the pane and then loops, passing each line to handle.
 * handle checks the request before it touches a control, and turns both refusals and exceptions
 * into answers, so one failed request does not end the loop. The order of teardown matters: the
 * process has to end while the pane's library is still loaded.
 */
#include "PaneHost.h"

#include <istream>
#include <ostream>
#include <stdexcept>

#include <foundation/DarwinSocketTransport.h>
#include <foundation/Device.h>
#include <foundation/Process.h>
#include <prefixui/PRXLibColorPicker.h>
#include <prefixui/PRXPreferencesSwitchView.h>
#include <prefixui/PRXSliderView.h>
#include <runtime/MessageSend.h>
#include <settings/ControlInput.h>
#include <settings/PaneBundle.h>
#include <settings/PaneControls.h>

namespace sim::serve {

namespace {

constexpr const char* kSettingsExecutable = "/Applications/Preferences.app/Preferences";

nlohmann::json refusal(int status, const std::string& message) { return {{"status", status}, {"error", message}}; }

// Empty text becomes JSON null, so the reader can tell a missing subtitle by type.
nlohmann::json orNull(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

// Each kind is cast to the view it should have. A cast to a reference throws std::bad_cast on a
// mismatch, which handle answers as a 503. Kinds without a value of their own get only the common
// fields.
nlohmann::json row(const PaneItem& item)
{
    nlohmann::json r{{"kind", PaneControls::kindName(item.kind)}, {"title", item.title}, {"subtitle", orNull(item.subtitle)}};
    if (!item.key.empty())
        r["key"] = item.key;
    switch (item.kind) {
    case PaneItem::Kind::Switch:
        r["value"] = dynamic_cast<PRXPreferencesSwitchView&>(*item.view).control()->isOn();
        break;
    case PaneItem::Kind::Slider: {
        auto* slider = dynamic_cast<PRXSliderView&>(*item.view).slider();
        r["value"] = slider->value();
        r["minimum"] = slider->minimumValue();
        r["maximum"] = slider->maximumValue();
        break;
    }
    case PaneItem::Kind::ColourPicker:
        r["value"] = dynamic_cast<PRXLibColorPicker&>(*item.view).colourString();
        break;
    default: break;
    }
    return r;
}

} // namespace

// Groups the flat item list into sections. A header opens a titled section and the items after it
// join the latest one. For example a switch, a header "Colours" and a slider, with no
// startsSection set, give an untitled section holding the switch and a "Colours" section holding
// the slider.
nlohmann::json PaneHost::describe(const PaneControls& pane)
{
    nlohmann::json sections = nlohmann::json::array();
    for (const PaneItem& item : pane.items()) {
        if (item.kind == PaneItem::Kind::Header) {
            sections.push_back({{"title", item.title}, {"subtitle", orNull(item.subtitle)}, {"rows", nlohmann::json::array()}});
            continue;
        }
        // The empty test matters when the first item is no header: back() needs a section to
        // exist.
        if (item.startsSection || sections.empty())
            sections.push_back({{"title", nullptr}, {"subtitle", nullptr}, {"rows", nlohmann::json::array()}});
        sections.back()["rows"].push_back(row(item));
    }
    return {{"sections", sections}};
}

nlohmann::json PaneHost::handle(const PaneControls& pane, const std::string& line)
{
    const auto request = nlohmann::json::parse(line, nullptr, false);
    // contains comes before the lookup because operator[] on a const object must not be given a
    // key that is absent.
    if (!request.is_object() || !request.contains("op") || !request["op"].is_string())
        return refusal(400, "a request is a JSON object with an \"op\"");
    const std::string op = request["op"];
    try {
        if (op == "describe")
            return describe(pane);
        if (op == "set") {
            if (!request.contains("key") || !request["key"].is_string() || !request.contains("value") || !request["value"].is_string())
                return refusal(400, "set takes a \"key\" and a \"value\", both texts");
            const std::string key = request["key"];
            const PaneItem* item = pane.find(key);
            if (!item)
                return refusal(400, "no control stores \"" + key + "\"");
            // A value the control refuses is the caller's mistake and gives 400; any other failure
            // gives 503.
            if (auto applied = ControlInput::apply(*item, request["value"].get<std::string>()); !applied)
                return refusal(applied.error().code == ControlInput::kRefused ? 400 : 503, applied.error().message);
            return {{"ok", true}};
        }
        if (op == "respring") {
            // Only the first link is tapped.
            for (const PaneItem& item : pane.items())
                if (item.kind == PaneItem::Kind::Link) {
                    ControlInput::tapLink(item);
                    return {{"ok", true}};
                }
            return refusal(404, "the pane has no link to tap");
        }
    } catch (const std::exception& e) {
        return refusal(503, e.what());
    }
    return refusal(404, "unknown request \"" + op + "\"");
}

int PaneHost::run(const std::filesystem::path& device, std::istream& in, std::ostream& out)
{
    platform::Device::setCurrent(std::make_unique<platform::Device>(device, std::make_unique<platform::VirtualClock>()));
    platform::Process::start({kSettingsExecutable});
    platform::DarwinSocketTransport::install();
    int status = 0;
    try {
        // Declared first so that it goes last: the library stays until its objects and classes are gone.
        auto bundle = PaneBundle::load();
        if (!bundle)
            throw std::runtime_error(bundle.error().message);
        // Locals go in reverse order, so this runs after the pane and its controller are gone but
        // before bundle is released, also when an exception leaves the block.
        struct EndsProcessFirst {
            ~EndsProcessFirst() { platform::Process::endCurrent(); }
        } endsProcess;
        auto opened = (*bundle)->openRootController();
        if (!opened)
            throw std::runtime_error(opened.error().message);
        auto root = std::move(*opened);
        PaneControls pane(*root);
        out << nlohmann::json{{"ready", true}}.dump() << std::endl;
        // endl flushes each answer, since the other side waits for it before going on. The replace
        // handler swaps invalid UTF-8 for a substitute character; the default would throw here,
        // outside handle's own catch, and end the loop.
        for (std::string line; std::getline(in, line);)
            out << handle(pane, line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
        root = nullptr;
    } catch (const std::exception& e) {
        out << nlohmann::json{{"error", e.what()}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
        status = 1;
    }
    // When the bundle fails to load, the guard above was never built, so this is the call that
    // ends the process.
    platform::Process::endCurrent();
    platform::Device::setCurrent(nullptr);
    return status;
}

} // namespace sim::serve
