# The project's compile flags, carried by INTERFACE targets: every library and program links
# quelm_compile_flags; test code links quelm_warnings alone, without the QT_NO_CAST_* definitions,
# so that tests may compare texts written as plain literals.
add_library(quelm_warnings INTERFACE)
target_compile_options(quelm_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor
    -Wpedantic $<$<BOOL:${QUELM_WERROR}>:-Werror>)
add_library(quelm_compile_flags INTERFACE)
target_link_libraries(quelm_compile_flags INTERFACE quelm_warnings)
target_compile_definitions(quelm_compile_flags INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)

# The whole source tree as an include path, for the programs and tests at the top of the layers.
add_library(quelm_source_tree INTERFACE)
target_include_directories(quelm_source_tree INTERFACE ${PROJECT_SOURCE_DIR})

# One static library per source folder:
# quelm_library(<target> SOURCES ... [LINKS ...] [PRIVATE_LINKS ...]).
# LINKS are part of the library's interface (its headers include theirs); PRIVATE_LINKS only of
# its implementation. Its headers are included by their path from the source root
# ("platform/db/table.h"), and only by what links it: the build tree gives each library an include
# folder of its own that holds nothing but a link to its source folder.
function(quelm_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(includes ${CMAKE_BINARY_DIR}/include/${target})
    get_filename_component(parent ${includes}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${includes}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${includes})
    target_link_libraries(${target}
        PUBLIC ${ARG_LINKS}
        PRIVATE ${ARG_PRIVATE_LINKS} quelm_compile_flags)
endfunction()

# The flags of a target that is not a static library: the project's flags, or the warnings alone
# for code that belongs to the tests (the helper programs and stand-in libraries they start).
function(quelm_target_flags target test_code)
    if(test_code)
        target_link_libraries(${target} PRIVATE quelm_warnings)
    else()
        target_link_libraries(${target} PRIVATE quelm_compile_flags)
    endif()
    target_link_libraries(${target} PRIVATE quelm_source_tree)
endfunction()

# A program: quelm_program(<target> SOURCES ... [LINKS ...] [TEST_CODE]).
function(quelm_program target)
    cmake_parse_arguments(ARG "TEST_CODE" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
    quelm_target_flags(${target} "${ARG_TEST_CODE}")
endfunction()

# A library loaded by its bare name, "Vantrel" plus the platform suffix without a "lib" prefix:
# quelm_shared_library(<target> SOURCES ... [LINKS ...] [EXPORTS <version script>] [TEST_CODE]).
# With EXPORTS, only the symbols that the version script beside the CMakeLists.txt names leave
# the library.
function(quelm_shared_library target)
    cmake_parse_arguments(ARG "TEST_CODE" "EXPORTS" "SOURCES;LINKS" ${ARGN})
    add_library(${target} SHARED ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
    quelm_target_flags(${target} "${ARG_TEST_CODE}")
    if(ARG_EXPORTS)
        set(map ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXPORTS})
        target_link_options(${target} PRIVATE "-Wl,--version-script=${map}")
        set_target_properties(${target} PROPERTIES LINK_DEPENDS ${map})
    endif()
endfunction()

# One GoogleTest program per source folder, registered with ctest. Widget tests run offscreen and
# every test gets a registry and a Windows folder of its own through the fixtures. SERVER: its tests
# also run against the private database server that the fixture "mariadb" starts
# (tests/CMakeLists.txt), whose socket and login they find in the environment.
function(quelm_test target)
    cmake_parse_arguments(ARG "SERVER" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} quelm_test_support GTest::gtest)
    add_dependencies(${target} quelm_test_fixtures)
    set(environment
        "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;ASAN_OPTIONS=detect_leaks=1")
    set(server_properties "")
    if(ARG_SERVER AND QUELM_TEST_SERVER)
        set(server_properties FIXTURES_REQUIRED mariadb)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${environment}" ${server_properties})
endfunction()

# Tests that take long, started first by `ctest -j` so that no core waits alone at the end, also
# on a fresh build that has no measured costs yet: quelm_long_tests(<seconds> <test> ...) in the
# folder whose quelm_test lists them. A listed test's name is known only once its program is
# built, so the cost is set by a file that ctest reads after the folder's listed tests.
function(quelm_long_tests seconds)
    string(MD5 key "${ARGN}")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/long_tests_${key}.cmake)
    list(JOIN ARGN " " tests)
    file(CONFIGURE OUTPUT ${file} CONTENT "set_tests_properties(${tests} PROPERTIES COST ${seconds})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
