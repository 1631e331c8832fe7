// The page's rules that need no browser, with Node's own test runner:
// the picture's size, where a pointer lands, the input's moves coalesced,
// the rules of a finger, when the arrow is the browser's cursor, what a
// stored disk may hold, the player's time, a recording's links and the
// player's calls across an iframe.
//
// Usage: node --test web/test/   (make test runs it through ctest)
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {arrowInside, cursorHotSpot, cursorShows, cursorStyle} from '../page/cursor.js';
import {bytesToText, parseStoredDisk, textToBytes} from '../page/disk_store.js';
import {InputQueue, kLeft, kRight} from '../page/input_queue.js';
import {
  base64urlToBytes, bytesToBase64url, kLongestLinkedScript, kLongestUnpackedScript, linkedScript,
  linkOfScript, playAddress, playerOptions, scriptFragment, scriptOfFragment,
} from '../page/links.js';
import {answerParent, callOf, replyOrigin} from '../page/player_api.js';
import {clampSpeed, formatTime, parseTime, stepSpeed, timeAt, Timeline, untilShownChanges} from '../page/player_time.js';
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

test('base64url both ways, every length and byte value, padding or none, and + / read as - _', () => {
  for (let length = 0; length < 70; ++length) {
    const bytes = Uint8Array.from({length}, (_, i) => (i * 97 + length) % 256);
    const text = bytesToBase64url(bytes);
    assert.equal(text, Buffer.from(bytes).toString('base64url'), `length ${length}`);
    assert.deepEqual(base64urlToBytes(text), bytes, `length ${length}`);
    assert.deepEqual(base64urlToBytes(Buffer.from(bytes).toString('base64')), bytes, `padded, length ${length}`);
  }
  for (const bad of ['A', 'AAAAA', 'AA AA', 'AA.A', 'AA%2B', 'ÁAAA', 'AA=A']) assert.equal(base64urlToBytes(bad), null, bad);
});

test('a script carried in a link: gzip as the shell command makes it, read back whole', async () => {
  const {gzipSync} = await import('node:zlib');
  const script = 'date 2026-12-21\ntime 10:30\nconfig "3\\r\\n"\nwait 800\nmove 22 470\nclick 22 470\nwait 600\n';
  // gzip -c s.txt | base64 -w0 | tr '+/' '-_' | tr -d '='
  const fromShell = gzipSync(script).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  assert.equal(await scriptOfFragment(fromShell), script);
  const fragment = await scriptFragment(script);
  assert.match(fragment, /^script=[A-Za-z0-9_-]+$/);
  assert.equal(await scriptOfFragment(fragment.slice('script='.length)), script);
  const link = await linkOfScript(script, 'https://rovos.example/demo/?play=x.txt&embed=1#t=3');
  assert.equal(link, `https://rovos.example/demo/#${fragment}`);
  assert.deepEqual(linkedScript(link), {packed: fragment.slice('script='.length)});
});

test('a link\'s script is refused beyond the length the page states, and when it is no gzip of text', async () => {
  const {gzipSync} = await import('node:zlib');
  const b64 = (bytes) => Buffer.from(bytes).toString('base64url');
  const refusals = [
    ['A'.repeat(kLongestLinkedScript + 1), /pridlhy: \d+ znakov, najviac 1048576/],
    ['', /nie je v base64url/],
    ['AAAAA', /nie je v base64url/],
    [b64(Buffer.from('move 1 1\n')), /nie je to gzip/],
    [b64(gzipSync(Buffer.from([0xff, 0xfe, 0x00]))), /nie je to gzip textu/],
    // A small link that unpacks past what a recording could: refused as it unpacks.
    [b64(gzipSync(Buffer.alloc(kLongestUnpackedScript + 1, 0x20))), /rozbali na viac ako 64 MiB/],
  ];
  for (const [packed, line] of refusals) {
    await assert.rejects(scriptOfFragment(packed), line, packed.slice(0, 20));
  }
  // A script that does not fit gets no link.
  const {randomBytes} = await import('node:crypto');
  const noise = randomBytes((kLongestLinkedScript * 3) / 4 + 3).toString('base64');
  assert.equal(await linkOfScript(noise, 'https://rovos.example/'), null);
});

