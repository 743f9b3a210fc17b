# RapidJSON is header-only. Its internal stack (1.1, as Debian ships it) adds
# to a null pointer before its first allocation, which clang's pointer-overflow
# check reports on every parse; the sources that read through it skip that one
# check, the rest of the target keeps it.
function(use_rapidjson target)
  target_include_directories(${target} SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND
                 PROPERTY COMPILE_OPTIONS -fno-sanitize=pointer-overflow)
  endif()
endfunction()
