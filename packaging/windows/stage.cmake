# Lays out what a Windows user gets, in STAGE: the programs, the font, the
# README and the licence as text with Windows' line ends, and the examples.
# Run as cmake -DSTAGE=... -DTOP=... -DBUILD=... -P stage.cmake.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/examples)
file(COPY ${BUILD}/rovos.exe ${BUILD}/rovos-replay.exe ${BUILD}/LITT.CHR DESTINATION ${STAGE})
foreach(pair "README.md:README.txt" "LICENSE:LICENSE.txt")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${TOP}/${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${STAGE}/${to} "${text}")
endforeach()
file(GLOB examples ${TOP}/examples/*.txt)
file(COPY ${examples} DESTINATION ${STAGE}/examples)
