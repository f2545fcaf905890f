# The menu entries of an installation under ROOT (included by check_install.cmake, after the
# demonstration has made settings, a company and a Quelm data folder): each entry is valid, its
# icon is installed in every size, and its Exec line, started offscreen from the installed bin/,
# opens a window that waits for a person, with no message box on the way.

set(menu_entries quelm-payroll-export quelm-payroll-link-setup quelm-payroll-remote-link
                 quelm-payroll-test-console quelm-payroll-pass-tester)
# Those that no clerk's menu shows.
set(hidden_entries quelm-payroll-test-console quelm-payroll-pass-tester)

foreach(tool desktop-file-validate appstreamcli)
    find_program(${tool}_program ${tool})
    if(NOT ${tool}_program)
        fail("${tool} is missing (scripts/setup installs it)")
    endif()
endforeach()

# The PNG's width and height, from its header, must be its folder's size.
set(icons ${ROOT}/share/icons/hicolor)
if(NOT EXISTS ${icons}/scalable/apps/quelm-payroll.svg)
    fail("the scalable icon is missing")
endif()
foreach(size 16 24 32 48 64 128 256)
    set(png ${icons}/${size}x${size}/apps/quelm-payroll.png)
    if(NOT EXISTS ${png})
        fail("the ${size}x${size} icon is missing")
    endif()
    file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
    math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" expected "${expected}")
    string(LENGTH "${expected}" digits)
    math(EXPR padding "8 - ${digits}")
    string(REPEAT "0" ${padding} zeros)
    if(NOT header STREQUAL "${zeros}${expected}${zeros}${expected}")
        fail("${png} is not ${size}x${size} (header ${header})")
    endif()
endforeach()

execute_process(COMMAND ${appstreamcli_program} validate --no-net
                        ${ROOT}/share/metainfo/invalid.veltran.QuelmPayroll.metainfo.xml
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    fail("the AppStream file is not valid:\n${output}")
endif()

# The export dialog's entry names no folder: it opens the one quelm.ini names.
file(WRITE $ENV{QUELM_WINDIR}/quelm.ini "[DatabaseEngine]\r\nDBPath=${ROOT}/demo/quelm\r\n")
set(ENV{PATH} "${ROOT}/bin:$ENV{PATH}")
set(ENV{QUELM_MESSAGES} console)
foreach(entry IN LISTS menu_entries)
    set(file ${ROOT}/share/applications/${entry}.desktop)
    if(NOT EXISTS ${file})
        fail("the menu entry ${entry} is missing")
    endif()
    execute_process(COMMAND ${desktop-file-validate_program} ${file}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0 OR output)
        fail("${entry} is not a valid desktop entry:\n${output}")
    endif()
    file(STRINGS ${file} hidden REGEX "^NoDisplay=true$")
    if(entry IN_LIST hidden_entries AND NOT hidden)
        fail("${entry} shows in the clerks' menu")
    elseif(NOT entry IN_LIST hidden_entries AND hidden)
        fail("${entry} is hidden from the menu")
    endif()
    file(STRINGS ${file} icon REGEX "^Icon=")
    if(NOT icon STREQUAL "Icon=quelm-payroll")
        fail("${entry} has another icon: ${icon}")
    endif()

    file(STRINGS ${file} exec REGEX "^Exec=")
    string(REGEX REPLACE "^Exec=" "" exec_${entry} "${exec}")
endforeach()

# Every entry's Exec line started at once, each under `timeout`: one that is still running when the
# time is up (timeout's status 124) shows a window that waits for a person. Started together, the
# entries wait out the time once instead of once each.
set(started ${ROOT}/menu-entries)
file(REMOVE_RECURSE ${started})
file(MAKE_DIRECTORY ${started})
set(commands "")
foreach(entry IN LISTS menu_entries)
    separate_arguments(command UNIX_COMMAND "${exec_${entry}}")
    list(APPEND commands COMMAND sh -c
         "timeout -k 5 10 \"$@\" >'${started}/${entry}.out' 2>'${started}/${entry}.err'\necho $? >'${started}/${entry}.status'"
         sh ${command})
endforeach()
execute_process(${commands} TIMEOUT 60 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    fail("the menu entries' programs were not all started and stopped: ${status}")
endif()
foreach(entry IN LISTS menu_entries)
    file(STRINGS ${started}/${entry}.status status)
    file(READ ${started}/${entry}.out output)
    file(READ ${started}/${entry}.err errors)
    if(NOT status STREQUAL "124")
        fail("${entry}: '${exec_${entry}}' ended with ${status} instead of showing its window:\n"
             "${output}${errors}")
    endif()
    if(errors MATCHES "(^|\n)(error|warning|information|question|message): ")
        fail("${entry}: '${exec_${entry}}' showed a message:\n${errors}")
    endif()
endforeach()
