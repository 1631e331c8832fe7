# Names the build of the page in SITE and writes its index.html,
# service-worker.js and the script's modules from the sources in SOURCE:
#   cmake -DSITE=DIR -DSOURCE=DIR -P stamp_site.cmake
# The build's name is a digest of every other file of the page. index.html
# asks for the script, the style, the module and the font with the name
# attached, and each of the script's modules imports the others so, so a
# page never takes a file of another build from any cache; the service
# worker keeps this build's files in a cache of that name.
foreach(var SITE SOURCE)
  if(NOT IS_DIRECTORY "${${var}}")
    message(FATAL_ERROR "stamp_site.cmake: ${var} is not a folder: '${${var}}'")
  endif()
  get_filename_component(${var} "${${var}}" ABSOLUTE)
endforeach()

# Fetched with the build's name; the manifest and icons are fetched by the
# browser under their own names.
file(GLOB modules RELATIVE ${SOURCE}/page ${SOURCE}/page/*.js)
list(SORT modules)
set(named page.css rovos.js rovos.wasm LITT.CHR)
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
foreach(file IN LISTS named modules)
  string(APPEND cached ",\n  '${file}?build=${ROVOS_BUILD}'")
endforeach()
foreach(file IN LISTS kept)
  string(APPEND cached ",\n  '${file}'")
endforeach()
set(ROVOS_CACHED_FILES "${cached}")

# The page asks for all its modules at once, not one import after another.
set(ROVOS_PRELOADS "")
foreach(file IN ITEMS rovos.js LISTS modules)
  string(APPEND ROVOS_PRELOADS "<link rel=\"modulepreload\" href=\"${file}?build=${ROVOS_BUILD}\">\n")
endforeach()

configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)
configure_file(${SOURCE}/service-worker.js ${SITE}/service-worker.js @ONLY)
set(written ${SITE}/index.html ${SITE}/service-worker.js)
foreach(file IN LISTS modules)
  file(READ ${SOURCE}/page/${file} text)
  string(REGEX REPLACE "(import|from) '\\./([A-Za-z0-9_]+\\.js)'" "\\1 './\\2?build=${ROVOS_BUILD}'"
         text "${text}")
  file(WRITE ${SITE}/${file} "${text}")
  list(APPEND written ${SITE}/${file})
endforeach()
# Written anew or not, they are now as new as what they were made from.
file(TOUCH_NOCREATE ${written})
