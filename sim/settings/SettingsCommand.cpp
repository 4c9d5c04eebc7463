/*
 * Executes one settings command against a device folder and turns the outcome into an exit status.
 * run checks the folder, makes a device and a process current, and hands over to perform, which
 * loads the pane bundle, opens its root controller, reads the controls and acts on them. Results
 * go to m_out and failures to m_err; perform returns refusals and errors as a Status, and run also
 * catches exceptions. The current device and process are global state, so run sets them up before
 * perform and clears them before it returns.
 */
#include "SettingsCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include <contract/DuskwellContract.h>
#include <foundation/DarwinSocketTransport.h>
#include <foundation/Device.h>
#include <foundation/Process.h>
#include <prefixui/PreferenceDomain.h>
#include <runtime/MessageSend.h>

#include "ControlInput.h"
#include "PaneBundle.h"
#include "PaneControls.h"
#include "PanePicture.h"

namespace sim {

namespace {

constexpr const char* kSettingsExecutable = "/Applications/Preferences.app/Preferences";

// Without a precision argument, to_chars gives the fewest digits that read back as the same
// double: 24.0 becomes "24" and 0.1 stays "0.1".
std::string shortest(double v)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// What the nightstand itself takes for a key the file does not hold; the pane's controls show
// their own defaults, which need not be the same.
std::string hostDefault(const std::string& key)
{
    for (const auto& entry : duskwell::kPreferenceTable) {
        if (entry.name != key)
            continue;
        switch (entry.kind) {
        case duskwell::PreferenceKind::Boolean: return entry.fallback != 0 ? "true" : "false";
        case duskwell::PreferenceKind::Hour:
        case duskwell::PreferenceKind::Number: return shortest(entry.fallback);
        case duskwell::PreferenceKind::Colour: return "its built-in green";
        }
    }
    // A key that is not in the table gives an empty string, which unstoredNote turns into a plain
    // "not stored".
    return {};
}

// A control whose key the preference file lacks says so, and what the nightstand uses instead.
std::string unstoredNote(const PaneItem& item)
{
    // Headers and the link have no key, so they get no note; neither does a key that has a stored
    // value.
    if (item.key.empty() || prefixui::PreferenceDomain::value(item.domain, item.key))
        return {};
    const std::string used = hostDefault(item.key);
    return used.empty() ? "not stored" : "not stored; the nightstand uses " + used;
}

std::string joined(const std::vector<std::string>& keys)
{
    std::string out;
    for (auto& k : keys)
        out += (out.empty() ? "" : ", ") + k;
    return out;
}

} // namespace

std::string SettingsCommand::checkDevice() const
{
    std::error_code ec;
    const auto& device = m_request.device;
    if (!std::filesystem::exists(device, ec))
        return device.string() + ": no such device folder";
    if (!std::filesystem::is_directory(device, ec))
        return device.string() + ": not a folder";
    // Creating or replacing a file in a folder takes both write and search permission. Only set is
    // checked, so the other commands are not turned away here on a read-only folder.
    if (m_request.command == "set" && ::access(device.c_str(), W_OK | X_OK) != 0)
        return device.string() + ": the device folder is not writable";
    return {};
}

int SettingsCommand::run()
{
    if (auto problem = checkDevice(); !problem.empty()) {
        m_err << "duskwell settings: " << problem << "\n";
        return 2;
    }
    // The device is made current before the process starts and the transport is installed, and the
    // teardown below runs the other way: process first, then device.
    platform::Device::setCurrent(std::make_unique<platform::Device>(m_request.device, std::make_unique<platform::VirtualClock>()));
    platform::Process::start({kSettingsExecutable});
    platform::DarwinSocketTransport::install();
    int status = 1;
    try {
        if (auto done = perform(); done) {
            status = 0;
        } else {
            m_err << "duskwell settings: " << done.error().message << "\n";
            // Only errors that carry kRefused give 2; other failures, such as a pane without a
            // link (ENOENT), give 1.
            status = done.error().code == ControlInput::kRefused ? 2 : 1;
        }
    } catch (const std::exception& e) { // the picture's writer, or a broken invariant
        m_err << "duskwell settings: " << e.what() << "\n";
        status = 1;
    }
    // Once the bundle has loaded, perform has already ended the process through its guard; this
    // call covers a load that failed before the guard existed.
    platform::Process::endCurrent();
    platform::Device::setCurrent(nullptr);
    return status;
}

platform::Status SettingsCommand::perform()
{
    auto refused = [](std::string message) { return platform::fail(std::move(message), ControlInput::kRefused); };
    // Declared first so that it goes last: the library stays until its objects and classes are gone.
    DW_TRY_ASSIGN(const auto bundle, PaneBundle::load());
    // Locals are destroyed in reverse order, so this guard, declared between bundle and root, ends
    // the process after pane and root are gone and before the bundle is released. Moving either
    // declaration would change that order, on the early returns too.
    struct EndsProcessFirst {
        ~EndsProcessFirst() { platform::Process::endCurrent(); }
    } endsProcess;

    DW_TRY_ASSIGN(auto root, bundle->openRootController());

    PaneControls pane(*root);
    const auto& args = m_request.arguments;
    const std::string& command = m_request.command;
    if (command == "show") {
        // Items without a key are left out, so one stored value on any control is enough to
        // suppress the message.
        const bool nothingStored = std::none_of(pane.items().begin(), pane.items().end(), [](const PaneItem& item) {
            return !item.key.empty() && prefixui::PreferenceDomain::value(item.domain, item.key);
        });
        if (nothingStored)
            m_out << "Nothing is stored yet: the controls show the pane's defaults; the nightstand uses its own, shown in [...].\n\n";
        m_out << pane.describe(&unstoredNote);
    } else if (command == "get" || command == "set") {
        const std::string key = args.empty() ? std::string() : args[0];
        const PaneItem* item = pane.find(key);
        if (!item)
            return refused("no control stores \"" + key + "\"; the keys are " + joined(pane.keys()));
        if (command == "get") {
            m_out << PaneControls::valueText(*item) << "\n";
        } else {
            // A missing value reaches apply as an empty string. A refusal returns from perform
            // here, before anything is printed to m_out.
            DW_TRY_ASSIGN(const auto outcome, ControlInput::apply(*item, args.size() > 1 ? args[1] : std::string()));
            if (outcome == ControlInput::Outcome::AlreadyShown)
                m_out << key << " is already " << PaneControls::valueText(*item) << "; nothing changed\n";
            else
                m_out << key << " = " << PaneControls::valueText(*item) << "\n";
        }
    } else if (command == "respring") {
        // The search does not stop at the first match, so with several links the last one is
        // tapped.
        const PaneItem* link = nullptr;
        for (auto& item : pane.items())
            if (item.kind == PaneItem::Kind::Link)
                link = &item;
        if (!link)
            return platform::fail(bundle->bundleDevicePath() + ": the pane has no link to tap", ENOENT);
        ControlInput::tapLink(*link);
        m_out << "respring requested\n";
    } else if (command == "render") {
        PanePicture::write(*root, args.empty() ? std::string() : args[0]);
    } else {
        return refused("unknown command \"" + command + "\"");
    }
    root = nullptr;
    return {};
}

} // namespace sim
