#pragma once
// PaneBuilder: turns the pane's table into a list controller's sections. Every platform
// operation goes through the run-time, in the table's order: for each section, its header
// (made, given its title and subtitle, inserted), then a container with each of the section's
// controls made, configured and inserted in turn, then the container inserted. The controller's
// section view controller is asked for before each insertion. Controls are configured as
// their kind needs (a switch ends with loadValue, a slider's range comes before its loadValue,
// a colour picker reads its value in its initialiser, the link reports to the controller's
// `respring`).
#include <runtime/NSObject.h>

#include "PaneTable.h"

namespace duskwell::prefs {

class PaneBuilder {
public:
    explicit PaneBuilder(id controller) : m_controller(controller) {}
    void build(std::span<const PaneSection> sections) const;

private:
    void insertIntoSections(id section) const;
    Id makeHeader(const PaneSection& section) const;
    Id makeControl(const PaneRow& row) const;
    Id makeSwitch(const PaneRow& row) const;
    Id makeSlider(const PaneRow& row) const;
    Id makeColourPicker(const PaneRow& row) const;
    Id makeLink(const PaneRow& row) const;

    id m_controller;
};

} // namespace duskwell::prefs
