# cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P GzipFile.cmake
# Compresses as Debian wants manual pages and changelogs: best compression,
# no name and no time stamp in the header, so the same input gives the same
# bytes.
execute_process(COMMAND gzip -9 -n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "gzip ${INPUT} failed: ${result}")
endif()
