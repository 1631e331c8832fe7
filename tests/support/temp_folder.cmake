# The tests' own temporary folder (TMPDIR of every test): MODE=make empties it
# before the tests, MODE=check fails, naming what is there, when a test left
# anything in it.
if(MODE STREQUAL "make")
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${FOLDER})
elseif(MODE STREQUAL "check")
  file(GLOB left LIST_DIRECTORIES true RELATIVE ${FOLDER} ${FOLDER}/*)
  if(left)
    list(JOIN left " " left)
    message(FATAL_ERROR "the tests left in ${FOLDER}: ${left}")
  endif()
else()
  message(FATAL_ERROR "MODE must be make or check")
endif()
