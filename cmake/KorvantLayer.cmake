# korvant_layer(<target> <folder> SOURCES <files>... [PUBLIC <libraries>...] [PRIVATE <libraries>...])
#
# One layer of the program as a static library. Code reaches a header as
# "<folder>/<name>.h", and only the headers of its own layer and of the layers
# it links are there to reach: each layer has an include root of its own that
# holds links to its headers alone. So an include that runs upward (the core
# including a page, a page including the window) does not build.
function(korvant_layer target folder)
    cmake_parse_arguments(LAYER "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${target} STATIC ${LAYER_SOURCES})
    set(root ${CMAKE_BINARY_DIR}/layers/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(source IN LISTS LAYER_SOURCES)
        if(source MATCHES "\\.h$")
            file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${root}/${folder}/${source} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${LAYER_PUBLIC} PRIVATE ${LAYER_PRIVATE})
endfunction()
