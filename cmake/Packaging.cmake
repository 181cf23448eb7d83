# SPDX-License-Identifier: GPL-3.0-or-later
# What an installation holds besides the programs (manual pages, completion, desktop entry,
# metadata, icons, licence) and the Debian package made from it: cpack -G DEB in a build tree.
include(GNUInstallDirs)

set(KESTOVA_RELEASE_DATE 2026-12-15)
set(KESTOVA_DATE ${KESTOVA_RELEASE_DATE})

# Manual pages: kept in the tree as roff, dated and versioned here, compressed as Debian wants.
foreach(page kestova kestova-levels)
  configure_file(share/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${page}.1 ${page}.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man
    VERBATIM)
  list(APPEND KESTOVA_MAN_PAGES ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory doc
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${PROJECT_SOURCE_DIR}/share/debian/changelog
          doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/share/debian/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
add_custom_target(kestova_docs ALL DEPENDS ${KESTOVA_MAN_PAGES} ${PROJECT_BINARY_DIR}/doc/changelog.gz)

install(TARGETS kestova-levels RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/man/kestova-levels.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/share/completions/kestova-levels
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# zsh reads the completions of Debian's packages from vendor-completions, and those installed
# under any other prefix from site-functions: the folder is chosen as the prefix is known.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(kestova_zsh_folder vendor-completions)
  else()
    set(kestova_zsh_folder site-functions)
  endif()
  file(INSTALL \"${PROJECT_BINARY_DIR}/share/completions/_kestova-levels\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${kestova_zsh_folder}\")")
install(FILES ${PROJECT_BINARY_DIR}/share/completions/kestova-levels.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES share/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(KESTOVA_STATIC_CLI)
  install(FILES share/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME kestova)
endif()
if(KESTOVA_BUILD_UI)
  install(TARGETS kestova RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/man/kestova.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES resources/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME kestova.png)
  install(FILES resources/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME kestova.svg)
  install(FILES resources/org.example.Kestova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The screenshots docs/ holds, where software centres find them: the address they are
  # published under is the distributor's to give; their sizes are read from the pictures.
  set(KESTOVA_SCREENSHOT_BASE "https://example.org/kestova/docs" CACHE STRING
      "Where the screenshots of docs/ are published, for the AppStream metadata")
  function(kestova_png_size png prefix)
    file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING ${header} 0 8 width)
    string(SUBSTRING ${header} 8 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    set(${prefix}_WIDTH ${width} PARENT_SCOPE)
    set(${prefix}_HEIGHT ${height} PARENT_SCOPE)
  endfunction()
  kestova_png_size(${PROJECT_SOURCE_DIR}/docs/screenshot.png KESTOVA_SCREENSHOT)
  kestova_png_size(${PROJECT_SOURCE_DIR}/docs/price_view.png KESTOVA_PRICE_VIEW)
  configure_file(resources/org.example.Kestova.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/org.example.Kestova.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/org.example.Kestova.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestova developers")
set(CPACK_PACKAGE_CONTACT "Kestova developers <kestova@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "golden-section price levels of a price move")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's captions are Chinese and its fonts are mapped onto these faces: any one of the
# CJK families the program knows. Qt's own dialogs speak Chinese with the translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-cjk | fonts-wqy-zenhei | fonts-wqy-microhei, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestova computes the golden-section price levels of a price move for share\ntraders: type the low and the high, pick rise from the low, fall from the\nhigh, rebound resistance or pullback support, and every level appears as a\nbar with its price printed at its end. The ratio list is editable. The\ninterface is in Simplified Chinese.\n.\nThe command-line companion kestova-levels prints the same levels for\nscripts and spreadsheets, for one move or a whole market.")
set(CPACK_STRIP_FILES ON)
# The files' dates: the last commit's, so that the same commit builds the same package.
execute_process(COMMAND date -u -d "${KESTOVA_RELEASE_DATE}" +%s
                OUTPUT_VARIABLE KESTOVA_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(cmake/PackageTime.cmake.in ${PROJECT_BINARY_DIR}/PackageTime.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/PackageTime.cmake)
include(CPack)
