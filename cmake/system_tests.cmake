# Tests of one system only live beside a module's tests/ folder, in
# posix_tests/ or win32_tests/, and join the module's test program on that
# system: the Windows services exist only there, and the TLS test server and
# its host mapping only where OpenSSL serves the HTTP client.
function(collector_system_tests name)
  if(WIN32)
    set(folder win32_tests)
  else()
    set(folder posix_tests)
  endif()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(tests AND TARGET ${name}_tests)
    target_sources(${name}_tests PRIVATE ${tests})
  endif()
endfunction()
