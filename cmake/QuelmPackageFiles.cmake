# What the Debian package holds beside the programs: a manual page per program, made from its own
# --help at build time (quelm-payroll's: the hand-written packaging/quelm-payroll.1.in, its
# commands and options taken from the program; the window programs': by help2man), and the
# copyright file and changelog (packaging/).

find_program(QUELM_HELP2MAN help2man)
if(NOT QUELM_HELP2MAN)
    message(FATAL_ERROR "help2man is missing (scripts/setup installs it)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(quelm_manual_pages)
set(quelm_manual_names
    Ferrobin "pass a payroll export file carried over from the Quelm PC to the payroll link"
    Trimbo "the payroll link's test console"
    Pellory "try a build of the payroll link library with a payroll export file"
    Cadwick "upgrade a Quelm installation or install the payroll link files")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
while(quelm_manual_names)
    list(POP_FRONT quelm_manual_names program name)
    if(TARGET ${program})
        set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
        add_custom_command(OUTPUT ${page}.gz
            COMMAND ${QUELM_HELP2MAN} --no-info --section=1 --name=${name} --output=${page}
                    $<TARGET_FILE:${program}>
            COMMAND gzip -9nf ${page}
            DEPENDS ${program}
            COMMENT "Making the manual page of ${program}"
            VERBATIM)
        list(APPEND quelm_manual_pages ${page}.gz)
    endif()
endwhile()
if(TARGET quelm-payroll)
    set(page ${CMAKE_BINARY_DIR}/man/quelm-payroll.1)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/make_manual_page.py
                $<TARGET_FILE:quelm-payroll> ${PROJECT_SOURCE_DIR}/packaging/quelm-payroll.1.in
                ${PROJECT_VERSION} ${page}
        COMMAND gzip -9nf ${page}
        DEPENDS quelm-payroll cmake/make_manual_page.py packaging/quelm-payroll.1.in
        COMMENT "Making the manual page of quelm-payroll"
        VERBATIM)
    list(APPEND quelm_manual_pages ${page}.gz)
endif()
add_custom_target(quelm_manual_pages ALL DEPENDS ${quelm_manual_pages})
install(FILES ${quelm_manual_pages} DESTINATION share/man/man1)

# The package's version is the changelog's newest.
file(STRINGS packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^quelm-payroll \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not start with version ${PROJECT_VERSION}")
endif()
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog}
    COMMAND gzip -9nf ${changelog}
    DEPENDS packaging/changelog
    VERBATIM)
add_custom_target(quelm_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz packaging/copyright DESTINATION share/doc/quelm-payroll)
