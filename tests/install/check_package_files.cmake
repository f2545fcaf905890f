# The manual pages, copyright file and changelog of an installation under ROOT (included by
# check_install.cmake), and the lintian verdict on the Debian package CPack makes of the build
# BUILD_DIR: no error, no warning.

file(GLOB programs RELATIVE ${ROOT}/bin ${ROOT}/bin/*)
foreach(program IN LISTS programs)
    set(page ${ROOT}/share/man/man1/${program}.1.gz)
    if(NOT EXISTS ${page})
        fail("${program} has no manual page")
    endif()
    # man reads the page as a user would, and says what it could not format.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C man --warnings -l ${page}
                    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR warnings)
        fail("man -l ${page} ended with ${status}:\n${warnings}")
    endif()
    if(NOT text MATCHES "${program} [^\n]*\n" OR NOT text MATCHES "--help")
        fail("the manual page of ${program} is not made from its help:\n${text}")
    endif()
endforeach()
# quelm-payroll's page has the sections a reader looks for, and a part for each command it lists.
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=200 LC_ALL=C man -l
                        ${ROOT}/share/man/man1/quelm-payroll.1.gz OUTPUT_VARIABLE text)
foreach(section NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS ENVIRONMENT "EXIT STATUS" FILES)
    if(NOT text MATCHES "\n${section}\n")
        fail("the manual page of quelm-payroll has no ${section} section:\n${text}")
    endif()
endforeach()
execute_process(COMMAND ${ROOT}/bin/quelm-payroll --help OUTPUT_VARIABLE usage)
string(REGEX MATCHALL "\n  [a-z]+" commands "${usage}")
list(LENGTH commands count)
if(count LESS 10)
    fail("quelm-payroll --help lists only ${count} commands:\n${usage}")
endif()
foreach(command IN LISTS commands)
    string(STRIP "${command}" command)
    if(NOT text MATCHES "\n   ${command}[ \n]")
        fail("the manual page of quelm-payroll does not describe ${command}")
    endif()
endforeach()

foreach(file copyright changelog.gz)
    if(NOT EXISTS ${ROOT}/share/doc/quelm-payroll/${file})
        fail("share/doc/quelm-payroll/${file} is missing")
    endif()
endforeach()

find_program(lintian_program lintian)
if(NOT lintian_program)
    fail("lintian is missing (scripts/setup installs it)")
endif()
set(packages ${ROOT}-package)
file(REMOVE_RECURSE ${packages})
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${packages}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB package ${packages}/quelm-payroll_*.deb)
if(NOT status EQUAL 0 OR NOT package)
    fail("cpack made no package (${status}):\n${output}")
endif()
# The one Qt SQL driver the programs load (by name, at run time) is what the package depends on.
execute_process(COMMAND dpkg-deb --field ${package} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libqt6sql6-mysql" OR depends MATCHES "libqt6sql6-sqlite")
    fail("the package should depend on libqt6sql6-mysql, not on the SQLite driver: ${depends}")
endif()
execute_process(COMMAND ${lintian_program} --fail-on error,warning --tag-display-limit 0
                        ${package}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR output MATCHES "(^|\n)[EW]: ")
    fail("lintian finds fault with the package:\n${output}")
endif()
