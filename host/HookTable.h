#pragma once
// The replacement table: one row per replaced host method, each with its saved-implementation
// slot, installed in row order by start-up. Gated rows are installed only in a process that
// passes the gate with "enable" on; ungated rows in every process. A row whose class is absent
// from the process installs nothing and its slot stays empty, so its original is never called.
#include <span>

#include <contract/DuskwellContract.h>
#include <runtime/Hooking.h>

namespace duskwell {

struct HookRow {
    const char* row;       // "G1" ... "U6"
    const char* className; // looked up by name
    const char* selector;
    bool gated;
    void (*install)(Class cls, SEL sel); // one MSHookMessageEx with the row's body and slot
    bool (*installed)();                 // whether the saved implementation is filled
};

std::span<const HookRow> hookRows();

// Installs the gated rows (with the added methods at their places) or the ungated rows.
void installGatedRows();
void installUngatedRows();

} // namespace duskwell
