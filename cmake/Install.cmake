# Installing like a Linux desktop program (GNUInstallDirs): the executables in
# bin/, their data in share/zyntraquarrex/ (found by the editor and quarrex as
# ../share/zyntraquarrex/ from their own folder when no teratextures folder is
# beside them), the desktop entry, the MIME types of track and terrain files,
# the AppStream metainfo and the icon under their standard names; and a .deb
# built by `cpack -G DEB`.
include(GNUInstallDirs)

set(ZQ_APP_ID org.zyntraquarrex.ZyntraQuarrex)
set(ZQ_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/zyntraquarrex)
set(ZQ_SCREENSHOT_URL "https://zyntraquarrex.example/screenshots" CACHE STRING
    "Where docs/*.png are published, for the AppStream metainfo's screenshots")

# The programs look for their data by this one relative path.
file(RELATIVE_PATH zq_data_from_bin /${CMAKE_INSTALL_BINDIR} /${ZQ_DATA_DESTINATION})
if(NOT zq_data_from_bin STREQUAL "../share/zyntraquarrex")
  message(WARNING "An installed copy finds its data only at ../share/zyntraquarrex from its bin folder; "
                  "${CMAKE_INSTALL_BINDIR} and ${ZQ_DATA_DESTINATION} do not fit that")
endif()

# The window's icon when the icon theme has none (a build or an unpacked copy).
target_sources(ZyntraQuarrex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icon.qrc)
set_target_properties(ZyntraQuarrex PROPERTIES AUTORCC ON)

install(TARGETS ZyntraQuarrex quarrex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${ZQ_DATA_DESTINATION} OPTIONAL)
# The manual page of quarrex.
install(FILES docs/quarrex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/${ZQ_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/zyntraquarrex-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME zyntraquarrex.xml)
configure_file(packaging/${ZQ_APP_ID}.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/${ZQ_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${ZQ_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The entry names the editor by the prefix given at install time, so a copy
# installed outside PATH starts from the menu as well.
install(CODE "
  set(ZQ_EXEC_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/packaging/${ZQ_APP_ID}.desktop.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${ZQ_APP_ID}.desktop\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${ZQ_APP_ID}.desktop\")")

# cpack -G DEB: a package for Debian 12 and its relatives. Library
# dependencies come from dpkg-shlibdeps; the rest are what the programs load
# at run time without linking it: Qt's SVG plugins (the icons), Mesa's
# drivers (the editor's window and quarrex render's surfaceless EGL context).
set(CPACK_PACKAGE_NAME zyntraquarrex)
set(CPACK_PACKAGE_VENDOR "ZyntraQuarrex developers")
set(CPACK_PACKAGE_CONTACT "ZyntraQuarrex developers <maintainers@zyntraquarrex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terrain editor for Zyntra Simulator roller-coaster tracks")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ZyntraQuarrex opens a roller-coaster track of the Zyntra Simulator, shows the coaster as\n"
    "wireframes over a textured landscape and lets you sculpt the ground around it, generate\n"
    "terrain, scatter trees, paint textures, import and export terrain, and save the track\n"
    "with its terrain. The command-line tool quarrex runs the same operations in batch.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GDAL's library is loaded when first used, so the shared-library scan does
# not see it: its package (Debian names it after the soname) is named here.
string(REGEX REPLACE "^lib([^.]+)\\.so\\.([0-9]+)$" "lib\\1\\2" zq_gdal_package "${ZQ_GDAL_SONAME}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libgl1-mesa-dri, libegl-mesa0, ${zq_gdal_package}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zyntraquarrex.example/")
include(CPack)

if(ZQ_BUILD_TESTS)
  # The layout, the validators and the installed programs on the demo track
  # (the editor part runs when a display is there, as under the test command).
  add_test(NAME install_layout COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/install_layout.sh ${CMAKE_BINARY_DIR})
  # In the sanitizer build the editor leaves through File > Exit with what Qt
  # and Mesa keep to the end, as the window tests do: no leak report there.
  set_tests_properties(install_layout PROPERTIES LABELS install TIMEOUT 180 ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
