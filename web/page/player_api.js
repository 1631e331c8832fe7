// The player driven from the page that embeds this one, across the iframe
// with postMessage: the same calls and events as window.rovosPlayer.
//
// The parent sends {rovos: CALL, id, seconds}, CALL one of play, pause,
// seek (to seconds), takeOver and get; each is answered, to the origin it
// came from, with {rovos: 'answer', id, call, currentTime, duration, error}
// (error: the call's failure, or null). The player's events come as
// {rovos: 'event', type, detail, currentTime, duration}, type one of load,
// play, pause, end, marker (detail {text, time}) and takeover.
//
// Only the window this page is framed in is listened to, whatever its site:
// any page may embed the player. The events go to the parent's origin as the
// browser names it, or, once the parent has sent a call, to that call's.
export const kCalls = ['play', 'pause', 'seek', 'takeOver', 'get'];
export const kEvents = ['load', 'play', 'pause', 'end', 'marker', 'takeover'];

// What a call asks of the player, or the reason it is refused.
export function callOf(data) {
  if (!data || typeof data !== 'object' || typeof data.rovos !== 'string') return null;
  if (!kCalls.includes(data.rovos)) return {error: `no such call: ${data.rovos}`};
  if (data.rovos === 'seek' && !Number.isFinite(data.seconds)) return {error: 'seek needs seconds'};
  return {call: data.rovos, seconds: data.seconds};
}

// The origin to post to for a message from origin: an opaque one (a
// sandboxed parent) cannot be named, and only the parent's window gets it.
export function replyOrigin(origin) {
  return origin && origin !== 'null' ? origin : '*';
}

function place(player) {
  return {currentTime: player.currentTime, duration: player.duration};
}

function parentOrigin(win) {
  const named = win.location.ancestorOrigins?.[0];
  if (named) return named;
  try {
    return win.document.referrer ? new URL(win.document.referrer).origin : null;
  } catch (e) {
    return null;
  }
}

export function answerParent(player, win = window) {
  if (!player || win.parent === win) return;
  let eventsTo = parentOrigin(win);
  for (const type of kEvents) {
    player.addEventListener(type, (event) => {
      if (!eventsTo) return;
      const marker = type === 'marker' && event.detail;
      const detail = marker ? {text: String(marker.text), time: Number(marker.time)} : null;
      win.parent.postMessage({rovos: 'event', type, detail, ...place(player)}, replyOrigin(eventsTo));
    });
  }
  // The calls are carried out one after another, in the order they came.
  let calls = Promise.resolve();
  win.addEventListener('message', (event) => {
    if (event.source !== win.parent) return;
    const asked = callOf(event.data);
    if (!asked) return;
    calls = calls.then(() => {
      eventsTo = event.origin;
      return carryOut(player, asked);
    }).then((error) => {
      const answer = {rovos: 'answer', id: event.data.id ?? null, call: event.data.rovos, error, ...place(player)};
      event.source.postMessage(answer, replyOrigin(event.origin));
    });
  });
}

// The call's failure as a line, or null.
async function carryOut(player, asked) {
  if (asked.error) return asked.error;
  try {
    if (asked.call === 'seek') {
      await player.seek(asked.seconds);
    } else if (asked.call !== 'get') {
      await player[asked.call]();
    }
    return null;
  } catch (e) {
    return String(e?.message ?? e);
  }
}
