# Copies the extension's files from SOURCE_DIR to DEST, filling BRIDGE_HOST
# and EXTENSION_VERSION into the *.in templates (written without the suffix).
# Files are rewritten only when their content changes; files in DEST that the
# source no longer has are removed.
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE shipped RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/*.js ${SOURCE_DIR}/*.html ${SOURCE_DIR}/*.css ${SOURCE_DIR}/*.in)
list(FILTER shipped EXCLUDE REGEX "^tests/")

set(staged)
foreach(file IN LISTS shipped)
  if(file MATCHES "^(.*)\\.in$")
    set(target ${CMAKE_MATCH_1})
    configure_file(${SOURCE_DIR}/${file} ${DEST}/${target} @ONLY)
  else()
    set(target ${file})
    get_filename_component(folder ${DEST}/${target} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${SOURCE_DIR}/${file} ${DEST}/${target} ONLY_IF_DIFFERENT)
  endif()
  list(APPEND staged ${target})
endforeach()

file(GLOB_RECURSE present RELATIVE ${DEST} ${DEST}/*)
foreach(file IN LISTS present)
  if(NOT file IN_LIST staged)
    file(REMOVE ${DEST}/${file})
  endif()
endforeach()
