# cmake -DACTION=start|stop -DWINE64=... -DWINESERVER=... -DPREFIX=... -P wine_prefix.cmake
#
# start: a Wine server that stays up for the whole test run, and the prefix
# booted (made on first use, about 25 s). Wine's server and services outlive
# the programs they serve and inherit their output; started here with none,
# they never hold a test's output open, and each test program then starts
# in a fraction of a second. stop: ends the server and its services.
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} mscoree,mshtml=)
if(ACTION STREQUAL "start")
  # The server starts only in an existing folder; wineboot fills it.
  file(MAKE_DIRECTORY ${PREFIX})
  execute_process(COMMAND ${WINESERVER} -p INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                  ERROR_FILE /dev/null RESULT_VARIABLE server)
  execute_process(COMMAND ${WINE64} wineboot INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                  ERROR_FILE /dev/null RESULT_VARIABLE boot)
  if(NOT server EQUAL 0 OR NOT boot EQUAL 0)
    message(FATAL_ERROR "Wine did not start in ${PREFIX} (server ${server}, boot ${boot})")
  endif()
elseif(ACTION STREQUAL "stop")
  execute_process(COMMAND ${WINESERVER} -k INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                  ERROR_FILE /dev/null)
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
