# Builds the Debian packages and reads varnel-cli's back: a package of its own, with its manual
# page, that a server with no display can install alone.
# Run by ctest (packaging/CMakeLists.txt): -DBUILD_DIR -DOUTPUT -DVERSION.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${OUTPUT})
run(ignored ${CMAKE_COMMAND} --build ${BUILD_DIR} --target varnel varnel-cli)
run(ignored ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${OUTPUT})
file(GLOB cli_package ${OUTPUT}/varnel-cli_*.deb)
file(GLOB gui_package ${OUTPUT}/varnel_*.deb)
list(LENGTH cli_package count)
if(NOT count EQUAL 1 OR NOT gui_package)
    message(FATAL_ERROR "cli_package: expected varnel and varnel-cli packages in ${OUTPUT}")
endif()

run(control dpkg-deb --field ${cli_package})
string(REPLACE "." "\\." version_pattern "${VERSION}")
foreach(expected "Package: varnel-cli\n" "Version: ${version_pattern}\n" "Depends: [^\n]*libc6"
        "Depends: [^\n]*libqt6core6")
    if(NOT control MATCHES "(^|\n)${expected}")
        message(FATAL_ERROR "cli_package: no '${expected}' in:\n${control}")
    endif()
endforeach()
string(REGEX MATCH "(^|\n)Depends: [^\n]*" depends "${control}")
foreach(gui_library libqt6gui libqt6widgets libqt6charts libqt6opengl libx11 libxcb libgl1 libopengl libegl fonts-)
    string(FIND "${depends}" "${gui_library}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "cli_package: varnel-cli depends on ${gui_library}:${depends}")
    endif()
endforeach()

run(contents dpkg-deb --contents ${cli_package})
foreach(path "./usr/bin/varnel-cli" "./usr/share/man/man1/varnel-cli.1")
    string(FIND "${contents}" "${path}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "cli_package: ${path} missing from the package:\n${contents}")
    endif()
endforeach()
string(FIND "${contents}" "./usr/bin/varnel\n" at)
string(FIND "${contents}" "applications" desktop_at)
if(NOT at EQUAL -1 OR NOT desktop_at EQUAL -1)
    message(FATAL_ERROR "cli_package: the window's files are in varnel-cli:\n${contents}")
endif()

# The window's package has no terminal program in it.
run(gui_contents dpkg-deb --contents ${gui_package})
string(FIND "${gui_contents}" "varnel-cli" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "cli_package: varnel-cli is in the window's package:\n${gui_contents}")
endif()
message(STATUS "cli_package: ${cli_package}")
