// The page makes movies of played scripts and keeps no pictures of them: a
// shot is looked at as everywhere, so the movie is the same, and no file
// comes of it.
#include "programs/rovos-replay/pictures.h"

bool WritePicture(const std::string&, const uint8_t*, int, std::string&) {
  return true;
}
