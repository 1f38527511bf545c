# Installs the built program into a staging folder and checks what a desktop user would get:
# the program, its desktop entry (validated when desktop-file-validate is there), its icons in
# every size and the AppStream data with the version.
# Run by ctest (packaging/CMakeLists.txt): -DBUILD_DIR -DSTAGING -DVERSION -DICON_SIZES
# (comma-separated) -DAPPSTREAM_ID.

cmake_minimum_required(VERSION 3.25)

function(fail text)
    message(FATAL_ERROR "install_staging: ${text}")
endfunction()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
        ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "install_staging: '${command}' failed (${result}):\n${out}")
    endif()
endfunction()

file(REMOVE_RECURSE ${STAGING})
run(${CMAKE_COMMAND} --build ${BUILD_DIR} --target varnel varnel-cli)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGING})

set(program ${STAGING}/bin/varnel)
if(NOT EXISTS ${program} OR IS_DIRECTORY ${program})
    fail("no program at ${program}")
endif()
file(GET_RUNTIME_DEPENDENCIES RESOLVED_DEPENDENCIES_VAR libraries UNRESOLVED_DEPENDENCIES_VAR
    missing EXECUTABLES ${program})
if(missing)
    fail("libraries of the program not found: ${missing}")
endif()

set(entry ${STAGING}/share/applications/varnel.desktop)
if(NOT EXISTS ${entry})
    fail("no desktop entry at ${entry}")
endif()
file(STRINGS ${entry} lines)
foreach(expected "Type=Application" "Name=Varnel" "Exec=varnel" "Icon=varnel" "Terminal=false"
        "GenericName=Disk throughput benchmark")
    if(NOT expected IN_LIST lines)
        fail("desktop entry lacks '${expected}'")
    endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    run(${DESKTOP_FILE_VALIDATE} ${entry})
else()
    message(WARNING "desktop-file-validate not found (package desktop-file-utils): "
        "only the keys were checked")
endif()

string(REPLACE "," ";" sizes "${ICON_SIZES}")
foreach(size IN LISTS sizes)
    set(icon ${STAGING}/share/icons/hicolor/${size}x${size}/apps/varnel.png)
    if(NOT EXISTS ${icon})
        fail("no icon at ${icon}")
    endif()
    # The PNG header's width and height, big-endian at bytes 16 and 20.
    file(READ ${icon} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 8 width_hex)
    math(EXPR width "0x${width_hex}")
    if(NOT width EQUAL size)
        fail("${icon} is ${width} pixels wide, not ${size}")
    endif()
endforeach()

set(metainfo ${STAGING}/share/metainfo/${APPSTREAM_ID}.metainfo.xml)
if(NOT EXISTS ${metainfo})
    fail("no AppStream data at ${metainfo}")
endif()
file(READ ${metainfo} text)
foreach(expected "<release version=\"${VERSION}\"" "<name>Varnel</name>")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        fail("AppStream data lacks ${expected}")
    endif()
endforeach()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    run(${APPSTREAMCLI} validate --no-net ${metainfo})
endif()

message(STATUS "install_staging: program, desktop entry, ${ICON_SIZES} px icons and AppStream data in place")
