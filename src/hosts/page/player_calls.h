// The played shell's side of its worker, in one place: every call the page's
// link of the played host makes into the worker's script, each a function of
// Module.player (web/page/player_worker.js). Included by played_page_host.cpp
// alone.
#pragma once

#include <emscripten.h>

#include <cstdint>

// clang-format off
// A mark of the script, at its time in seconds, before PlayerParsed.
EM_JS(void, PlayerMark, (double at, const char* text), {
  Module.player.mark(at, UTF8ToString(text));
});
// The script is read: its fault as one line, or its end and the moments of
// its events in seconds. Answers where the run is to start showing, in the
// script's seconds, or -1: where the shell first settles.
EM_JS(double, PlayerParsed, (const char* error, double end, const double* moments, int count), {
  return Module.player.parsed(error ? UTF8ToString(error) : null, end,
                              count ? HEAPF64.slice(moments >> 3, (moments >> 3) + count) : null);
});
// The speed to play at, and whether to begin paused.
EM_JS(void, PlayerSettings, (double* speed, int* paused), {
  HEAPF64[speed >> 3] = Module.player.speed();
  HEAP32[paused >> 2] = Module.player.paused() ? 1 : 0;
});
// The player's real clock, in microseconds (with an idle limit, its cut waits
// pass at once).
EM_JS(double, PlayerRealMicros, (), { return Module.player.realMicros(); });
// Waits until the real clock reaches until (-1: for ever) or a command comes;
// 1 and the command in command[0..4] (kind, over, held, x, y) and *speed, or 0.
EM_ASYNC_JS(int, PlayerWait, (double until, int* command, double* speed), {
  const c = await Module.player.wait(until);
  if (!c) return 0;
  HEAP32.set([c.kind, c.over ? 1 : 0, c.held || 0, c.x || 0, c.y || 0], command >> 2);
  HEAPF64[speed >> 3] = c.speed || 1;
  return 1;
});
// The rectangle x, y, width, height of the picture as RGBA, copied out of
// the whole picture's pixels, of the script's time t in seconds (live: -1).
EM_JS(void, PlayerShow, (const uint32_t* rgba, int x, int y, int width, int height, double t), {
  const out = new Uint8Array(width * height * 4);
  for (let row = 0; row < height; ++row) {
    const from = rgba + ((y + row) * 640 + x) * 4;
    out.set(HEAPU8.subarray(from, from + width * 4), row * width * 4);
  }
  Module.player.show(out, x, y, width, height, t);
});
EM_JS(void, PlayerConsole, (const char* text, int length), {
  Module.player.console(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
});
// The script has run out; exited: the shell ended with it, with code.
EM_JS(void, PlayerEnded, (int exited, int code), { Module.player.ended(exited !== 0, code); });
EM_JS(void, PlayerTakingOver, (), { Module.player.takingOver(); });
// The shell exited live; it never resumes.
EM_ASYNC_JS(void, PlayerExit, (int code), {
  Module.player.exit(code);
  await new Promise(() => {});
});
// The run has shown its poster, and goes no further.
EM_ASYNC_JS(void, PlayerHold, (), { await new Promise(() => {}); });
// clang-format on
