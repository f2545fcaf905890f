# Fails when a source folder includes a header of a higher layer, or when code outside the forms,
# platform/ui/qt and the windowed programs includes a Qt Widgets header. ctest runs it as the test "layering":
#   cmake -DSOURCE_DIR=<source tree> [-DWIDGETS_HEADERS=<QtWidgets header folder>] -P check_layering.cmake
#
# The layers, lowest first: common <- platform <- domain <- forms <- top (cli and the deliverables).
# A folder takes the layer of the longest rule that starts its path; a folder with a deliverable's
# name is top wherever it stands. tests/ and bench/ stand above everything and are not checked.
cmake_minimum_required(VERSION 3.25)

set(layer_names common platform domain forms top)
set(layer_rules
    common=0
    platform=1
    link=2 quelm_data=2 export=2 legacy_com=2 upgrade=2 demo=2
    link/forms=3 export/forms=3
    cli=4 remote_link=4 dev_tools=4)
set(deliverables vantrel ostrum plimsey ferrobin cadwick trimbo pellory)
set(unchecked_folders tests bench fuzz docs scripts cmake out)

# The layer number of a file or folder path relative to the source tree; -1 when no rule names it.
function(layer_of path out)
    set(best -1)
    set(best_length -1)
    foreach(rule IN LISTS layer_rules)
        string(REPLACE "=" ";" parts "${rule}")
        list(GET parts 0 prefix)
        list(GET parts 1 layer)
        string(LENGTH "${prefix}" length)
        if((path STREQUAL prefix OR path MATCHES "^${prefix}/") AND length GREATER best_length)
            set(best ${layer})
            set(best_length ${length})
        endif()
    endforeach()
    string(REPLACE "/" ";" components "${path}")
    foreach(component IN LISTS components)
        if(component IN_LIST deliverables)
            set(best 4)
        endif()
    endforeach()
    set(${out} ${best} PARENT_SCOPE)
endfunction()

set(widgets)
if(WIDGETS_HEADERS)
    file(GLOB widgets RELATIVE "${WIDGETS_HEADERS}" "${WIDGETS_HEADERS}/Q*")
endif()

file(GLOB top_entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(sources)
foreach(entry IN LISTS top_entries)
    if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry IN_LIST unchecked_folders
       AND NOT entry MATCHES "^(build|\\.)")
        file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${entry}/*.h"
             "${SOURCE_DIR}/${entry}/*.cpp")
        list(APPEND sources ${found})
    endif()
endforeach()

set(faults 0)
foreach(source IN LISTS sources)
    get_filename_component(folder "${source}" DIRECTORY)
    layer_of("${folder}" own)
    if(own EQUAL -1)
        message("${source}: the folder ${folder} has no layer (add it to cmake/check_layering.cmake)")
        math(EXPR faults "${faults} + 1")
        continue()
    endif()
    list(GET layer_names ${own} own_name)
    # The windowed programs keep their windows beside their main(); the command line shows none.
    set(may_use_widgets FALSE)
    if(own EQUAL 3 OR folder MATCHES "^platform/ui/qt(/|$)"
       OR (own EQUAL 4 AND NOT folder MATCHES "^cli(/|$)"))
        set(may_use_widgets TRUE)
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        if(line MATCHES "include[ \t]*\"([^\"]+)\"")
            set(header "${CMAKE_MATCH_1}")
            get_filename_component(header_folder "${header}" DIRECTORY)
            if(header_folder STREQUAL "")
                continue()
            endif()
            layer_of("${header_folder}" theirs)
            if(theirs GREATER own)
                list(GET layer_names ${theirs} their_name)
                message("${source} (${own_name}) includes \"${header}\" (${their_name})")
                math(EXPR faults "${faults} + 1")
            endif()
        elseif(NOT may_use_widgets AND line MATCHES "include[ \t]*<([^>/]+)")
            set(header "${CMAKE_MATCH_1}")
            if(header STREQUAL "QtWidgets" OR header IN_LIST widgets)
                message("${source} (${own_name}) includes the Qt Widgets header <${header}>")
                math(EXPR faults "${faults} + 1")
            endif()
        endif()
    endforeach()
endforeach()

list(LENGTH sources checked)
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} layering faults in ${checked} files")
endif()
message(STATUS "layering: ${checked} files, no faults")
