#pragma once
// SBIconController: the home screen's icon controller; its model is the icon catalog.
#include "SBIconCatalog.h"

class SBIconController final : public NSObject {
protected:
    friend struct rt::Factory;
    SBIconController() = default;

public:
    static Class class_();
    static SBIconController* sharedInstance();
    static void setSharedInstance(SBIconController* controller);

    Id init() override;
    SBIconCatalog* model() const { return m_model.get(); }

private:
    rt::Ref<SBIconCatalog> m_model;
};
