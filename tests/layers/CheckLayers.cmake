# Checks that dependencies point one way: every folder of the tree that holds C++ is one of
# cmake/Folders.cmake, each source file of a folder includes only headers of the folders its rule
# there lists (Qt's too), each target of it links only what its rule allows, directly or through
# other targets, and each folder of tests/ mirrors a folder of the tree.
#
#   cmake -DSOURCE_DIR=<tree> -DLINKS=<links file> -P CheckLayers.cmake
#
# The links file has one line per link, "folder target -> layer target", where the layer is the
# folder of one of our targets, "." for the root's, or "Qt" for a Qt library (see
# tests/layers/CMakeLists.txt). Prints every fault and fails when there is one.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Folders.cmake")
# The folders of tests/ that hold what the tests share rather than the tests of one folder.
set(testsOwnFolders support golden layers)

# uses_<folder>: what the rule of the folder lists. reach_<folder>: what its targets may link,
# the folders it uses and what they may use in turn, with the single headers and targets it names.
foreach(rule IN LISTS CARVEMARK_FOLDERS)
    string(REGEX MATCH "^([a-z]+):(.*)$" _ "${rule}")
    set(folder "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" uses)
    string(REGEX REPLACE "[ ]+" ";" uses_${folder} "${uses}")
endforeach()
foreach(folder IN LISTS CARVEMARK_FOLDER_NAMES)
    set(reach "")
    set(queue ${uses_${folder}})
    while(queue)
        list(POP_FRONT queue item)
        if(item IN_LIST reach)
            continue()
        endif()
        list(APPEND reach "${item}")
        if(item IN_LIST CARVEMARK_FOLDER_NAMES)
            list(APPEND queue ${uses_${item}})
        endif()
    endwhile()
    set(reach_${folder} ${reach})
endforeach()

set(faults "")

# Every folder that holds C++ has a rule; the tests of a folder sit in a folder of the same name.
file(GLOB children RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT children)
foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${child}" OR child MATCHES "^(\\.|build)")
        continue()
    endif()
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${child}/*.h" "${SOURCE_DIR}/${child}/*.cpp")
    if(sources AND NOT child IN_LIST CARVEMARK_FOLDER_NAMES)
        list(APPEND faults "${child}/ is not a known folder: cmake/Folders.cmake says what each may use")
    endif()
endforeach()
file(GLOB testFolders RELATIVE "${SOURCE_DIR}/tests" "${SOURCE_DIR}/tests/*")
list(SORT testFolders)
foreach(child IN LISTS testFolders)
    if(IS_DIRECTORY "${SOURCE_DIR}/tests/${child}" AND NOT child IN_LIST CARVEMARK_FOLDER_NAMES
       AND NOT child IN_LIST testsOwnFolders)
        list(APPEND faults "tests/${child}/ mirrors no folder of the tree")
    endif()
endforeach()

foreach(folder IN LISTS CARVEMARK_FOLDER_NAMES)
    set(allowed ${folder} ${uses_${folder}})
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
        "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    # The fixture trees of the check itself are not built and break the rules on purpose.
    list(FILTER sources EXCLUDE REGEX "^tests/layers/")
    list(SORT sources)
    foreach(source IN LISTS sources)
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "([<\"])([^>\"]+)[>\"]" _ "${line}")
            set(quoted "${CMAKE_MATCH_1}")
            set(header "${CMAKE_MATCH_2}")
            # Ours are named with their folder; a quoted include names one of ours, known or not.
            set(layer "")
            if(header MATCHES "^Q[A-Za-z]*(/|$)")
                set(layer "Qt")
            elseif(header MATCHES "^([a-z]+)/")
                set(layer "${CMAKE_MATCH_1}")
                if(NOT quoted STREQUAL "\"" AND NOT layer IN_LIST CARVEMARK_FOLDER_NAMES)
                    set(layer "")
                endif()
            endif()
            if(layer STREQUAL "")
                continue()
            endif()
            if(NOT layer IN_LIST allowed AND NOT header IN_LIST allowed)
                list(APPEND faults "${source} includes ${header}: ${folder}/ must not use ${layer}")
            endif()
        endforeach()
    endforeach()

    if(EXISTS "${LINKS}")
        set(allowed . ${folder} ${reach_${folder}})
        file(STRINGS "${LINKS}" links REGEX "^${folder} ")
        foreach(link IN LISTS links)
            string(REGEX MATCH "^[a-z]+ ([^ ]+) -> ([^ ]+) ([^ ]+)$" _ "${link}")
            if(NOT CMAKE_MATCH_2 IN_LIST allowed AND NOT CMAKE_MATCH_3 IN_LIST allowed)
                set(fault "${CMAKE_MATCH_1} (${folder}/) links ${CMAKE_MATCH_3}")
                list(APPEND faults "${fault}: ${folder}/ must not use ${CMAKE_MATCH_2}")
            endif()
        endforeach()
    endif()
endforeach()
if(NOT EXISTS "${LINKS}")
    list(APPEND faults "no links file at ${LINKS}")
endif()

if(faults)
    foreach(fault IN LISTS faults)
        message("${fault}")
    endforeach()
    list(LENGTH faults count)
    message(FATAL_ERROR "${count} faults in the layers.")
endif()
message(STATUS "Dependencies point one way.")
