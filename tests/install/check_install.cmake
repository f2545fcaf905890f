# Installs the build BUILD_DIR under ROOT as a user's `cmake --install --prefix` does, checks
# where the files went, and runs the installed command line from there: its usage, a
# demonstration company passed, the legacy class's library loaded from its installed place, and
# with windows the menu entries (check_menu_entries.cmake); then the manual pages and the
# package lintian makes of the build (check_package_files.cmake).
#   cmake -DBUILD_DIR=<build> -DROOT=<empty folder to use> -DGUI=ON|OFF -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

function(fail what)
    message(FATAL_ERROR "install: ${what}")
endfunction()

# Runs an installed program; `expected` is the exit status it must end with. Its output goes into
# the variable named by `out`.
function(run_installed expected out)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT status STREQUAL expected)
        fail("${ARGN} ended with ${status}, not ${expected}:\n${output}${errors}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${ROOT}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    fail("cmake --install failed: ${errors}")
endif()

# The programs are links in bin/ to lib/quelm/, where the libraries they load by name are.
set(programs quelm-payroll)
if(GUI)
    list(APPEND programs Ferrobin Trimbo Pellory)
endif()
foreach(program IN LISTS programs)
    if(NOT IS_SYMLINK ${ROOT}/bin/${program})
        fail("bin/${program} is not a link")
    endif()
    file(REAL_PATH ${ROOT}/bin/${program} target)
    if(NOT target STREQUAL "${ROOT}/lib/quelm/${program}")
        fail("bin/${program} leads to ${target}")
    endif()
endforeach()
foreach(file lib/quelm/Vantrel.so lib/quelm/Plimsey.so share/doc/quelm-payroll/README.md
             share/doc/quelm-payroll/docs/install.md share/doc/quelm-payroll/docs/settings.md)
    if(NOT EXISTS ${ROOT}/${file})
        fail("${file} is missing")
    endif()
endforeach()
file(GLOB_RECURSE unwanted RELATIVE ${ROOT} ${ROOT}/*.a ${ROOT}/*_tests ${ROOT}/*_bench
     ${ROOT}/include/*)
if(unwanted)
    fail("installed what only the build needs: ${unwanted}")
endif()

# Nothing of the user running the test is read or written.
set(ENV{QUELM_REGISTRY} ${ROOT}/registry)
set(ENV{QUELM_WINDIR} ${ROOT}/windir)
set(ENV{HOME} ${ROOT}/home)
set(program ${ROOT}/bin/quelm-payroll)

run_installed(0 usage ${program} --help)
if(NOT usage MATCHES "pass FILE")
    fail("the usage names no pass:\n${usage}")
endif()

run_installed(0 made ${program} demo ${ROOT}/demo)
run_installed(0 settings ${program} settings show)
if(NOT settings MATCHES "${ROOT}/demo/payroll.mdb")
    fail("the settings name another company:\n${settings}")
endif()
# The demonstration file has one line the payroll refuses: exit 1, the refused line on stdout,
# and the other lines posted.
run_installed(0 before ${program} company show ${ROOT}/demo/payroll.mdb --json)
run_installed(1 refused ${program} pass ${ROOT}/demo/APAY.TXT)
if(NOT refused MATCHES "^Unable to Find Employee ")
    fail("the pass refused something else:\n${refused}")
endif()
run_installed(0 after ${program} company show ${ROOT}/demo/payroll.mdb --json)
if(after STREQUAL before)
    fail("the pass posted nothing")
endif()

run_installed(0 registered ${program} register ${ROOT}/lib/quelm/Plimsey.so)

if(GUI)
    include(${CMAKE_CURRENT_LIST_DIR}/check_menu_entries.cmake)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/check_package_files.cmake)
