# One interface target carries the project's warning set; every target links it.
add_library(duskwell_warnings INTERFACE)
add_library(Duskwell::warnings ALIAS duskwell_warnings)
target_compile_options(duskwell_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough -Wno-unused-parameter
  $<$<CXX_COMPILER_ID:GNU>:-Wmisleading-indentation -Wduplicated-cond -Wlogical-op>)
if(DUSKWELL_WERROR)
  target_compile_options(duskwell_warnings INTERFACE -Werror)
endif()