test('ten minutes of a hand\'s steady motion as the page records it fits in a link', async () => {
  // 100 moves a second, each wait a real one of 8 to 12 ms, the radius drifting.
  let script = '# R.O.V. OS session recorded 2026-12-21 10:30:00\ntime 10:30:00\ndate 2026-12-21\nconfig "3\\r\\n"\n';
  let seed = 1;
  for (let i = 0; i < 60000; ++i) {
    const angle = (2 * Math.PI * i) / 100;
    const radius = 1 + 0.3 * Math.sin(i / 997);
    seed = (seed * 1103515245 + 12345) % 2147483648;
    script += `move ${Math.trunc(320 + 160 * radius * Math.cos(angle))} ${Math.trunc(240 + 120 * radius * Math.sin(angle))}\nwait ${8 + (seed % 5)}\n`;
  }
  const link = await linkOfScript(script, 'https://rovos.example/');
  assert.ok(link, 'no link');
  assert.equal(await scriptOfFragment(linkedScript(link).packed), script);
});

test('?play= opens a script of the page\'s own site only', () => {
  const page = 'https://rovos.example/demo/index.html?play=x';
  const same = [
    ['examples/tour.txt', 'https://rovos.example/demo/examples/tour.txt'],
    ['/other/s.txt', 'https://rovos.example/other/s.txt'],
    ['../s.txt#x', 'https://rovos.example/s.txt'],
    ['https://rovos.example/a.txt?x=1', 'https://rovos.example/a.txt?x=1'],
  ];
  for (const [address, url] of same) assert.equal(playAddress(address, page).href, url, address);
  const other = [
    ['https://evil.example/s.txt', /inej stranky sa neprehra: https:\/\/evil\.example nie je https:\/\/rovos\.example/],
    ['//evil.example/s.txt', /inej stranky/],
    ['http://rovos.example/s.txt', /inej stranky/],
    ['https://rovos.example:8443/s.txt', /inej stranky/],
    ['data:text/plain,move%201%201', /inej stranky/],
    ['javascript:alert(1)', /inej stranky/],
    ['http://[::1', /neda precitat/],
  ];
  for (const [address, line] of other) assert.throws(() => playAddress(address, page), line, address);
});

test('a link\'s player parameters: t and poster in seconds or m:ss, speed, loop, autoplay, idle', () => {
  const cases = [
    ['?play=a.txt', {}],
    ['?play=a.txt&t=25&speed=2', {t: 25, speed: 2}],
    ['?t=1:05&poster=npt:0:07.5&idle=2', {t: 65, poster: 7.5, idle: 2}],
    ['?t=1:02:03&loop&autoplay=1', {t: 3723, loop: true, autoplay: true}],
    ['?loop=0&autoplay=false', {loop: false, autoplay: false}],
    // The player's speeds run from 0.25 to 8 times.
    ['?speed=100', {speed: 8}],
    ['?speed=0.1', {speed: 0.25}],
    // What cannot be read is left out.
    ['?t=1:75&speed=fast&speed2=3&idle=0&loop=maybe&poster=-3&speed=0', {}],
    ['?t=&idle=-1&speed=', {}],
    // The fragment's parameters win over the query's.
    ['?t=5&speed=2#t=1:00&script=H4sI', {t: 60, speed: 2}],
    ['#speed=0.5&loop=1&script=H4sI', {speed: 0.5, loop: true}],
    ['#t=0%3A30', {t: 30}],
  ];
  for (const [address, options] of cases) {
    assert.deepEqual(playerOptions(`https://rovos.example/${address}`), options, address);
  }
  // A time after npt:, as media fragments write one, is read too.
  assert.deepEqual(playerOptions('https://rovos.example/?t=npt:90&poster=npt:'), {t: 90});
});

test('what a link opens: its #script= before its ?play=, or nothing', () => {
  assert.deepEqual(linkedScript('https://r.example/?play=a.txt#script=QUJD'), {packed: 'QUJD'});
  assert.deepEqual(linkedScript('https://r.example/?play=examples/tour.txt&t=3'), {address: 'examples/tour.txt'});
  assert.deepEqual(linkedScript('https://r.example/#t=3&script=QU+D=='), {packed: 'QU+D=='});
  assert.equal(linkedScript('https://r.example/?play='), null);
  assert.equal(linkedScript('https://r.example/#t=3'), null);
});

// A window framed in another, as postMessage sees it.
function framedWindow(parentOrigin) {
  const parentPosts = [];
  const parent = {postMessage: (data, origin) => parentPosts.push([data, origin])};
  const win = new EventTarget();
  Object.assign(win, {parent, location: {ancestorOrigins: parentOrigin ? [parentOrigin] : []}, document: {referrer: ''}});
  const send = (data, origin, source = parent) => win.dispatchEvent(Object.assign(new Event('message'), {data, origin, source}));
  return {win, parentPosts, send};
}

