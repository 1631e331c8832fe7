# Lays out what a Windows user gets, in STAGE: the programs, the font, a
# config.cfg of the cyan desktop, so that the unzipped folder is one the
# shell runs in, the README of the Windows programs and the licence as text
# with Windows' line ends, and the examples.
# Run as cmake -DSTAGE=... -DTOP=... -DHERE=... -DBUILD=... -P stage.cmake.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/examples)
file(COPY ${BUILD}/rovos.exe ${BUILD}/rovos.com ${BUILD}/rovos-replay.exe ${BUILD}/LITT.CHR
  DESTINATION ${STAGE})
file(WRITE ${STAGE}/config.cfg "3\r\n")
foreach(pair "${HERE}/README.txt:README.txt" "${TOP}/LICENSE:LICENSE.txt")
  string(REGEX MATCH "^(.*):([^:]*)$" pair ${pair})
  set(from ${CMAKE_MATCH_1})
  set(to ${CMAKE_MATCH_2})
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${STAGE}/${to} "${text}")
endforeach()
file(GLOB examples ${TOP}/examples/*.txt)
file(COPY ${examples} DESTINATION ${STAGE}/examples)
