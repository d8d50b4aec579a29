# Checks that dependencies point one way: no source file of a folder includes a header of a layer
# that folder must not use, and no target of it links one, directly or through other targets.
#
#   cmake -DSOURCE_DIR=<tree> -DLINKS=<links file> -P CheckLayers.cmake
#
# The links file has one line per link, "folder target -> layer target", where the layer is the
# folder of one of our targets or "Qt" for a Qt library (see tests/layers/CMakeLists.txt).
# Prints every fault and fails when there is one.

cmake_minimum_required(VERSION 3.25)

# What each folder must not use. "Qt" stands for Qt's headers and libraries. ui/ and app/ may use
# everything, and every folder may use text/. A rule applies to a folder once it exists.
set(rules
    "engine: preview picture toolpath relief dropcutter exact roughing ui app Qt"
    "preview: ui app"
    "fileio: engine preview picture toolpath relief dropcutter exact roughing ui app"
    "text: engine preview fileio picture toolpath relief dropcutter exact roughing ui app Qt"
    "toolpath: engine preview picture relief dropcutter exact roughing ui app Qt"
    "picture: toolpath relief exact roughing ui app"
    "dropcutter: engine fileio preview picture toolpath relief exact roughing ui app Qt"
    "relief: engine fileio preview picture exact roughing ui app Qt"
    "exact: preview picture toolpath relief roughing ui app Qt"
    "roughing: preview picture ui app exact Qt"
    "requests: preview picture fileio ui app Qt"
)
# What a folder may use of a layer its rule forbids: headers by their path, targets by name.
# The relief reads the picture exactly as the job does, through the engine's pixel mapping and
# the raster and job values it takes, and nothing else of the engine.
set(exceptions
    "relief: engine/PixelMapping.h engine/PictureRaster.h engine/JobValues.h carvemark_pixel_mapping"
)

set(faults "")
foreach(rule IN LISTS rules)
    string(REGEX MATCH "^([a-z]+): (.*)$" _ "${rule}")
    set(folder "${CMAKE_MATCH_1}")
    string(REPLACE " " ";" forbidden "${CMAKE_MATCH_2}")
    set(allowed "")
    foreach(exception IN LISTS exceptions)
        if(exception MATCHES "^${folder}: (.*)$")
            string(REPLACE " " ";" allowed "${CMAKE_MATCH_1}")
        endif()
    endforeach()

    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
        "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    list(SORT sources)
    foreach(source IN LISTS sources)
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
            set(header "${CMAKE_MATCH_1}")
            if(header MATCHES "^([a-z]+)/")
                set(layer "${CMAKE_MATCH_1}")
            elseif(header MATCHES "^Q[A-Za-z]*(/|$)")
                set(layer "Qt")
            else()
                continue()
            endif()
            if(layer IN_LIST forbidden AND NOT header IN_LIST allowed)
                list(APPEND faults "${source} includes ${header}: ${folder}/ must not use ${layer}")
            endif()
        endforeach()
    endforeach()

    if(EXISTS "${LINKS}")
        file(STRINGS "${LINKS}" links REGEX "^${folder} ")
        foreach(link IN LISTS links)
            string(REGEX MATCH "^[a-z]+ ([^ ]+) -> ([^ ]+) ([^ ]+)$" _ "${link}")
            if(CMAKE_MATCH_2 IN_LIST forbidden AND NOT CMAKE_MATCH_3 IN_LIST allowed)
                set(fault "${CMAKE_MATCH_1} (${folder}/) links ${CMAKE_MATCH_3}")
                list(APPEND faults "${fault}: ${folder}/ must not use ${CMAKE_MATCH_2}")
            endif()
        endforeach()
    else()
        list(APPEND faults "no links file at ${LINKS}")
    endif()
endforeach()

if(faults)
    foreach(fault IN LISTS faults)
        message("${fault}")
    endforeach()
    list(LENGTH faults count)
    message(FATAL_ERROR "${count} dependencies point the wrong way.")
endif()
message(STATUS "Dependencies point one way.")
