#pragma once
// DWLRootListController: the settings pane. init builds all six sections from the pane's
// table (PaneBuilder) once the base has initialised, and builds nothing when the base's
// initialisation yields none. specifiers loads the bundle's list "Root" at its first call,
// keeps it in _specifiers for the controller's life and answers that same list afterwards.
// respring posts the restart notification on the Darwin centre, once per call; it writes
// nothing and asks nothing first.
#include <prefixui/PRXRootListController.h>

class DWLRootListController : public PRXRootListController {
protected:
    friend struct rt::Factory;
    DWLRootListController() = default;

public:
    static Class class_();

    Id init() override;
    Id specifiers() override;
    void respring();
};
