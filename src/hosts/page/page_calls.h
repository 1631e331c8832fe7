// The page's side of its host, in one place: every call the host makes into
// the page's script, each a function of Module.page (web/page/main.js, whose
// README lists who answers each). Each is defined here, as emscripten defines
// a call into JavaScript, so this is included by web_host.cpp alone.
// web/test/page_units.test.mjs holds these names, main.js's page and the
// README's list to one another.
#pragma once

#include <emscripten.h>

#include <cstdint>

#include "platform/graphics/picture_changes.h"

// clang-format off
// The page tells of input by setting *waiting to 1, of the "Nahrat"
// control pressed by setting *record_asked, of "Znacka" by setting
// *mark_asked, and of a change of its own that may change how it shows the
// pointer by setting *pointer_again.
EM_JS(void, PageAttach, (int* waiting, int* record_asked, int* mark_asked, int* pointer_again), {
  Module.page.attach(() => { HEAP32[waiting >> 2] = 1; }, () => { HEAP32[record_asked >> 2] = 1; },
                     () => { HEAP32[mark_asked >> 2] = 1; }, () => { HEAP32[pointer_again >> 2] = 1; });
});
EM_JS(void, PageOpenDisplay, (), { Module.page.openDisplay(); });
EM_JS(void, PageCloseDisplay, (), { Module.page.closeDisplay(); });
// The whole picture as RGBA, and the rectangles of it that changed.
EM_JS(void, PageShow, (const uint32_t* rgba, int width, int height, const ChangedRect* rects, int count), {
  const picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
  const changed = [];
  for (let i = 0; i < count; ++i) {
    const at = (rects >> 2) + 4 * i;
    changed.push([HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]]);
  }
  Module.page.show(picture, changed);
});
// The shell's pointer at (x, y), shown or hidden, the site's arrow or not,
// covering left, top, width, height from its position's pixel, which is
// (hot_x, hot_y) in its square: 1 when the page shows it as the browser's
// cursor, 0 when the canvas must draw it.
EM_JS(int, PagePointer, (int x, int y, int visible, int arrow, int left, int top, int width, int height, int hot_x, int hot_y), {
  return Module.page.pointer(x, y, visible !== 0, arrow !== 0, left, top, width, height, hot_x, hot_y);
});
// The shell put its pointer somewhere itself, away from the viewer's cursor.
EM_JS(void, PageWarped, (), { Module.page.warped(); });
// The oldest input event not yet taken, as x, y and the buttons held; 0 when none.
EM_JS(int, PageNextInput, (int* event), {
  const e = Module.page.nextInput();
  if (!e) return 0;
  HEAP32[event >> 2] = e[0];
  HEAP32[(event >> 2) + 1] = e[1];
  HEAP32[(event >> 2) + 2] = e[2];
  return 1;
});
// Resolves at performance.now() >= until, or earlier when input comes and for_input is set.
EM_ASYNC_JS(void, PageWait, (double until, int for_input), {
  await Module.page.wait(until, for_input !== 0);
});
EM_JS(void, PageConsole, (const char* text, int length), {
  Module.page.console(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
});
// The number of the next recording, counted on from the page's last visit.
EM_JS(int, PageRecordingNumber, (), { return Module.page.recordingNumber(); });
// The script being written, by its name in the working directory.
EM_JS(void, PageRecordingStarted, (const char* script, int length), {
  Module.page.recordingStarted(String.fromCharCode.apply(null, HEAPU8.subarray(script, script + length)));
});
// The script is complete, and the GIF's bytes are copied; no script: the
// recording could not start.
EM_JS(void, PageRecordingDone, (const uint8_t* gif, int size), {
  Module.page.recordingDone(size ? HEAPU8.slice(gif, gif + size) : null);
});
// A longest movie the page sets, in bytes, or 0; asked as a recording starts.
EM_JS(double, PageLongestMovie, (), { return Module.page.longestMovieBytes || 0; });
// The recording was stopped at its longest.
EM_JS(void, PageRecordingFull, (), { Module.page.recordingFull(); });
// The page shows the end and a way to start again; the program never resumes.
EM_ASYNC_JS(void, PageExit, (int code), {
  Module.page.exit(code);
  await new Promise(() => {});
});
// clang-format on
