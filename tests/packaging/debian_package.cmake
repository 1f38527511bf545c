# Builds the Debian package with CPack and reads its control data and contents back.
# Run by ctest (packaging/CMakeLists.txt): -DBUILD_DIR -DOUTPUT -DVERSION.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

function(expect_field control field pattern)
    if(NOT control MATCHES "(^|\n)${field}: ${pattern}")
        message(FATAL_ERROR "debian_package: ${field} is not '${pattern}' in:\n${control}")
    endif()
endfunction()

find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
    message(FATAL_ERROR "debian_package: needs dpkg-deb and dpkg-shlibdeps (package dpkg-dev)")
endif()

file(REMOVE_RECURSE ${OUTPUT})
run(ignored ${CMAKE_COMMAND} --build ${BUILD_DIR} --target varnel varnel-cli)
run(ignored ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${OUTPUT})
file(GLOB packages ${OUTPUT}/varnel_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "debian_package: expected one package in ${OUTPUT}, found ${count}")
endif()

run(control ${DPKG_DEB} --field ${packages})
string(REPLACE "." "\\." version_pattern "${VERSION}")
expect_field("${control}" Package "varnel\n")
expect_field("${control}" Version "${version_pattern}\n")
expect_field("${control}" Maintainer "Varnel developers <dev@varnel\\.example\\.org>\n")
expect_field("${control}" Depends "[^\n]*libqt6widgets6")
# The speed-over-time window is drawn with Qt Charts, found by dpkg-shlibdeps from the binary.
expect_field("${control}" Depends "[^\n]*libqt6charts6")
expect_field("${control}" Depends "([^\n]*, )?fonts-wine(,|\n)")

run(contents ${DPKG_DEB} --contents ${packages})
foreach(path "./usr/bin/varnel" "./usr/share/applications/varnel.desktop"
        "./usr/share/icons/hicolor/48x48/apps/varnel.png")
    string(FIND "${contents}" "${path}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "debian_package: ${path} missing from the package:\n${contents}")
    endif()
endforeach()
message(STATUS "debian_package: ${packages}")
