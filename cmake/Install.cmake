# `cmake --install` and `cpack -G DEB`: the command and what it lays into a device, under a
# prefix in the shape of the build tree, so the installed command finds its files beside
# itself just as the built one does (sim/layout/ProjectFiles.h):
#   bin/duskwell
#   lib/duskwell/             the platform's libraries, libDuskwell.so, DuskwellPrefs.bundle/
#                             and its Settings entry DuskwellPrefs.plist
#   share/duskwell/Duskwell/  the extension's images
# Nothing refers to the prefix itself, so an installed tree can be moved as a whole.
set(_lib lib/duskwell)
set(_platform dw_runtime dw_foundation dw_uikit dw_colorpicker dw_progress dw_render dw_prefixui dw_springboard)

# Each finds the platform's libraries from where it lies.
set_target_properties(duskwell PROPERTIES INSTALL_RPATH "$ORIGIN/../${_lib}")
set_target_properties(${_platform} Duskwell PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(DuskwellPrefs PROPERTIES INSTALL_RPATH "$ORIGIN/..")

install(TARGETS duskwell RUNTIME DESTINATION bin)
install(TARGETS ${_platform} Duskwell LIBRARY DESTINATION ${_lib})
install(TARGETS DuskwellPrefs LIBRARY DESTINATION ${_lib}/DuskwellPrefs.bundle)
install(FILES prefs/Resources/Info.plist prefs/Resources/Root.plist DESTINATION ${_lib}/DuskwellPrefs.bundle)
install(FILES prefs/Entry/DuskwellPrefs.plist DESTINATION ${_lib})
install(DIRECTORY assets/Duskwell DESTINATION share/duskwell)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME duskwell)
set(CPACK_PACKAGE_VENDOR Duskwell)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "a simulated phone with the Duskwell nightstand extension")
set(CPACK_PACKAGE_DESCRIPTION "The duskwell command plays scenarios, runs the settings pane and serves a live phone in a browser, on a substitute platform with the Duskwell extension loaded.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Duskwell developers <duskwell@invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's dependencies are the Debian libraries the binaries use, found by dpkg-shlibdeps;
# the platform's own libraries come with the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
