# What the Windows build stands on besides the system's own libraries:
# header-only nlohmann-json and Asio from the build machine, zlib of the cross
# toolchain, and GoogleTest built from source by the cross compiler. No
# libcurl or OpenSSL: WinHTTP and BCrypt serve instead.

# The host's /usr/include cannot be put on the include path (its glibc headers
# break the cross build), so the header-only libraries are linked into a
# folder that holds only them.
set(HEADER_ONLY_ROOT /usr/include CACHE PATH "Folder that holds nlohmann/ and asio.hpp")
set(header_only ${CMAKE_BINARY_DIR}/header_only)
file(MAKE_DIRECTORY ${header_only})
foreach(entry nlohmann asio asio.hpp)
  if(NOT EXISTS ${HEADER_ONLY_ROOT}/${entry})
    message(FATAL_ERROR "${HEADER_ONLY_ROOT}/${entry} is missing (nlohmann-json3-dev, libasio-dev)")
  endif()
  file(CREATE_LINK ${HEADER_ONLY_ROOT}/${entry} ${header_only}/${entry} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${header_only})
set(ASIO_INCLUDE_DIR ${header_only})

# Built by the cross compiler, as part of this project; only what tests link.
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
