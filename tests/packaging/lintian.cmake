# Builds both Debian packages and has lintian check them as Debian checks a package: any error or
# warning fails. Run by ctest (packaging/CMakeLists.txt): -DBUILD_DIR -DOUTPUT.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

find_program(LINTIAN lintian)
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian: not installed (scripts/setup.sh installs it)")
endif()

file(REMOVE_RECURSE ${OUTPUT})
run(ignored ${CMAKE_COMMAND} --build ${BUILD_DIR} --target varnel varnel-cli)
run(ignored ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${OUTPUT})
file(GLOB packages ${OUTPUT}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "lintian: expected the varnel and varnel-cli packages, found: ${packages}")
endif()

# Root may run lintian only when it says so; the tags shown are errors and warnings.
execute_process(
    COMMAND ${LINTIAN} --allow-root --fail-on error,warning --display-level ">=warning"
        ${packages}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian: the packages are not clean (${result}):\n${out}\n${err}")
endif()
message(STATUS "lintian: no error or warning in ${packages}")
