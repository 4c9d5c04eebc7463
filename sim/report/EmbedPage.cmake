# Writes OUTPUT, a C++ source holding the report page's template (INPUT) as a byte array for
# ReportPage. Run as a script: cmake -DINPUT=… -DOUTPUT=… -P EmbedPage.cmake.
file(READ ${INPUT} _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _size "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n    " _bytes "${_bytes}")
set(_source "// Generated from sim/report/page/report.html by EmbedPage.cmake; edit the page there.
#include \"ReportPage.h\"

namespace sim::report {

namespace {
const unsigned char kPage[] = {
    ${_bytes}0x00};
} // namespace

std::string_view ReportPage::pageTemplate() { return std::string_view(reinterpret_cast<const char*>(kPage), ${_size}); }

} // namespace sim::report
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} _old)
  if(_old STREQUAL _source)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${_source}")
