# Configures a plain build of the project, as a user would without a preset, and fails when its compile
# commands treat warnings as errors or check FREERIDE_ASSERT.
# Usage: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P plain_build_flags.cmake
file(REMOVE_RECURSE "${BINARY_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G Ninja -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a plain configure failed: ${errors}")
endif()
file(READ "${BINARY_DIR}/compile_commands.json" commands)
file(REMOVE_RECURSE "${BINARY_DIR}")
if(NOT commands MATCHES "-Wall")
  message(FATAL_ERROR "the plain build's compile commands were not found or lost -Wall")
endif()
if(commands MATCHES "-Werror")
  message(FATAL_ERROR "a plain build treats warnings as errors; only the presets should")
endif()
if(commands MATCHES "FREERIDE_ASSERTS")
  message(FATAL_ERROR "a plain release build checks FREERIDE_ASSERT; only the presets should")
endif()
