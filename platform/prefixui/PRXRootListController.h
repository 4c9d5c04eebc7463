#pragma once
// PRXRootListController: a list controller whose content is a column of sections shown by its
// section view controller. sectionViewController answers the same object every time (made on
// first use); the controller's view is the list's grey background holding that controller's
// view, laid out at the full width and the height its sections need.
//
// Its run-time `init` is this class's own, so a subclass's [super init] reaches it (and a
// replacement of it takes effect for every subclass).
#include "PRXSectionViewController.h"
#include "PSListController.h"

class PRXRootListController : public PSListController {
protected:
    friend struct rt::Factory;
    PRXRootListController() = default;

public:
    static Class class_();

    Id init() override;
    PRXSectionViewController* sectionViewController();

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    rt::Ref<PRXSectionViewController> m_sections;
};
