# Installs the game into a fresh prefix outside the build tree, checks that everything lands where
# the freedesktop conventions put it, and runs the installed game headless from another folder.
# Run as a test (tests/CMakeLists.txt): cmake -DBUILD=<build dir> -P CheckInstall.cmake
if(NOT BUILD)
  message(FATAL_ERROR "CheckInstall: pass -DBUILD=<the build folder>")
endif()

set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp "/tmp")
endif()
string(RANDOM LENGTH 10 tag)
set(prefix "${tmp}/gl-install-${tag}")
file(REMOVE_RECURSE "${prefix}")

function(fail why)
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "CheckInstall: ${why}")
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  fail("cmake --install failed (${code}): ${err}")
endif()

foreach(file bin/gridlegion
             share/grid-legion/content/managers/User.json
             share/grid-legion/content/art
             share/applications/gridlegion.desktop
             share/icons/hicolor/scalable/apps/gridlegion.svg
             share/icons/hicolor/48x48/apps/gridlegion.png
             share/icons/hicolor/256x256/apps/gridlegion.png
             share/man/man6/gridlegion.6)
  if(NOT EXISTS "${prefix}/${file}")
    fail("${file} was not installed")
  endif()
endforeach()

# The installed game, started from a folder that is neither the prefix nor the build tree.
set(elsewhere "${prefix}/elsewhere")
file(MAKE_DIRECTORY "${elsewhere}")
execute_process(COMMAND "${prefix}/bin/gridlegion" --headless --frames 30 --data-dir "${prefix}/data"
                        --screenshot shot.png
                WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  fail("the installed game exited with ${code}: ${out}${err}")
endif()
file(SIZE "${elsewhere}/shot.png" shot)
if(shot LESS 2000)
  fail("the installed game's screenshot is missing or empty (${shot} bytes)")
endif()
file(READ "${prefix}/data/log.txt" log)
string(FIND "${log}" "The game's content: ${prefix}/share/grid-legion/content" found)
if(found EQUAL -1)
  fail("the installed game did not read its installed content; its log:\n${log}")
endif()
string(FIND "${log}" "is missing or incomplete" broken)
if(NOT broken EQUAL -1)
  fail("the installed game found no content; its log:\n${log}")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${prefix}/share/applications/gridlegion.desktop"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0 OR out MATCHES "error:")
    fail("desktop-file-validate: ${out}${err}")
  endif()
else()
  message(STATUS "desktop-file-validate not found: the .desktop entry is not validated")
endif()

file(REMOVE_RECURSE "${prefix}")
message(STATUS "CheckInstall: installed, ran from ${elsewhere} and cleaned up")
