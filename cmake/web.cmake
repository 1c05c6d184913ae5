# The browser build's libraries, under the same target names the desktop finds through its packages:
# SDL2, Bullet and SQLite as scripts/web-deps built them with emscripten, fmt (header-only), nlohmann-json
# and stb from the Debian -dev headers. FREERIDE_WEB_DEPS is the cache directory that script prints.
set(FREERIDE_WEB_DEPS "" CACHE PATH "scripts/web-deps's cache directory")
if(NOT EXISTS "${FREERIDE_WEB_DEPS}/deps.cmake")
  message(FATAL_ERROR "FREERIDE_WEB_DEPS must name the directory scripts/web-deps printed (build with scripts/web)")
endif()
include("${FREERIDE_WEB_DEPS}/deps.cmake")

function(freeride_web_library target)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

set(web_headers "${FREERIDE_WEB_DEPS}/headers")
freeride_web_library(fmt::fmt INCLUDES "${web_headers}" DEFINES FMT_HEADER_ONLY)
freeride_web_library(nlohmann_json::nlohmann_json INCLUDES "${web_headers}")
freeride_web_library(SQLite::SQLite3 INCLUDES "${FREERIDE_WEB_sqlite3}/include"
  LIBS "${FREERIDE_WEB_sqlite3}/lib/libsqlite3.a")
freeride_web_library(PkgConfig::BULLET INCLUDES "${FREERIDE_WEB_bullet}/include/bullet"
  LIBS "${FREERIDE_WEB_bullet}/lib/libBulletDynamics.a;${FREERIDE_WEB_bullet}/lib/libBulletCollision.a;${FREERIDE_WEB_bullet}/lib/libLinearMath.a")
freeride_web_library(PkgConfig::SDL2
  INCLUDES "${FREERIDE_WEB_sdl2}/include;${FREERIDE_WEB_sdl2}/include/SDL2"
  LIBS "${FREERIDE_WEB_sdl2}/lib/libSDL2.a")
# One thread in the page: the game's threads run as cooperative ones on the main loop (platform/web).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set(STB_INCLUDE_DIR "${web_headers}/stb")
set(STB_LIBRARY "")  # the stb functions are compiled in (platform/web/stb_web.cpp)

# This emscripten's libc++ has only <experimental/coroutine>, no std::bit_cast and no floating-point
# from_chars: compatibility headers.
set(FREERIDE_WEB_COMPAT "${CMAKE_SOURCE_DIR}/src/platform/web/compat")
# clang 14 warns that the experimental names go in LLVM 15, and on typeid(*ptr) where g++ does not.
add_compile_options("SHELL:-isystem ${FREERIDE_WEB_COMPAT}" -fcoroutines-ts -Wno-deprecated-experimental-coroutine
                    -Wno-potentially-evaluated-expression)
# emscripten only throws by default: a catch never runs and every exception aborts the page. The game
# catches what outside input throws (a bad scene, bad fetched JSON, a failed expectation in a script).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
