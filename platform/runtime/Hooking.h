#pragma once
// Method replacement, per class. Hooking a method the class defines swaps its implementation;
// hooking one it only inherits adds an override on that class alone, so superclasses and
// sibling classes keep theirs. The slot receives the implementation that was in force. A nil
// class, a nil selector, or a selector the class does not answer installs nothing and leaves
// the slot untouched.
#include "Runtime.h"

void MSHookMessageEx(Class cls, SEL selector, IMP replacement, IMP* result);

namespace rt {

// Whether the last typed hook was refused because the replacement's C++ signature does not
// match the method's type encoding (the method is left as it was).
struct HookRefusal {
    const char* className;
    const char* selector;
    const char* methodTypes;
    const char* replacementTypes;
};
const std::vector<HookRefusal>& hookRefusals();
bool hookChecked(Class cls, SEL selector, const char* replacementTypes);

} // namespace rt

template <class R, class... A>
void MSHookMessageEx(Class cls, SEL selector, R (*replacement)(id, SEL, A...), R (**result)(id, SEL, A...))
{
    if (!rt::hookChecked(cls, selector, rt::typesOf<R, A...>()))
        return;
    MSHookMessageEx(cls, selector, reinterpret_cast<IMP>(replacement), reinterpret_cast<IMP*>(result));
}
