#pragma once
// The library's two load-time initialisers, run in this order while the library loads and
// before the host calls any replaced method:
//   1. start-up: the restart observer (every process), the process gate, the gated
//      replacements with their added methods, then the ungated replacements;
//   2. the preference loader: the reload observer, then one loadPreferences (every process).
#include <string_view>

#include <contract/DuskwellContract.h>

namespace duskwell {

void startUp();
void startPreferenceLoader();

} // namespace duskwell
