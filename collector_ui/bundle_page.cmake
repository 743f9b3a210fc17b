# Makes the collector page's folder in the build: app.js from the script's
# parts in src/, the other files of page_files.json as they are. The parts share one
# closure; each only declares, and main.js, put last, is the one that runs at
# load, so every part's constants exist by then.
# The script starts with PAGE_BRIDGE_HOST, the build's Bridge host name.
# Run with -DSOURCE_DIR=<collector_ui> -DOUTPUT_DIR=<folder to write>
# -DBRIDGE_HOST=<host>.
file(GLOB parts LIST_DIRECTORIES false ${SOURCE_DIR}/src/*.js)
list(SORT parts)
list(REMOVE_ITEM parts ${SOURCE_DIR}/src/main.js)
list(APPEND parts ${SOURCE_DIR}/src/main.js)

set(script "// Collector page: polls the collector's state and calls its page routes.\n")
string(APPEND script "// Every text that comes from the service (match IDs, nicknames, messages,\n")
string(APPEND script "// paths) is outside input and is only ever written through textContent.\n")
string(APPEND script "// Made from collector_ui/src at build time; edit the parts there.\n")
string(APPEND script "(() => {\n'use strict';\n")
string(APPEND script "\nconst PAGE_BRIDGE_HOST = '${BRIDGE_HOST}';\n")
foreach(part IN LISTS parts)
  file(READ ${part} text)
  get_filename_component(name ${part} NAME)
  string(APPEND script "\n// ===== ${name} =====\n${text}")
endforeach()
string(APPEND script "})();\n")

file(MAKE_DIRECTORY ${OUTPUT_DIR})
file(WRITE ${OUTPUT_DIR}/app.js.tmp "${script}")
file(COPY_FILE ${OUTPUT_DIR}/app.js.tmp ${OUTPUT_DIR}/app.js ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT_DIR}/app.js.tmp)
include(${SOURCE_DIR}/page_files.cmake)
read_page_files(page_files)
list(REMOVE_ITEM page_files app.js)
foreach(name IN LISTS page_files)
  file(COPY_FILE ${SOURCE_DIR}/${name} ${OUTPUT_DIR}/${name} ONLY_IF_DIFFERENT)
endforeach()
