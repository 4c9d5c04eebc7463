#pragma once
// The process gate: whether the nightstand's replacements belong in this process. A process
// qualifies when its executable path contains "/Application" anywhere (case-sensitive), or
// when the path's last component is exactly "SpringBoard".
#include <string_view>

namespace duskwell {

bool processQualifies(std::string_view executablePath);

} // namespace duskwell