class StubPlayer extends EventTarget {
  currentTime = 0;
  duration = 90;
  calls = [];
  play() {
    this.calls.push('play');
    this.dispatchEvent(new Event('play'));
  }
  pause() {
    this.calls.push('pause');
    this.dispatchEvent(new Event('pause'));
  }
  seek(seconds) {
    this.calls.push(`seek ${seconds}`);
    this.currentTime = seconds;
  }
  takeOver() {
    throw new Error('no script');
  }
}

test('the parent drives the player across the iframe, and each call is answered to its origin', async () => {
  const {win, parentPosts, send} = framedWindow('https://docs.example');
  const player = new StubPlayer();
  answerParent(player, win);
  send({rovos: 'seek', seconds: 12.5, id: 1}, 'https://docs.example');
  send({rovos: 'play', id: 2}, 'https://docs.example');
  send({rovos: 'takeOver', id: 3}, 'https://docs.example');
  send({rovos: 'get', id: 4}, 'https://docs.example');
  // Another window of the page's, or a message of another kind: not a call.
  send({rovos: 'pause', id: 5}, 'https://evil.example', {postMessage: () => assert.fail('answered a stranger')});
  send('play', 'https://docs.example');
  send({rovos: 'eval', id: 6}, 'null');
  await new Promise((done) => setTimeout(done, 0));
  player.dispatchEvent(Object.assign(new Event('marker'), {detail: {text: 'Menu', time: 3}}));
  assert.deepEqual(player.calls, ['seek 12.5', 'play']);
  const answer = (id, call, error = null) => [{rovos: 'answer', id, call, error, currentTime: 12.5, duration: 90}, 'https://docs.example'];
  const event = (type, detail = null) => [{rovos: 'event', type, detail, currentTime: 12.5, duration: 90}, 'https://docs.example'];
  assert.deepEqual(parentPosts, [
    answer(1, 'seek'),
    event('play'),
    answer(2, 'play'),
    answer(3, 'takeOver', 'no script'),
    answer(4, 'get'),
    [{rovos: 'answer', id: 6, call: 'eval', error: 'no such call: eval', currentTime: 12.5, duration: 90}, '*'],
    // Events follow the origin of the latest call.
    [{rovos: 'event', type: 'marker', detail: {text: 'Menu', time: 3}, currentTime: 12.5, duration: 90}, '*'],
  ]);
});

test('a page not framed answers nobody; calls are checked before the player sees them', () => {
  const win = new EventTarget();
  win.parent = win;
  answerParent(new StubPlayer(), win);
  assert.deepEqual(callOf({rovos: 'seek'}), {error: 'seek needs seconds'});
  assert.deepEqual(callOf({rovos: 'seek', seconds: Infinity}), {error: 'seek needs seconds'});
  assert.deepEqual(callOf({rovos: 'seek', seconds: 3}), {call: 'seek', seconds: 3});
  assert.equal(callOf(null), null);
  assert.equal(callOf({play: 1}), null);
  assert.deepEqual(callOf({rovos: 'constructor'}), {error: 'no such call: constructor'});
  assert.equal(replyOrigin('https://docs.example'), 'https://docs.example');
  assert.equal(replyOrigin('null'), '*');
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

test('playing, the controls are looked at again when the time or the bar they show next changes', () => {
  // [at, duration, bar pixels, speed, ms]: the next whole second, the bar's
  // next pixel, at the speed, never sooner than a refresh.
  const cases = [[0.25, 3600, 500, 1, 750], [10, 3600, 500, 1, 1000], [0.5, 3600, 500, 2, 250],
    [0, 10, 500, 1, 20], [0, 1, 500, 1, 1000 / 60], [0.4, 0, 500, 1, 600], [0.9, 600, 0, 0.25, 400]];
  for (const [at, duration, pixels, speed, ms] of cases) {
    const got = untilShownChanges(at, duration, pixels, speed);
    assert.ok(Math.abs(got - ms) < 1e-6, `${at} of ${duration} s on ${pixels} px at ${speed}x: ${got} ms, not ${ms}`);
  }
});

test('the speed stays within a quarter and eight times, and steps along its list', () => {
  const cases = [['2', 2], [0.1, 0.25], [100, 8], ['x', 1], [-1, 1], [0, 1], [null, 1], [1.5, 1.5]];
  for (const [given, speed] of cases) assert.equal(clampSpeed(given), speed, String(given));
  assert.equal(stepSpeed(1, true), 2);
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
