# The CTest fixture "wine": every test program of a cross build under Wine
# requires it, so one Wine server serves the whole run (see wine_prefix.cmake).
if(NOT WINE64_PROGRAM OR NOT WINESERVER_PROGRAM)
  return()
endif()
foreach(action start stop)
  add_test(NAME wine_${action}
           COMMAND ${CMAKE_COMMAND} -DACTION=${action} -DWINE64=${WINE64_PROGRAM}
                   -DWINESERVER=${WINESERVER_PROGRAM} -DPREFIX=${WINE_PREFIX}
                   -P ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.cmake)
endforeach()
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
