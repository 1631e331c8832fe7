// The player's rules of time (pure): a time as a link writes it, the speeds
// it plays at, the script's time and the timeline's when long waits are cut
// short, and a point of the timeline as a time.

export const kSlowest = 0.25;
export const kFastest = 8;
// As the window's player offers them.
export const kSpeeds = [0.25, 0.5, 1, 2, 4, 8];
// The arrow keys step this far; with Shift, the short step.
export const kStepSeconds = 5;
export const kShortStepSeconds = 0.1;

// Seconds from "25", "2.5", "1:05" or "1:02:03"; null for anything else.
export function parseTime(text) {
  if (typeof text !== 'string') return null;
  const parts = text.trim().split(':');
  if (parts.length > 3) return null;
  let seconds = 0;
  for (let i = 0; i < parts.length; ++i) {
    const last = i === parts.length - 1;
    const pattern = last ? /^\d+(\.\d+)?$/ : /^\d+$/;
    if (!pattern.test(parts[i])) return null;
    const value = Number(parts[i]);
    // Minutes and seconds after the first part stay below 60.
    if (i > 0 && value >= 60) return null;
    seconds = seconds * 60 + value;
  }
  return Number.isFinite(seconds) ? seconds : null;
}

// "m:ss" (or "h:mm:ss"), tenths shown when asked.
export function formatTime(seconds, tenths = false) {
  const whole = Math.max(0, seconds);
  const s = tenths ? Math.floor(whole * 10) / 10 : Math.floor(whole);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const rest = s % 60;
  const secs = tenths ? rest.toFixed(1).padStart(4, '0') : String(Math.floor(rest)).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${secs}` : `${m}:${secs}`;
}

// A speed held to what the player plays at; anything not a number is 1.
export function clampSpeed(speed) {
  const value = Number(speed);
  if (!Number.isFinite(value) || value <= 0) return 1;
  return Math.min(kFastest, Math.max(kSlowest, value));
}

// The next speed up or down the list from speed.
export function stepSpeed(speed, up) {
  const faster = kSpeeds.find((s) => s > speed + 1e-9);
  const slower = [...kSpeeds].reverse().find((s) => s < speed - 1e-9);
  return up ? (faster ?? kFastest) : (slower ?? kSlowest);
}

// The timeline of a script whose waits longer than idle seconds pass as if
// they lasted idle seconds. moments: the script's times of events in
// seconds, in order. The shell still lives through the whole of each wait:
// only the player's clock runs through the cut part at once.
export class Timeline {
  constructor(moments, end, idle) {
    this.end = end;
    // Each cut: [where it starts in the script's time, how much is cut].
    this.cuts = [];
    const limit = Number(idle);
    if (Number.isFinite(limit) && limit > 0) {
      let before = 0;
      for (const at of [...moments, end]) {
        if (at - before > limit) this.cuts.push([before + limit, at - before - limit]);
        before = Math.max(before, at);
      }
    }
    this.duration = this.toPlay(end);
  }

  // The timeline's time of the script's time t.
  toPlay(t) {
    let cut = 0;
    for (const [from, length] of this.cuts) {
      if (t <= from) break;
      cut += Math.min(length, t - from);
    }
    return t - cut;
  }

  // The script's time of the timeline's p: within a cut, its end.
  toScript(p) {
    let t = p;
    for (const [from, length] of this.cuts) {
      if (t < from) break;
      t += length;
    }
    return Math.min(t, this.end);
  }
}

// The time at x on a timeline drawn from left, width wide, of duration seconds.
export function timeAt(x, left, width, duration) {
  if (!(width > 0)) return 0;
  const fraction = Math.min(1, Math.max(0, (x - left) / width));
  return fraction * duration;
}

// The real milliseconds, at speed, from the timeline's time at until the
// controls show something else: the time's next whole second, or the bar's
// next of its pixels along duration; never less than a display refresh.
export function untilShownChanges(at, duration, pixels, speed) {
  const toSecond = Math.floor(at) + 1 - at;
  const perPixel = duration > 0 && pixels > 0 ? duration / pixels : 0;
  const toPixel = perPixel > 0 ? perPixel - (at % perPixel) : toSecond;
  return Math.max(1000 / 60, (Math.min(toSecond, toPixel) / speed) * 1000);
}
