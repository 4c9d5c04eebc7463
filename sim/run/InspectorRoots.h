#pragma once
// The roots a scenario's paths start from: host (what the SpringBoard stand-in did and
// shows), device, clock, hooks (each replacement row and whether it is installed), captures,
// settings (the extension's snapshot), controller (the nightstand controller's shared
// instance, nil before it exists), windows, and the host's live objects (statusBar,
// lockScreen, listController, priorityList, gestureView).
#include <inspect/Inspector.h>

namespace sim {

void addInspectorRoots(Inspector& inspector);

// What is wrong with a path before any phone exists (Inspector::check against these roots),
// or nothing.
std::string checkInspectorPath(std::string_view path);

} // namespace sim
