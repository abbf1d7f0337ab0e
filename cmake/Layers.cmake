# redozuzo_add_layer(<folder> [ABOVE <folder>] [USES <dependency>...])
#
# Builds src/<folder> as the object library redozuzo_<folder>. Neither src/ nor include/ is on its include path.
# It sees links to its own two folders and to those of the layers beneath, so an include that points up does not
# compile.
function(redozuzo_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" ABOVE USES)

    set(view ${PROJECT_BINARY_DIR}/layers/${name})
    set(public ${PROJECT_SOURCE_DIR}/include/redozuzo/${name})
    file(MAKE_DIRECTORY ${view}/redozuzo)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${view}/${name} SYMBOLIC)
    file(CREATE_LINK ${public} ${view}/redozuzo/${name} SYMBOLIC)

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    add_library(redozuzo_${name} OBJECT ${sources})
    target_include_directories(redozuzo_${name} PUBLIC ${view})
    target_link_libraries(redozuzo_${name} PUBLIC ${layer_USES})
    if(layer_ABOVE)
        target_link_libraries(redozuzo_${name} PUBLIC redozuzo_${layer_ABOVE})
    else()
        target_include_directories(redozuzo_${name} PUBLIC ${REDOZUZO_GENERATED_INCLUDE_DIR})
    endif()
    if(REDOZUZO_FUZZERS)
        target_compile_options(redozuzo_${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()
