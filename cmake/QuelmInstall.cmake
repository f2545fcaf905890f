# Where `cmake --install` puts the system, and the Debian package CPack makes of it
# (docs/install.md):
#   lib/quelm/                 the programs and the deliverable libraries, side by side
#   bin/                       a link to each program in lib/quelm/
#   share/doc/quelm-payroll/   README.md and docs/
#   share/applications/, share/icons/hicolor/, share/metainfo/   menu entries, icon, AppStream
#   share/man/man1/            a manual page per program (cmake/QuelmPackageFiles.cmake)
#   share/doc/quelm-payroll/   also the copyright file and the changelog
# A library loaded by its bare name ("Vantrel") is looked for in the running program's own folder
# first (platform/library). That folder is where the program file really is, links followed, so
# the programs live in lib/quelm/ beside the libraries and bin/ only points at them.
set(QUELM_INSTALL_DIR lib/quelm)

# Every deliverable that this build makes; those not yet built are skipped.
set(quelm_installed_programs quelm-payroll Ferrobin Trimbo Pellory Cadwick)
set(quelm_installed_libraries Vantrel Ostrum Plimsey)

foreach(program IN LISTS quelm_installed_programs)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${QUELM_INSTALL_DIR})
        set(link ${CMAKE_BINARY_DIR}/install-links/${program})
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
        file(CREATE_LINK ../${QUELM_INSTALL_DIR}/${program} ${link} SYMBOLIC)
        install(FILES ${link} DESTINATION bin)
    endif()
endforeach()
foreach(library IN LISTS quelm_installed_libraries)
    if(TARGET ${library})
        install(TARGETS ${library} LIBRARY DESTINATION ${QUELM_INSTALL_DIR})
    endif()
endforeach()

# A menu entry for each window a person starts by hand, with the program it needs; the
# developer tools' entries are NoDisplay, so that no clerk's menu shows them. The icon's PNG sizes
# are rendered from its SVG by scripts/render-icons.
if(QUELM_GUI)
    set(quelm_menu_entries
        Ostrum quelm-payroll-export
        Vantrel quelm-payroll-link-setup
        Ferrobin quelm-payroll-remote-link
        Trimbo quelm-payroll-test-console
        Pellory quelm-payroll-pass-tester)
    while(quelm_menu_entries)
        list(POP_FRONT quelm_menu_entries target entry)
        if(TARGET ${target})
            install(FILES share/applications/${entry}.desktop DESTINATION share/applications)
        endif()
    endwhile()
    install(DIRECTORY share/icons/hicolor DESTINATION share/icons)
    install(FILES share/icons/quelm-payroll.svg DESTINATION share/icons/hicolor/scalable/apps)
    install(FILES share/metainfo/invalid.veltran.QuelmPayroll.metainfo.xml
            DESTINATION share/metainfo)
endif()

include(cmake/QuelmPackageFiles.cmake)

install(FILES README.md DESTINATION share/doc/quelm-payroll)
install(DIRECTORY docs/ DESTINATION share/doc/quelm-payroll/docs FILES_MATCHING PATTERN "*.md")

# The Debian package: its dependencies are the runtime packages that hold the shared libraries
# the files use (found by dpkg-shlibdeps), plus what is loaded without being linked: Qt's SQLite
# driver, and Qt's platform plugins for the windows.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelm-payroll)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Veltran support <support@veltran.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quelm payroll link: carries worked hours into the payroll")
# The extended description: lines of at most 80 columns, and no apostrophe, which CPack would
# write into the control file as "&apos;".
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
# Installed programs and libraries carry no symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/drop_maintainer_scripts.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's MySQL driver is loaded at run time (a database alias), so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-mysql")
if(QUELM_GUI)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
include(CPack)
