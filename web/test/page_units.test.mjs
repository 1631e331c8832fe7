// The page's rules that need no browser, with Node's own test runner:
// the picture's size, where a pointer lands, the input's moves coalesced,
// the rules of a finger, what a stored disk may hold, and the player's time.
//
// Usage: node --test web/test/   (make test runs it through ctest)
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {bytesToText, parseStoredDisk, textToBytes} from '../page/disk_store.js';
import {InputQueue, kLeft, kRight} from '../page/input_queue.js';
import {clampSpeed, formatTime, parseTime, stepSpeed, timeAt, Timeline} from '../page/player_time.js';
import {crispPlace, pictureAt, pictureSize} from '../page/scale.js';
import {Finger, kClickMs, kHoldMs, kHoldRadius} from '../page/touch.js';

test('the picture is scaled by whole device pixels where that fills four fifths of a side', () => {
  // [space w, h, device ratio] -> [width, height, smooth]
  const cases = [
    [[1300, 992, 1], [1280, 960, false]],
    [[1000, 732, 1], [976, 732, true]],
    [[700, 532, 1], [640, 480, false]],
    // Once the picture would fill 77 % of each side: smooth.
    [[830, 625, 1], [830, 622.5, true]],
    [[800, 600, 1], [640, 480, false]],
    [[390, 816, 3], [390, 292.5, true]],
    // Twice the picture in device pixels, on a screen of 2 device pixels a CSS pixel.
    [[640, 480, 2], [640, 480, false]],
    [[1280, 960, 1.5], [1280, 960, false]],
    // Too small for one whole factor: smooth.
    [[320, 240, 1], [320, 240, true]],
  ];
  for (const [[w, h, ratio], [width, height, smooth]] of cases) {
    assert.deepEqual(pictureSize(w, h, ratio), {width, height, smooth}, `${w}x${h} at ${ratio}`);
  }
});

test('a crisp picture starts in the middle of its space on a whole device pixel', () => {
  // [space w, h, device ratio, factor] -> its corner in device pixels
  const cases = [
    [[1300, 984, 1, 2], [10, 12]],
    // Half a device pixel over: to the right and down.
    [[701, 511, 2, 2], [61, 31]],
    [[844, 354, 3, 2], [626, 51]],
    [[915, 376, 2.625, 2], [561, 14]],
    [[1280, 764, 1.5, 2], [320, 93]],
    // A space a hair too small for the factor: at its corner.
    [[426, 320, 3, 2], [0, 0]],
  ];
  for (const [[w, h, ratio, factor], place] of cases) {
    assert.deepEqual(crispPlace(w, h, ratio, factor), place, `${w}x${h} at ${ratio} by ${factor}`);
  }
});

test('a point of the page is the picture pixel under it, held to the edges', () => {
  const box = {left: 10, top: 20, width: 1280, height: 960};
  assert.deepEqual(pictureAt(10, 20, box), [0, 0]);
  assert.deepEqual(pictureAt(11.9, 21.9, box), [0, 0]);
  assert.deepEqual(pictureAt(12, 22, box), [1, 1]);
  assert.deepEqual(pictureAt(1289.9, 979.9, box), [639, 479]);
  assert.deepEqual(pictureAt(-50, 5000, box), [0, 479]);
});

test('moves in a row come to the latest; a button change keeps its place', () => {
  const queue = new InputQueue();
  queue.push(1, 1, 0);
  queue.push(2, 2, 0);
  queue.push(3, 3, kLeft);
  queue.push(4, 4, kLeft);
  queue.push(5, 5, kLeft);
  queue.push(6, 6, 0);
  assert.deepEqual(queue.events, [[2, 2, 0], [3, 3, kLeft], [5, 5, kLeft], [6, 6, 0]]);
  // A move after what was taken is not folded into it.
  assert.deepEqual(queue.shift(), [2, 2, 0]);
  assert.equal(queue.length, 3);
  assert.equal(queue.held, 0);
});

// A clock of its own for the finger's timers.
function fakeTimers() {
  let now = 0;
  let next = 1;
  const timers = new Map();
  return {
    setTimeout: (f, ms) => {
      timers.set(next, [now + ms, f]);
      return next++;
    },
    clearTimeout: (id) => timers.delete(id),
    advance(ms) {
      const until = now + ms;
      for (;;) {
        const due = [...timers].filter(([, [at]]) => at <= until).sort((a, b) => a[1][0] - b[1][0])[0];
        if (!due) break;
        timers.delete(due[0]);
        now = due[1][0];
        due[1][1]();
      }
      now = until;
    },
  };
}

