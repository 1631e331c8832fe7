// The page's rules that need no browser, with Node's own test runner:
// the picture's size, where a pointer lands, the input's moves coalesced,
// the rules of a finger, when the arrow is the browser's cursor, and what a
// stored disk may hold.
//
// Usage: node --test web/test/   (make test runs it through ctest)
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {arrowInside, cursorHotSpot, cursorShows, cursorStyle} from '../page/cursor.js';
import {bytesToText, parseStoredDisk, textToBytes} from '../page/disk_store.js';
import {InputQueue, kLeft, kRight} from '../page/input_queue.js';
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

test('the arrow is the browser\'s cursor only where the browser shows it as the picture would', () => {
  // At factor 2 on a screen of one device pixel a CSS pixel: an arrow of 32 CSS pixels.
  const yes = {factor: 2, ratio: 1, crisp: true, mouse: true, over: true, moved: true,
    visible: true, arrow: true, inside: true, hotX: 1, hotY: 2, ready: true};
  assert.equal(cursorShows(yes), true);
  // [what differs, shown as the cursor]
  const cases = [
    [{factor: 1}, true],
    // Above 32 CSS pixels Chromium may drop it unsaid.
    [{factor: 3}, false],
    [{factor: 4, ratio: 2}, true],
    [{factor: 5, ratio: 2}, false],
    // The hot spot half a CSS pixel in, which the browser would drop.
    [{factor: 3, ratio: 2}, false],
    [{factor: 5, ratio: 2.625}, false],
    [{factor: 3, ratio: 1.5}, true],
    [{factor: 6, ratio: 3}, true],
    [{factor: 8, ratio: 4}, true],
    [{factor: 2, ratio: 2, hotX: 3, hotY: 5}, true],
    [{factor: 1, ratio: 2, hotX: 2, hotY: 4}, true],
    [{factor: 1, ratio: 2}, false],
    // The site has no image beyond 8.
    [{factor: 9, ratio: 5}, false],
    [{factor: 0}, false],
    [{crisp: false}, false],
    // A finger or a pen: drawn.
    [{mouse: false}, false],
    [{over: false}, false],
    // Before the viewer's first move, or after the shell put its pointer somewhere.
    [{moved: false}, false],
    [{visible: false}, false],
    [{arrow: false}, false],
    [{inside: false}, false],
    [{ready: false}, false],
  ];
  for (const [differs, shown] of cases) {
    assert.equal(cursorShows({...yes, ...differs}), shown, JSON.stringify(differs));
  }
});

test('the arrow is inside the picture where none of its pixels is cut', () => {
  // The arrow's pixels from its position: one left, two up, 9 wide and 16 high.
  const arrow = [-1, -2, 9, 16];
  // [x, y] -> inside
  const cases = [
    [[1, 2], true], [[0, 2], false], [[1, 1], false], [[632, 466], true], [[633, 466], false],
    [[632, 467], false], [[320, 240], true], [[639, 479], false],
  ];
  for (const [[x, y], inside] of cases) assert.equal(arrowInside(x, y, ...arrow), inside, `${x}, ${y}`);
});

test('the cursor\'s image is given at the device ratio, its hot spot in whole CSS pixels', () => {
  // [factor, ratio] -> the hot spot of the arrow's (1, 2) in CSS pixels
  const cases = [
    [[1, 1], [1, 2]], [[2, 1], [2, 4]], [[4, 2], [2, 4]], [[3, 1.5], [2, 4]], [[6, 3], [2, 4]],
    [[3, 2], null], [[5, 2.625], null], [[2, 3], null],
  ];
  for (const [[factor, ratio], at] of cases) assert.deepEqual(cursorHotSpot(factor, ratio, 1, 2), at, `${factor} at ${ratio}`);
  assert.equal(cursorStyle('a.png', 1.5, [2, 4]), 'image-set(url("a.png") 1.5x) 2 4, default');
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
