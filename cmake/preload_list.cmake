# parchmint_preload_list(<out variable> <shared library target>): the LD_PRELOAD value that puts
# the library in front of the C library. A sanitized program refuses to start unless its
# sanitizer runtime comes first, so that runtime leads the list in a sanitized build.
function(parchmint_preload_list out library)
  set(list "$<TARGET_FILE:${library}>")
  if(PARCHMINT_SANITIZE)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libasan.so
      OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(list "${runtime}:${list}")
  endif()
  set(${out} "${list}" PARENT_SCOPE)
endfunction()