function fingerWith() {
  const pressed = [];
  const timers = fakeTimers();
  const finger = new Finger((x, y, buttons) => pressed.push([x, y, buttons]), timers);
  return {finger, timers, pressed};
}

test('a finger held still is the right button where it landed, until it lifts', () => {
  const {finger, timers, pressed} = fingerWith();
  finger.down(10, 10, 100, 100);
  timers.advance(kHoldMs - 1);
  // Moved within the radius: still undecided.
  finger.move(12, 10, 100 + kHoldRadius, 100);
  assert.deepEqual(pressed, [[10, 10, 0]]);
  timers.advance(1);
  assert.deepEqual(pressed.at(-1), [10, 10, kRight]);
  finger.move(30, 30, 200, 200);
  finger.up(30, 30, true);
  assert.deepEqual(pressed.slice(2), [[30, 30, kRight], [30, 30, 0]]);
});

test('a finger that lifts sooner is a left click where it landed, held as long as a click', () => {
  const {finger, timers, pressed} = fingerWith();
  finger.down(10, 10, 100, 100);
  timers.advance(50);
  finger.up(11, 11, true);
  assert.deepEqual(pressed, [[10, 10, 0], [10, 10, kLeft]]);
  timers.advance(kClickMs - 1);
  assert.equal(pressed.length, 2);
  timers.advance(1);
  assert.deepEqual(pressed.at(-1), [10, 10, 0]);
  // Nothing comes of the hold's timer after the lift.
  timers.advance(kHoldMs);
  assert.equal(pressed.length, 3);
});

test('a finger that moves further first is the left button, pressed where it landed', () => {
  const {finger, timers, pressed} = fingerWith();
  finger.down(10, 10, 100, 100);
  finger.move(20, 10, 100 + kHoldRadius + 1, 100);
  assert.deepEqual(pressed, [[10, 10, 0], [10, 10, kLeft], [20, 10, kLeft]]);
  timers.advance(kHoldMs);
  assert.equal(pressed.length, 3, 'the hold became the right button after the move');
  finger.up(20, 10, true);
  assert.deepEqual(pressed.at(-1), [20, 10, 0]);
});

test('a finger taken over by the browser before it decided presses nothing', () => {
  const {finger, timers, pressed} = fingerWith();
  finger.down(10, 10, 100, 100);
  finger.up(10, 10, false);
  timers.advance(kHoldMs + kClickMs);
  assert.deepEqual(pressed, [[10, 10, 0]]);
});

test('a new finger ends the click of the one before at once', () => {
  const {finger, pressed} = fingerWith();
  finger.down(10, 10, 100, 100);
  finger.up(10, 10, true);
  finger.down(50, 50, 300, 300);
  assert.deepEqual(pressed, [[10, 10, 0], [10, 10, kLeft], [10, 10, 0], [50, 50, 0]]);
});

test('a stored disk is read only when it is an object of plain names and strings of bytes', () => {
  assert.deepEqual(parseStoredDisk('{"config.cfg":"1\\r\\n","A.TXT":""}'), [['config.cfg', '1\r\n'], ['A.TXT', '']]);
  // The font is served with the page, never taken from storage.
  assert.deepEqual(parseStoredDisk('{"LITT.CHR":"x","config.cfg":"3"}'), [['config.cfg', '3']]);
  assert.deepEqual(parseStoredDisk('{}'), []);
  const bad = ['{"config.cfg":null}', '{"config.cfg":3}', '{"..":"1"}', '{".":"1"}', '{"":"1"}',
    '{"a/b":"1"}', '{"/etc":"1"}', '{"a\\u0000b":"1"}', '{"config.cfg":"\\u0100"}', '[]', '["1"]',
    'null', '3', '"text"', '{', ''];
  // What the module's file system cannot hold: the names of Object.prototype.
  for (const name of Object.getOwnPropertyNames(Object.prototype)) {
    bad.push(JSON.stringify({'config.cfg': '1\r\n', [name]: 'x'}));
  }
  bad.push('{"config.cfg":"1\\r\\n","__proto__":{"x":"1"}}', '{"__proto__":"x"}');
  for (const text of bad) assert.equal(parseStoredDisk(text), null, text);
  // Names that only look like them are plain.
  assert.deepEqual(parseStoredDisk('{"HASOWNPROPERTY":"x","proto":"y"}'), [['HASOWNPROPERTY', 'x'], ['proto', 'y']]);
});

