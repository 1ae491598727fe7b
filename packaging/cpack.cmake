# Install rules of what the programs need besides themselves, and the .deb
# that `cpack` builds from the install tree: Tavimo, tavimo-cli, tavimo-sim,
# the desktop entry and its icon, the user manual (share/tavimo/manual),
# the man pages, the bash completion, the command-line reference, the
# systemd unit that runs a line unattended with its system user and example
# configuration, and the Debian changelog and copyright.
install(TARGETS tavimo-sim RUNTIME DESTINATION bin)
if(TAVIMO_GUI)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavimo.desktop DESTINATION share/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavimo.svg DESTINATION share/icons/hicolor/scalable/apps)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/docs/cli.md DESTINATION share/doc/tavimo)

# A line run unattended: the unit (instance = the configuration's name), the
# user it runs as, created by the package's postinst, the USB serial drivers
# loaded at boot, and an example of the configuration, every key explained.
# The paths are the package's: /usr/bin in the unit, /etc/tavimo for the
# configurations.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavimo-line@.service DESTINATION lib/systemd/system)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/sysusers.d/tavimo.conf DESTINATION lib/sysusers.d)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/modules-load.d/tavimo.conf DESTINATION lib/modules-load.d)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/line1.conf.example DESTINATION /etc/tavimo)

# Prometheus material (scrape and alerting rules for the web server's
# /metrics), where packaging/prometheus holds some.
file(GLOB prometheus_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/prometheus/*.yml)
if(prometheus_files)
  install(FILES ${prometheus_files} DESTINATION share/tavimo/prometheus)
endif()

# The man pages and the Debian changelog (a native package's, so
# changelog.gz), gzipped with -9 and without a name or time stamp as Debian
# wants them, and the bash completion of tavimo-cli.
set(man_pages tavimo-cli.1 tavimo-sim.1)
if(TAVIMO_GUI)
  list(APPEND man_pages Tavimo.1)
endif()
set(gzipped)
function(tavimo_gzip source name)
  set(gz ${PROJECT_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PROJECT_BINARY_DIR}/gzipped/${name}
    COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/gzipped/${name}
    DEPENDS ${source}
    VERBATIM)
  set(gzipped ${gzipped} ${gz} PARENT_SCOPE)
endfunction()
foreach(page ${man_pages})
  tavimo_gzip(${PROJECT_SOURCE_DIR}/docs/man/${page} ${page})
  install(FILES ${PROJECT_BINARY_DIR}/gzipped/${page}.gz DESTINATION share/man/man1)
endforeach()
tavimo_gzip(${CMAKE_CURRENT_LIST_DIR}/debian/changelog changelog)
install(FILES ${PROJECT_BINARY_DIR}/gzipped/changelog.gz DESTINATION share/doc/tavimo)
add_custom_target(man-pages ALL DEPENDS ${gzipped})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/bash-completion/tavimo-cli DESTINATION share/bash-completion/completions)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tavimo")
set(CPACK_PACKAGE_VENDOR "Orvik")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration and monitoring of eddy-current displacement-sensor controllers")
# The extended description, in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Tavimo edits, receives and sends the settings of up to eight controllers
on one RS-232C line, keeps them in files, shows live values and waveforms,
runs the controllers' data buffering, and records, publishes (MQTT) and
serves (Modbus TCP, HTTP) the live values.
With Tavimo (window), tavimo-cli (command line), tavimo-sim (controller
simulator on a pseudo-terminal) and the systemd unit tavimo-line@, which
runs a line unattended.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavimo maintainers <maintainers@users.noreply.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
# systemd-sysusers creates the user tavimo (postinst).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd | systemd-standalone-sysusers | systemd-sysusers")
# Qt's own buttons and dialogs in Japanese (loaded when the interface is Japanese).
if(TAVIMO_GUI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-translations-l10n")
endif()
# The maintainer scripts (user, unit reload, line instances stopped and
# restarted) and the example configuration kept as a configuration file.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm ${CMAKE_CURRENT_LIST_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
