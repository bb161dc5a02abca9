# Builds each target of TARGETS in BUILD_DIR; each must fail, and for a header
# that is not there to find.
foreach(target IN LISTS TARGETS)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        message(FATAL_ERROR "${target} built: an include runs upward through the layers")
    endif()
    if(NOT output MATCHES "No such file or directory")
        message(FATAL_ERROR "${target} failed for another reason than a missing header:\n${output}")
    endif()
    message(STATUS "${target}: refused")
endforeach()
