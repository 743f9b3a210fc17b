# The resources of the Windows executables, compiled by windres: a manifest
# (run as the invoking user, Windows 10/11, per-monitor DPI for the message
# boxes, paths beyond 260 characters), the version information of
# project(VERSION) and the icon (cmake/windows/collector.ico, drawn by
# tools/make_icon.py).
enable_language(RC)

function(collector_windows_resources target name description)
  set(MANIFEST ${PROJECT_SOURCE_DIR}/cmake/windows/app.manifest)
  set(ICON ${PROJECT_SOURCE_DIR}/cmake/windows/collector.ico)
  set(NAME ${name})
  set(DESCRIPTION ${description})
  set(VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(rc ${CMAKE_BINARY_DIR}/windows_resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres reads the manifest and the icon: a change of either rebuilds.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                              "${MANIFEST};${ICON}")
endfunction()