test('bytes are kept one character a byte, every byte value', () => {
  const bytes = Uint8Array.from({length: 20000}, (_, i) => i % 256);
  assert.deepEqual(textToBytes(bytesToText(bytes)), bytes);
});

test('the host calls into the page only what main.js gives it and the README lists', async () => {
  const {readFile} = await import('node:fs/promises');
  const read = (path) => readFile(new URL(path, import.meta.url), 'utf8');
  const names = (text, pattern) => [...new Set([...text.matchAll(pattern)].map((m) => m[1]))].sort();
  const called = names(await read('../../src/hosts/page/page_calls.h'), /Module\.page\.(\w+)/g);
  const main = await read('../page/main.js');
  const pageObject = main.slice(main.indexOf('const page = {'), main.indexOf('\n};', main.indexOf('const page = {')));
  const given = names(pageObject, /^ {2}(\w+)[(:,]/gm);
  const listed = names(await read('../page/README.md'), /^\| `(\w+)` \|/gm);
  assert.deepEqual(given, called);
  assert.deepEqual(listed, called);
});

test('a link\'s time is seconds or minutes and seconds', () => {
  const cases = [['25', 25], ['2.5', 2.5], ['0', 0], ['1:05', 65], ['12:00', 720], ['1:02:03', 3723],
    [' 7 ', 7], ['1:60', null], ['1:2:3:4', null], ['-3', null], ['1e3', null], ['', null], ['a', null],
    [':30', null], ['1:', null], ['0x10', null], [undefined, null]];
  for (const [text, seconds] of cases) assert.equal(parseTime(text), seconds, String(text));
  assert.equal(formatTime(0), '0:00');
  assert.equal(formatTime(65.9), '1:05');
  assert.equal(formatTime(3723), '1:02:03');
  assert.equal(formatTime(5.25, true), '0:05.2');
});

test('the speed stays within a quarter and eight times, and steps along its list', () => {
  const cases = [['2', 2], [0.1, 0.25], [100, 8], ['x', 1], [-1, 1], [0, 1], [null, 1], [1.5, 1.5]];
  for (const [given, speed] of cases) assert.equal(clampSpeed(given), speed, String(given));
  assert.equal(stepSpeed(1, true), 1.5);
  assert.equal(stepSpeed(1, false), 0.5);
  assert.equal(stepSpeed(3, true), 4);
  assert.equal(stepSpeed(8, true), 8);
  assert.equal(stepSpeed(0.25, false), 0.25);
});

test('waits longer than the idle limit pass as if they lasted it, both ways of the timeline', () => {
  // Events at 0.5, 1, 11 and 12 s, the script ending at 30: waits of 10 s and 18 s, limited to 2.
  const limited = new Timeline([0.5, 1, 11, 12], 30, 2);
  assert.equal(limited.duration, 1 + 2 + 1 + 2);
  // [script time, timeline time]
  const cases = [[0, 0], [1, 1], [2, 2], [3, 3], [7, 3], [11, 3], [11.5, 3.5], [12, 4], [14, 6], [30, 6]];
  for (const [script, play] of cases) assert.equal(limited.toPlay(script), play, `toPlay ${script}`);
  // A time at the end of a cut is the script's time after the whole wait.
  for (const [play, script] of [[0, 0], [1, 1], [2.5, 2.5], [3, 11], [3.5, 11.5], [5, 13], [6, 30], [9, 30]]) {
    assert.equal(limited.toScript(play), script, `toScript ${play}`);
  }
  // No limit, or none given: the script's own time.
  for (const idle of [null, 0, undefined, 'x']) {
    const straight = new Timeline([0.5, 1, 11, 12], 30, idle);
    assert.equal(straight.duration, 30);
    assert.equal(straight.toScript(20), 20);
  }
});

test('a point of the timeline is its share of the length, held to the ends', () => {
  const cases = [[100, 0], [150, 30], [300, 120], [50, 0], [400, 120]];
  for (const [x, time] of cases) assert.equal(timeAt(x, 100, 200, 120), time, `x ${x}`);
  assert.equal(timeAt(150, 100, 0, 120), 0);
});
