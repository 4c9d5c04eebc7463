#pragma once
// The run-time classes a host process defines before it loads any extension, so that an
// extension's initialisers find every class it looks up by name: the toolkit's classes in
// every process, SpringBoard's only in SpringBoard.
#include <span>
#include <string_view>

namespace springboard {

void defineToolkitClasses();
void defineSpringBoardClasses();

// The names of SpringBoard's own classes, none of which an application process has.
std::span<const std::string_view> springBoardClassNames();

} // namespace springboard
