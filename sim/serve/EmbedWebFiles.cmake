# Writes OUTPUT, a C++ source holding every file of ROOT (the page: .html, .js, .css) as a byte
# array with its content type, for WebAssets. Run as a script: cmake -DROOT=… -DOUTPUT=… -P.
file(GLOB _files RELATIVE ${ROOT} ${ROOT}/*.html ${ROOT}/*.js ${ROOT}/*.css)
list(SORT _files)
set(_arrays "")
set(_table "")
set(_n 0)
foreach(_f IN LISTS _files)
  file(READ ${ROOT}/${_f} _hex HEX)
  string(LENGTH "${_hex}" _len)
  math(EXPR _size "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  # Lines of 32 bytes keep the generated file readable in a diff or an editor.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n    " _bytes "${_bytes}")
  if(_f MATCHES "\\.html$")
    set(_type "text/html; charset=utf-8")
  elseif(_f MATCHES "\\.js$")
    set(_type "text/javascript; charset=utf-8")
  else()
    set(_type "text/css; charset=utf-8")
  endif()
  string(APPEND _arrays "const unsigned char k${_n}[] = {\n    ${_bytes}0x00};\n")
  string(APPEND _table "    {\"/${_f}\", std::string_view(reinterpret_cast<const char*>(k${_n}), ${_size}), \"${_type}\"},\n")
  math(EXPR _n "${_n} + 1")
endforeach()
set(_source "// Generated from sim/serve/web by EmbedWebFiles.cmake; edit the files there.
#include \"WebAssets.h\"

namespace sim::serve {

namespace {
${_arrays}
const WebAsset kAssets[] = {
${_table}};
} // namespace

std::span<const WebAsset> WebAssets::all() { return kAssets; }

} // namespace sim::serve
")
# Rewritten only when different, so an unchanged page rebuilds nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} _old)
  if(_old STREQUAL _source)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${_source}")
