/*
 * Flattens a settings pane's views into one list of items, top to bottom, and reads texts and
 * values back from them. The constructor walks the sections, addContainer() the rows of each, and
 * itemFor() sorts a row by its view class. Each item keeps a reference to its view, so valueText()
 * and range() give what the control holds at the time of the call. Lookup by key and the printed
 * description both work on that list.
 */
#include "PaneControls.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <utility>

#include <prefixui/PRXExternalLinkView.h>
#include <prefixui/PRXLibColorPicker.h>
#include <prefixui/PRXPreferencesSwitchView.h>
#include <prefixui/PRXSectionContainerView.h>
#include <prefixui/PRXSectionHeaderView.h>
#include <prefixui/PRXSliderView.h>

namespace sim {

namespace {

// The shortest text that reads back as the same float: 0.6f gives "0.6", not the longer digits of
// its double value.
std::string shortest(float v)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

} // namespace

PaneControls::PaneControls(PRXRootListController& controller)
{
    for (auto& section : controller.sectionViewController()->sections()) {
        if (auto* header = dynamic_cast<PRXSectionHeaderView*>(section.get())) {
            m_items.push_back({PaneItem::Kind::Header, {}, {}, header->headerText(), header->subtitleText(), section, true});
            continue;
        }
        // Rows under a header belong to the section it opened. A container that follows rows
        // instead opens a section of its own: header, container A, container B gives two sections,
        // the second starting at B's first row.
        const bool afterHeader = !m_items.empty() && m_items.back().kind == PaneItem::Kind::Header;
        addContainer(section.get(), !afterHeader);
    }
}

void PaneControls::addContainer(UIView* view, bool startsSection)
{
    auto* container = dynamic_cast<PRXSectionContainerView*>(view);
    if (!container)
        return;
    for (auto& row : container->rows()) {
        std::optional<PaneItem> item = itemFor(row);
        if (!item)
            continue;
        // The exchange clears the flag after the first recognised row, so only that one starts the
        // section. Rows skipped above do not use it up.
        item->startsSection = std::exchange(startsSection, false);
        m_items.push_back(std::move(*item));
    }
}

// The kind is chosen together with the view's class, which the reference casts by kind rely on: a
// mismatch would throw std::bad_cast. startsSection is left for addContainer() to set.
std::optional<PaneItem> PaneControls::itemFor(const rt::Ref<UIView>& row)
{
    using Kind = PaneItem::Kind;
    if (auto* s = dynamic_cast<PRXPreferencesSwitchView*>(row.get()))
        return PaneItem{Kind::Switch, s->key(), s->identifier(), s->headerText(), s->subtitleText(), row};
    if (auto* s = dynamic_cast<PRXSliderView*>(row.get()))
        return PaneItem{Kind::Slider, s->key(), s->identifier(), s->titleLabel()->text(), {}, row};
    if (auto* c = dynamic_cast<PRXLibColorPicker*>(row.get()))
        return PaneItem{Kind::ColourPicker, c->key(), c->identifier(), c->headerLabel()->text(), {}, row};
    if (auto* l = dynamic_cast<PRXExternalLinkView*>(row.get()))
        return PaneItem{Kind::Link, {}, {}, l->headerLabel()->text(), l->subtitleLabel()->text(), row};
    return std::nullopt;
}

// Headers and links carry an empty key, so an empty key finds nothing. With duplicate keys the
// first in pane order wins. The pointer refers into the item list, so it must not outlive this
// object.
const PaneItem* PaneControls::find(std::string_view key) const
{
    for (auto& item : m_items)
        if (!item.key.empty() && item.key == key)
            return &item;
    return nullptr;
}

std::vector<std::string> PaneControls::keys() const
{
    std::vector<std::string> out;
    for (auto& item : m_items)
        if (!item.key.empty())
            out.push_back(item.key);
    return out;
}

std::string PaneControls::valueText(const PaneItem& item)
{
    switch (item.kind) {
    // The same words that ControlInput accepts for a switch.
    case PaneItem::Kind::Switch: return dynamic_cast<PRXPreferencesSwitchView&>(*item.view).control()->isOn() ? "true" : "false";
    case PaneItem::Kind::Slider: return shortest(dynamic_cast<PRXSliderView&>(*item.view).slider()->value());
    case PaneItem::Kind::ColourPicker: return dynamic_cast<PRXLibColorPicker&>(*item.view).colourString();
    default: return {};
    }
}

std::string PaneControls::range(const PaneItem& item)
{
    auto* row = dynamic_cast<PRXSliderView*>(item.view.get());
    // The pointer cast gives null for an item that is no slider, and the answer is then empty.
    return row ? "from " + shortest(row->slider()->minimumValue()) + " to " + shortest(row->slider()->maximumValue()) : std::string();
}

// Worded to follow "KEY takes" in a refusal, as in "KEY takes a number from 0 to 1".
std::string PaneControls::takes(const PaneItem& item)
{
    switch (item.kind) {
    case PaneItem::Kind::Switch: return "a boolean (true or false)";
    case PaneItem::Kind::Slider: return "a number " + range(item);
    case PaneItem::Kind::ColourPicker: return "a colour (#rrggbb)";
    default: return "nothing";
    }
}

std::string_view PaneControls::kindName(PaneItem::Kind kind)
{
    switch (kind) {
    case PaneItem::Kind::Header: return "header";
    case PaneItem::Kind::Switch: return "switch";
    case PaneItem::Kind::Slider: return "slider";
    case PaneItem::Kind::ColourPicker: return "colour";
    case PaneItem::Kind::Link: return "link";
    }
    return "";
}

std::string PaneControls::describe(const std::function<std::string(const PaneItem&)>& note) const
{
    std::ostringstream out;
    bool first = true;
    for (auto& item : m_items) {
        // A blank line parts sections, but none is printed before the first item.
        if (item.startsSection && !first)
            out << "\n";
        first = false;
        if (item.kind == PaneItem::Kind::Header) {
            out << item.title << ": " << item.subtitle << "\n";
            continue;
        }
        std::string line = "  ";
        // Pads text to the column's width, or adds a single space when it fills or exceeds it:
        // "switch" in 8 gets two spaces, a 21-letter key in 21 gets one. A link's empty key and
        // value are padded too, which keeps the titles aligned.
        auto column = [&line](std::string_view text, size_t width) {
            line += text;
            line += std::string(text.size() < width ? width - text.size() : 1, ' ');
        };
        column(kindName(item.kind), 8);
        column(item.key, 21);
        column(valueText(item), 9);
        line += item.title;
        if (item.kind == PaneItem::Kind::Slider)
            line += " (" + range(item) + ")";
        if (!item.subtitle.empty())
            line += " (" + item.subtitle + ")";
        // The note function may be empty. It is asked once for each row other than a header, and
        // an empty answer adds no brackets.
        if (std::string extra = note ? note(item) : std::string(); !extra.empty())
            line += " [" + extra + "]";
        out << line << "\n";
    }
    return out.str();
}

} // namespace sim
