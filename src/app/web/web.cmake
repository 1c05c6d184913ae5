# The browser build of the host: the session runner and the window's game, with app/web/ in place of the
# desktop's command line, console, signals and simulator. Linked to freeride.js + freeride.wasm, the
# assets packed into freeride.data.
set(APP_DIR ${CMAKE_CURRENT_SOURCE_DIR}/app)
set(WEB_APP_SOURCES
  ${APP_DIR}/boot.cpp ${APP_DIR}/controls.cpp ${APP_DIR}/registration.cpp ${APP_DIR}/render_host.cpp
  ${APP_DIR}/script.cpp ${APP_DIR}/session.cpp ${APP_DIR}/session_controls.cpp ${APP_DIR}/session_driving.cpp
  ${APP_DIR}/session_platform.cpp ${APP_DIR}/window_play.cpp ${APP_DIR}/replay.cpp ${APP_DIR}/replay_file.cpp
  ${APP_DIR}/replay_watch.cpp)
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${APP_DIR}/web/*.cpp)
add_executable(freeride ${WEB_APP_SOURCES} ${WEB_SOURCES})
target_link_libraries(freeride PRIVATE freeride_game)
set_target_properties(freeride PROPERTIES SUFFIX ".js")

set(fonts /usr/share/fonts/truetype/dejavu)
target_link_options(freeride PRIVATE
  -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  # The game's threads as fibers of the one thread (platform/web/cooperative_threads.h).
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -Wl,--wrap=pthread_cond_wait
  --js-library ${APP_DIR}/web/library.js -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=freeride_sdl_audio_helpers
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_freeride_state,_freeride_ui_rect,_freeride_recording,_freeride_watch_state,_freeride_watch,_htons,_ntohs"
  "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,callMain,ccall,UTF8ToString"
  --pre-js ${APP_DIR}/web/pre.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
set_property(TARGET freeride APPEND PROPERTY LINK_DEPENDS ${APP_DIR}/web/pre.js ${APP_DIR}/web/library.js)
