#pragma once
// PaneControls: the pane as the Settings app shows it, read from a root list controller's
// section view controller in order: every section header (title, subtitle) and every control
// of every container (kind, key, title, subtitle, and the value it shows now). The controls are
// the controller's own; PaneControls only reads them and operates them as the user does
// (ControlInput).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <prefixui/PRXRootListController.h>

namespace sim {

struct PaneItem {
    enum class Kind { Header, Switch, Slider, ColourPicker, Link };
    Kind kind;
    std::string key;    // empty for headers and the link
    std::string domain; // the preference domain the control stores in (with the key)
    std::string title;
    std::string subtitle;
    rt::Ref<UIView> view;
    bool startsSection = false; // the first item of its section
};

class PaneControls {
public:
    explicit PaneControls(PRXRootListController& controller);

    const std::vector<PaneItem>& items() const { return m_items; }
    // The control that stores under `key`, or null.
    const PaneItem* find(std::string_view key) const;
    std::vector<std::string> keys() const;

    // The value a control shows, as `set` takes it: true or false, a number, a colour string.
    static std::string valueText(const PaneItem& item);
    // What a control takes, for messages: "a boolean (true or false)", "a number from 1 to 24".
    static std::string takes(const PaneItem& item);
    // A slider's range, "from 1 to 24".
    static std::string range(const PaneItem& item);
    static std::string_view kindName(PaneItem::Kind kind);
    // Every section and control, one line each, sections apart; `note`, when given, adds its
    // text (if any) to a control's line.
    std::string describe(const std::function<std::string(const PaneItem&)>& note = {}) const;

private:
    void addContainer(UIView* view, bool startsSection);
    static std::optional<PaneItem> itemFor(const rt::Ref<UIView>& row);
    std::vector<PaneItem> m_items;
};

} // namespace sim
