# The folders of the tree that hold C++, one line each, and what each may use: after the colon,
# the folders of ours whose headers its sources may include and whose targets its targets may
# link, "Qt" for Qt's headers and libraries, and single headers or targets of a folder it may not
# use whole. A folder always uses itself and the root's carvemark_options; a link may also reach
# what the folders it uses may use in turn.
#
# The list is in the order the build adds the folders (CMakeLists.txt), a folder after those it
# uses; tests/CMakeLists.txt adds the tests of each folder in the same order; the layer check
# (tests/layers) holds every include and link to these rules and fails on a folder not listed
# here. A folder named here without a CMakeLists.txt is not built (yet).
set(CARVEMARK_FOLDERS
    # Plain words every folder may use: units, cutters, running work on threads. Nothing of ours.
    "words:"
    "text: words"
    "fileio: words text"
    "engine: words text fileio"
    "dropcutter: words text"
    "exact: words text fileio dropcutter engine"
    "toolpath: words text"
    # The relief reads the picture exactly as the job does, through the engine's pixel mapping and
    # the raster and job values it takes, and nothing else of the engine.
    "relief: words text dropcutter toolpath engine/PixelMapping.h engine/PictureRaster.h engine/JobValues.h carvemark_pixel_mapping"
    "roughing: words text fileio dropcutter engine toolpath relief"
    # One request per capability, built from texts and run by one entry point, without Qt.
    "requests: words text fileio engine dropcutter exact toolpath relief roughing"
    "preview: words text fileio engine Qt"
    "picture: words text fileio engine dropcutter Qt"
    "app: words text fileio engine dropcutter exact toolpath relief roughing requests preview picture"
    "ui: words text fileio engine dropcutter exact toolpath relief roughing requests preview picture Qt"
    "packaging: ui Qt"
    "tests: words text fileio engine dropcutter exact toolpath relief roughing requests preview picture app ui Qt"
    "bench: words text fileio engine dropcutter exact toolpath relief roughing requests preview picture app ui tests Qt"
    "fuzz: words text fileio engine dropcutter exact toolpath relief roughing requests preview picture tests"
)

# The folder names alone, in the same order.
set(CARVEMARK_FOLDER_NAMES "")
foreach(rule IN LISTS CARVEMARK_FOLDERS)
    string(REGEX MATCH "^([a-z]+):" _ "${rule}")
    list(APPEND CARVEMARK_FOLDER_NAMES "${CMAKE_MATCH_1}")
endforeach()
