# The browser build's dependencies (emscripten; web.sh configures it). The
# compiled libraries come from web/deps.sh's cache, found through pkg-config
# (EM_PKG_CONFIG_PATH) and CUPDROP_WEB_PREFIXES; the header-only C++ libraries
# are the machine's, copied into that cache apart from its C library headers.
set(CUPDROP_WEB_PREFIXES "" CACHE STRING "Library prefixes that web/deps.sh built")
if(NOT CUPDROP_WEB_PREFIXES)
  message(FATAL_ERROR "CUPDROP_WEB_PREFIXES is empty: configure the browser build with ./web.sh")
endif()
# The toolchain searches only below its root paths; the cache folders are roots too.
list(APPEND CMAKE_FIND_ROOT_PATH ${CUPDROP_WEB_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${CUPDROP_WEB_PREFIXES})

find_package(PkgConfig REQUIRED)

find_path(CUPDROP_WEB_HEADERS NAMES spdlog/spdlog.h nlohmann/json.hpp CLI/CLI.hpp fmt/format.h REQUIRED)
add_library(spdlog::spdlog INTERFACE IMPORTED)
# spdlog and fmt header-only; spdlog's configuration takes fmt from outside.
target_include_directories(spdlog::spdlog INTERFACE ${CUPDROP_WEB_HEADERS})
target_compile_definitions(spdlog::spdlog INTERFACE FMT_HEADER_ONLY)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${CUPDROP_WEB_HEADERS})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${CUPDROP_WEB_HEADERS})
# The page runs on one thread: SDL2 is built without threads.
add_library(Threads::Threads INTERFACE IMPORTED)

find_path(CUPDROP_WEB_SQLITE_INCLUDE sqlite3.h REQUIRED)
find_library(CUPDROP_WEB_SQLITE_LIBRARY NAMES sqlite3 REQUIRED)
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${CUPDROP_WEB_SQLITE_LIBRARY}
                                                 INTERFACE_INCLUDE_DIRECTORIES ${CUPDROP_WEB_SQLITE_INCLUDE})

# C++ exceptions are part of the game's error handling (driver, table parsing);
# emscripten leaves them off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# libc++ 13 has only <experimental/coroutine> (engine/core/CoroutineStd.h).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# Link options of the page itself (src/app).
file(WRITE ${CMAKE_BINARY_DIR}/library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
function(cupdrop_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -lidbfs.js -sMINIFY_HTML=0
    # SDL2_mixer's audio start after a user gesture needs these from the library
    # (from a file: the names' "$" would not survive the build tool and shell).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-funcs.json"
    # The packaged assets at /assets (the asset root's fallback) and the UI font at its usual path.
    "SHELL:--preload-file ${CUPDROP_ASSET_DIR}@/assets"
    "SHELL:--preload-file ${CUPDROP_WEB_PACKED_FONT}@${CUPDROP_WEB_FONT}"
    # The page around the canvas: the data folder in IndexedDB, one tab at a
    # time, the remote configuration, the driver for tests (web/shell.html).
    "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
    -sEXPORTED_RUNTIME_METHODS=ccall)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/shell.html
                                                             ${CUPDROP_WEB_PACKED_FONT})
  if(TARGET cupdrop_web_font)
    add_dependencies(${target} cupdrop_web_font)
  endif()
endfunction()
set(CUPDROP_WEB_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH "Font packed into the page")

# The CJK font is most of the page's download: the page gets only the
# characters that the game's texts use (web/font-subset.py), gathered from the
# tables, scenes, prefabs and sources at each build, so new texts bring theirs.
option(CUPDROP_WEB_FONT_SUBSET "Pack only the characters the texts use" ON)
if(CUPDROP_WEB_FONT_SUBSET)
  find_program(CUPDROP_WEB_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)  # with the distribution's fontTools
  file(GLOB_RECURSE CUPDROP_WEB_TEXT_FILES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/content/*.json ${PROJECT_SOURCE_DIR}/assets/scenes/*.json
       ${PROJECT_SOURCE_DIR}/assets/prefab/*.json ${PROJECT_SOURCE_DIR}/assets/sdk/*.json
       ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
  set(CUPDROP_WEB_PACKED_FONT ${CMAKE_BINARY_DIR}/web-font/ui-font.ttf)
  add_custom_command(OUTPUT ${CUPDROP_WEB_PACKED_FONT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-font
    COMMAND ${CUPDROP_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/web/font-subset.py ${CUPDROP_WEB_FONT} 0
            ${CUPDROP_WEB_PACKED_FONT} ${PROJECT_SOURCE_DIR}/content ${PROJECT_SOURCE_DIR}/assets/scenes
            ${PROJECT_SOURCE_DIR}/assets/prefab ${PROJECT_SOURCE_DIR}/assets/sdk ${PROJECT_SOURCE_DIR}/src
    DEPENDS ${PROJECT_SOURCE_DIR}/web/font-subset.py ${CUPDROP_WEB_FONT} ${CUPDROP_WEB_TEXT_FILES}
    COMMENT "Cutting the UI font down to the characters of the texts" VERBATIM)
  add_custom_target(cupdrop_web_font DEPENDS ${CUPDROP_WEB_PACKED_FONT})
else()
  set(CUPDROP_WEB_PACKED_FONT ${CUPDROP_WEB_FONT})
endif()
