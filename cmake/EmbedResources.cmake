# Turns every file under a folder into a C++ table (relative path -> bytes) compiled into a target,
# so built-in documents and sheets travel with the executable wherever it runs.
#   vornex_embed_resources(TARGET DIR NAMESPACE)  defines NAMESPACE::table() (see common/Resources.h)
function(vornex_embed_resources target dir ns)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*")
  string(MAKE_C_IDENTIFIER "${ns}" id)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_${id}_embedded.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} "-DOUT=${out}" "-DDIR=${dir}" "-DNS=${ns}"
            -P "${PROJECT_SOURCE_DIR}/cmake/GenerateResources.cmake"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/GenerateResources.cmake"
    COMMENT "Embedding ${dir}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
