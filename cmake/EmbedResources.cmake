# Turns every file under a folder into a C++ table (name -> bytes) compiled into the program,
# so the built-in documents and sheets travel with the executable wherever it runs.
function(vornex_embed_resources target dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*")
  list(SORT files)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  set(abs_files "")
  foreach(f IN LISTS files)
    list(APPEND abs_files "${dir}/${f}")
  endforeach()
  # A list's ";" would split the command line; the script gets the names joined by "|".
  list(JOIN files "|" files_arg)
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DDIR=${dir} "-DFILES=${files_arg}" -P "${PROJECT_SOURCE_DIR}/cmake/GenerateResources.cmake"
    DEPENDS ${abs_files} "${PROJECT_SOURCE_DIR}/cmake/GenerateResources.cmake"
    COMMENT "Embedding resources from ${dir}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
