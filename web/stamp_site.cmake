# Names the build of the page in SITE and writes its index.html,
# service-worker.js and main.js, the script's modules bundled by ESBUILD,
# from the sources in SOURCE:
#   cmake -DSITE=DIR -DSOURCE=DIR [-DESBUILD=PROGRAM] -P stamp_site.cmake
# The build's name is a digest of every other file of the page. index.html
# asks for the script, the style, the module and the font with the name
# attached, and the script imports the module and shows the cursors so, so
# a page never takes a file of another build from any cache; the service
# worker keeps this build's files in a cache of that name.
foreach(var SITE SOURCE)
  if(NOT IS_DIRECTORY "${${var}}")
    message(FATAL_ERROR "stamp_site.cmake: ${var} is not a folder: '${${var}}'")
  endif()
  get_filename_component(${var} "${${var}}" ABSOLUTE)
endforeach()

if(NOT ESBUILD)
  find_program(ESBUILD esbuild)
  if(NOT ESBUILD)
    message(FATAL_ERROR "stamp_site.cmake: esbuild not found: apt-get install esbuild")
  endif()
endif()

# Fetched with the build's name; the manifest and icons are fetched by the
# browser under their own names.
file(GLOB modules RELATIVE ${SOURCE}/page ${SOURCE}/page/*.js)
list(SORT modules)
file(GLOB cursors RELATIVE ${SITE} ${SITE}/cursor-*.png)
list(SORT cursors)
set(named page.css rovos.js rovos.wasm LITT.CHR ${cursors})
file(GLOB icons RELATIVE ${SITE} ${SITE}/rovos-*.png)
list(SORT icons)
set(kept manifest.webmanifest ${icons})

set(digests)
foreach(file IN LISTS named kept)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
foreach(file index.html service-worker.js)
  file(SHA256 ${SOURCE}/${file} digest)
  string(APPEND digests "template ${file} ${digest}\n")
endforeach()
foreach(file IN LISTS modules)
  file(SHA256 ${SOURCE}/page/${file} digest)
  string(APPEND digests "module ${file} ${digest}\n")
endforeach()
string(SHA256 ROVOS_BUILD "${digests}")
string(SUBSTRING ${ROVOS_BUILD} 0 16 ROVOS_BUILD)

set(cached "'index.html'")
foreach(file IN ITEMS main.js LISTS named)
  string(APPEND cached ",\n  '${file}?build=${ROVOS_BUILD}'")
endforeach()
foreach(file IN LISTS kept)
  string(APPEND cached ",\n  '${file}'")
endforeach()
set(ROVOS_CACHED_FILES "${cached}")

# The page asks for the module, its code and the font at once with the
# script, not once the script has run; the code and the font as the script
# fetches them, so that it finds them fetched.
set(ROVOS_PRELOADS "<link rel=\"modulepreload\" href=\"rovos.js?build=${ROVOS_BUILD}\">\n")
foreach(file IN ITEMS rovos.wasm LITT.CHR)
  string(APPEND ROVOS_PRELOADS "<link rel=\"preload\" href=\"${file}?build=${ROVOS_BUILD}\" as=\"fetch\" crossorigin>\n")
endforeach()

configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)
configure_file(${SOURCE}/service-worker.js ${SITE}/service-worker.js @ONLY)
set(written ${SITE}/index.html ${SITE}/service-worker.js ${SITE}/main.js)
# Run from the modules' folder, so the bundle names them as they are named there.
execute_process(COMMAND ${ESBUILD} main.js --bundle --format=esm --external:./rovos.js
                        --log-level=warning --outfile=${SITE}/main.js.new
                WORKING_DIRECTORY ${SOURCE}/page RESULT_VARIABLE bundled)
if(NOT bundled EQUAL 0)
  message(FATAL_ERROR "stamp_site.cmake: esbuild could not bundle page/main.js")
endif()
file(READ ${SITE}/main.js.new text)
file(REMOVE ${SITE}/main.js.new)
string(REPLACE "from \"./rovos.js\"" "from \"./rovos.js?build=${ROVOS_BUILD}\"" text "${text}")
if(NOT text MATCHES "rovos\\.js\\?build=")
  message(FATAL_ERROR "stamp_site.cmake: the bundle does not import ./rovos.js")
endif()
file(WRITE ${SITE}/main.js "${text}")
# The modules are in the bundle; a site built before they were keeps none.
list(REMOVE_ITEM modules main.js)
list(TRANSFORM modules PREPEND ${SITE}/)
# page.js was the page's one script before it was made of modules.
file(REMOVE ${modules} ${SITE}/page.js)
# Written anew or not, they are now as new as what they were made from.
file(TOUCH_NOCREATE ${written})
