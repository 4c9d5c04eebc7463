#include "UIScreen.h"

#include <foundation/Device.h>

// Stateless: every answer reads the device, so a fresh object per call is as good as one.
rt::Ref<UIScreen> UIScreen::mainScreen() { return rt::make<UIScreen>(); }

CGRect UIScreen::bounds() const
{
    auto& s = platform::Device::current().screen;
    return CGRectMake(0, 0, s.width, s.height);
}

double UIScreen::scale() const { return platform::Device::current().screen.scale; }

Class UIScreen::class_()
{
    return rt::ClassBuilder::subclass<UIScreen, NSObject>("UIScreen", [](rt::ClassBuilder& b) {
        b.classMethod("mainScreen", +[](id, SEL) { return Id(UIScreen::mainScreen()); });
        b.member<&UIScreen::bounds>("bounds");
        b.member<&UIScreen::scale>("scale");
    });
}
