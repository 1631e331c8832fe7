// The played shell's side of its worker, in one place: every call the played
// host makes into the worker's script, each a function of Module.player
// (web/page/player_worker.js). Times are the script's, in seconds. Included
// by played_page_host.cpp alone.
#pragma once

#include <emscripten.h>

#include <cstdint>

// What PlayerDue answers, and PlayerWaitFor.
enum PlayerDueAnswer : int { kGoOn = 0, kSeekReached = 1, kWaitForIt = 2 };
enum PlayerWaitAnswer : int { kTimeReached = 0, kTakenOver = 1, kLookAgain = 2 };

// clang-format off
// The script is read: its fault as one line, or its end, the moments of its
// events (when the player cuts long waits short) and its marks.
EM_JS(void, PlayerParsed, (const char* error, double end, const double* moments, int count), {
  Module.player.parsed(error ? UTF8ToString(error) : null, end,
                       count ? HEAPF64.slice(moments >> 3, (moments >> 3) + count) : null);
});
// Whether the shell may run on to t at once, has passed the seek's target
// (the picture held is to be shown first), or is to wait for the clock.
EM_JS(int, PlayerDue, (double t), { return Module.player.due(t); });
EM_JS(int, PlayerSeeking, (), { return Module.player.seeking() ? 1 : 0; });
EM_JS(void, PlayerReached, (), { Module.player.reached(); });
EM_JS(void, PlayerSettled, (double t), { Module.player.settled(t); });
EM_ASYNC_JS(int, PlayerWaitFor, (double t), { return await Module.player.waitFor(t); });
// Rows y to y + height of the picture as RGBA, copied.
EM_JS(void, PlayerShow, (const uint32_t* rgba, int y, int height), {
  Module.player.show(HEAPU8.slice(rgba + y * 640 * 4, rgba + (y + height) * 640 * 4), y, height);
});
EM_JS(void, PlayerConsole, (const char* text, int length), {
  Module.player.console(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
});
// The script has ended; resolves only when the viewer takes the shell over.
EM_ASYNC_JS(void, PlayerEnded, (int can_take_over), {
  await Module.player.ended(can_take_over !== 0);
});
// The shell has exited; it never resumes.
EM_ASYNC_JS(void, PlayerExit, (int code), {
  Module.player.exit(code);
  await new Promise(() => {});
});
// The shell is the viewer's now: input is told by setting *waiting to 1.
EM_JS(void, PlayerLive, (int* waiting), {
  Module.player.live(() => { HEAP32[waiting >> 2] = 1; });
});
EM_JS(int, PlayerNextInput, (int* event), {
  const e = Module.player.nextInput();
  if (!e) return 0;
  HEAP32[event >> 2] = e[0];
  HEAP32[(event >> 2) + 1] = e[1];
  HEAP32[(event >> 2) + 2] = e[2];
  return 1;
});
// Resolves at performance.now() >= until, or earlier when input comes and for_input is set.
EM_ASYNC_JS(void, PlayerWait, (double until, int for_input), {
  await Module.player.wait(until, for_input !== 0);
});
// clang-format on
