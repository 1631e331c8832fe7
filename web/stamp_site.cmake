# Names the build of the page in SITE and writes its index.html,
# service-worker.js, main.js, player_worker.js and gif_worker.js (the
# scripts' modules bundled by ESBUILD) from the sources in SOURCE, with the
# examples of EXAMPLES:
#   cmake -DSITE=DIR -DSOURCE=DIR -DEXAMPLES=DIR [-DESBUILD=PROGRAM] -P stamp_site.cmake
# The build's name is a digest of every other file of the page. index.html
# asks for the script, the style, the module and the font with the name
# attached, and the script imports the module and shows the cursors so, so
# a page never takes a file of another build from any cache; the service
# worker keeps this build's files in a cache of that name.
foreach(var SITE SOURCE EXAMPLES)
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
set(named page.css rovos.js rovos.wasm rovos_player.js rovos_player.wasm rovos-replay.js
  rovos-replay.wasm LITT.CHR ${cursors})
file(GLOB icons RELATIVE ${SITE} ${SITE}/rovos-*.png)
list(SORT icons)
# The examples, under their own names, as ?play= asks for them; one no
# longer among the sources leaves the site.
file(GLOB examples RELATIVE ${EXAMPLES} ${EXAMPLES}/*.txt)
list(SORT examples)
list(TRANSFORM examples PREPEND examples/)
file(GLOB copied RELATIVE ${SITE} ${SITE}/examples/*)
list(REMOVE_ITEM copied ${examples})
list(TRANSFORM copied PREPEND ${SITE}/)
if(copied)
  file(REMOVE ${copied})
endif()
set(kept manifest.webmanifest ${icons} ${examples})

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
foreach(file IN ITEMS main.js player_worker.js gif_worker.js LISTS named)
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
set(written ${SITE}/index.html ${SITE}/service-worker.js ${SITE}/main.js ${SITE}/player_worker.js
  ${SITE}/gif_worker.js)
# Each script of the page, bundled with the modules it imports, and the
# module it creates asked for under the build's name. Run from the modules'
# folder, so the bundle names them as they are named there.
foreach(pair main.js:rovos.js player_worker.js:rovos_player.js gif_worker.js:rovos-replay.js)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 script)
  list(GET pair 1 module)
  execute_process(COMMAND ${ESBUILD} ${script} --bundle --format=esm --external:./${module}
                          --log-level=warning --outfile=${SITE}/${script}.new
                  WORKING_DIRECTORY ${SOURCE}/page RESULT_VARIABLE bundled)
  if(NOT bundled EQUAL 0)
    message(FATAL_ERROR "stamp_site.cmake: esbuild could not bundle page/${script}")
  endif()
  file(READ ${SITE}/${script}.new text)
  file(REMOVE ${SITE}/${script}.new)
  string(REPLACE "from \"./${module}\"" "from \"./${module}?build=${ROVOS_BUILD}\"" text "${text}")
  if(NOT text MATCHES "${module}\\?build=")
    message(FATAL_ERROR "stamp_site.cmake: the bundle of ${script} does not import ./${module}")
  endif()
  file(WRITE ${SITE}/${script} "${text}")
endforeach()
# The modules are in the bundle; a site built before they were keeps none.
list(REMOVE_ITEM modules main.js player_worker.js gif_worker.js)
list(TRANSFORM modules PREPEND ${SITE}/)
# page.js was the page's one script before it was made of modules.
file(REMOVE ${modules} ${SITE}/page.js)
# Written anew or not, they are now as new as what they were made from.
file(TOUCH_NOCREATE ${written})
