/*
 * Registers the layer class with the runtime, binding each selector name to the C++ accessor that
 * answers it.
 */
#include "CALayer.h"

Class CALayer::class_()
{
    return rt::ClassBuilder::subclass<CALayer, NSObject>("CALayer", [](rt::ClassBuilder& b) {
        b.member<&CALayer::cornerRadius>("cornerRadius");
        b.member<&CALayer::setCornerRadius>("setCornerRadius:");
        b.member<&CALayer::masksToBounds>("masksToBounds");
        b.member<&CALayer::setMasksToBounds>("setMasksToBounds:");
    });
}
