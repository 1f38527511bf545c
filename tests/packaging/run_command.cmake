# run(out_var command...): runs a command, keeps its standard output in out_var, and ends the
# calling script with the command's words when it fails.

get_filename_component(RUN_COMMAND_SCRIPT "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)

function(run out_var)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR
            "${RUN_COMMAND_SCRIPT}: '${command}' failed (${result}):\n${out}\n${err}")
    endif()
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()
