# Install rules of what the programs need besides themselves, and the .deb
# that `cpack` builds from the install tree: Tavimo, tavimo-cli, tavimo-sim,
# the desktop entry and its icon, the user manual (share/tavimo/manual),
# the man pages, the bash completion and the command-line reference.
install(TARGETS tavimo-sim RUNTIME DESTINATION bin)
if(TAVIMO_GUI)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavimo.desktop DESTINATION share/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavimo.svg DESTINATION share/icons/hicolor/scalable/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/tavimo RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/docs/cli.md DESTINATION share/doc/tavimo)

# The man pages, gzipped with -9 and without a name or time stamp as Debian
# wants them, and the bash completion of tavimo-cli.
set(man_pages tavimo-cli.1)
if(TAVIMO_GUI)
  list(APPEND man_pages Tavimo.1)
endif()
set(man_gz)
foreach(page ${man_pages})
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/man/${page} ${PROJECT_BINARY_DIR}/man/${page}
    COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/man/${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
    VERBATIM)
  list(APPEND man_gz ${gz})
endforeach()
add_custom_target(man-pages ALL DEPENDS ${man_gz})
install(FILES ${man_gz} DESTINATION share/man/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/bash-completion/tavimo-cli DESTINATION share/bash-completion/completions)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tavimo")
set(CPACK_PACKAGE_VENDOR "Orvik")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration and monitoring of eddy-current displacement-sensor controllers")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavimo edits, receives and sends the settings of up to eight controllers on one RS-232C line, keeps them in files, shows live values and waveforms and runs the controllers' data buffering. With Tavimo (window), tavimo-cli (command line) and tavimo-sim (controller simulator on a pseudo-terminal).")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavimo maintainers <maintainers@users.noreply.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
# Qt's own buttons and dialogs in Japanese (loaded when the interface is Japanese).
if(TAVIMO_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
