#pragma once
// Selectors are interned: one name, one pointer, for the life of the process and across every
// respring, so a SEL can be cached anywhere and compared by address.
#include <string_view>

struct objc_selector {
    const char* name;
};
using SEL = const objc_selector*;

SEL sel_registerName(std::string_view name);
SEL sel_getUid(std::string_view name);
const char* sel_getName(SEL sel);

// A selector looked up once per call site.
#define DW_SEL(literal) ([]() -> SEL { static const SEL s_sel = sel_registerName(literal); return s_sel; }())
