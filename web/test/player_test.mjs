// The page's player of recordings in a real browser (Debian's chromium,
// through playwright-core, the browser build served on loopback): a script
// opened with "Prehrat" lands, after seeks forward and back, on the pictures
// rovos-replay shows at those times; the link's start, speed, loop, idle and
// poster; a bad script's line; a take-over after which a click opens the
// start menu, the script's held button released; and the visitor's stored
// colour untouched by a played colour change and by a take-over.
//
// Usage: node player_test.mjs [BUILD_WEB_DIR]   (default: $ROVOS_WEB_BUILD or build-web)
// with $ROVOS_REPLAY naming the rovos-replay whose shots it compares with.
// Exit codes: 0 passed, 1 failed, 77 skipped (no browser build, no
// playwright-core or no rovos-replay).
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchBrowser, servePage, shellWaited, webBuildDir} from './page_harness.mjs';

const replay = process.env.ROVOS_REPLAY;
if (!replay || !fs.existsSync(replay)) {
  console.log('SKIP: no rovos-replay ($ROVOS_REPLAY)');
  process.exit(77);
}
const server = await servePage(path.join(webBuildDir(), 'site'));
const kTimeout = 30000;

// The visitor's own disk: a blue desktop, which no played session may read or change.
const kStoredDisk = JSON.stringify({'config.cfg': '1\r\n'});
const kColours = {black: 0x000000, blue: 0x0000aa, cyan: 0x00aaaa, grey: 0xaaaaaa, white: 0xffffff};

// A session: the cyan desktop, the colour dialog opened from the desktop's
// menu, another colour chosen with OK, and the left button held on the start
// button at the end (the menu opens when it is let go).
// Each shot is at a moment the shell has settled; [line, its time in s].
const kShots = [];
const kScript = [];
let atMs = 0;
for (const line of [
  'date 2026-12-21', 'time 10:30', 'config "3\\r\\n"',
  'wait 800', 'shot desktop.png',
  'move 200 150', 'wait 100', 'click 200 150 right', 'wait 500',
  'move 240 160', 'wait 100', 'click 240 160', 'wait 300', 'move 420 400', 'wait 700',
  'shot dialog.png', 'mark "the\\x20dialog"',
  'move 230 175', 'wait 100', 'click 230 175', 'wait 400', 'shot chosen.png',
  'move 279 330', 'wait 100', 'click 279 330', 'wait 1000', 'shot recoloured.png',
  'move 22 470', 'wait 100', 'down left', 'wait 20000', 'shot held.png', 'wait 500',
]) {
  kScript.push(line);
  const wait = /^wait (\d+)$/.exec(line);
  if (wait) atMs += Number(wait[1]);
  // A click holds its button 50 ms.
  if (line.startsWith('click ')) atMs += 50;
  const shot = /^shot (\S+)$/.exec(line);
  if (shot) kShots.push([shot[1], atMs / 1000]);
}
const kScriptText = `${kScript.join('\n')}\n`;
const kLength = atMs / 1000;

// rovos-replay's pictures of the straight run.
const shotsDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rovos-player-'));
fs.writeFileSync(path.join(shotsDir, 'session.txt'), kScriptText);
const ran = spawnSync(replay, ['--scratch', 'session.txt'], {cwd: shotsDir, encoding: 'utf8'});
if (ran.status !== 0) {
  console.error(`rovos-replay failed (${ran.status}): ${ran.stderr}`);
  process.exit(1);
}
const shotBytes = Object.fromEntries(kShots.map(([name]) =>
  [name, fs.readFileSync(path.join(shotsDir, name)).toString('base64')]));
fs.rmSync(shotsDir, {recursive: true, force: true});

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures += 1;
}

const browser = await launchBrowser({timezoneId: 'UTC'});
const {page} = browser;
const pageErrors = [];
page.on('pageerror', (e) => pageErrors.push(String(e)));
page.on('console', (m) => {
  if (m.type() === 'error') pageErrors.push(m.text());
});
await browser.context.addInitScript((disk) => {
  if (localStorage.getItem('rovos.disk') === null) localStorage.setItem('rovos.disk', disk);
}, kStoredDisk);

async function open(query = '') {
  await page.goto(`${server.url}${query}`);
  await page.waitForFunction(() => window.rovosPlayer, null, {timeout: kTimeout});
}

// The pixels of the canvas that differ from a PNG's, counted in the page.
function differences(png) {
  return page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
    const scratch = new OffscreenCanvas(640, 480).getContext('2d');
    scratch.drawImage(bitmap, 0, 0);
    const want = scratch.getImageData(0, 0, 640, 480).data;
    const shown = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 480).data;
    let differ = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== shown[i] || want[i + 1] !== shown[i + 1] || want[i + 2] !== shown[i + 2]) ++differ;
    }
    return differ;
  }, png);
}

async function colourAt(x, y) {
  return page.evaluate(([x, y]) => {
    const d = document.getElementById('picture').getContext('2d').getImageData(x, y, 1, 1).data;
    return (d[0] << 16) | (d[1] << 8) | d[2];
  }, [x, y]);
}

// Waits until the player's seek (or start) has drawn its picture.
async function seekAndWait(seconds) {
  await page.evaluate((seconds) => new Promise((resolve) => {
    window.rovosPlayer.addEventListener('reached', resolve, {once: true});
    window.rovosPlayer.seek(seconds);
  }), seconds);
}

function load(options) {
  return page.evaluate(([text, options]) => new Promise((resolve) => {
    const player = window.rovosPlayer;
    const reached = new Promise((r) => player.addEventListener('reached', r, {once: true}));
    player.load(text, options).then(() => reached).then(() => resolve('loaded'), (e) => resolve(`error: ${e.message}`));
  }), [kScriptText, options]);
}

const shotAt = (name) => kShots.find(([n]) => n === name)[1];

try {
  // ---- "Znacka" while the page records marks the moment; the player shows it.
  await open();
  await page.waitForFunction(() => !document.getElementById('record').disabled, null, {timeout: kTimeout});
  await page.click('#record');
  await page.waitForFunction(() => !document.getElementById('mark').hidden, null, {timeout: kTimeout});
  await shellWaited(page);
  await page.click('#mark');
  // The host takes the mark at its next look, which must come before the stop.
  await shellWaited(page);
  await page.click('#record');
  await page.waitForFunction(() => !document.getElementById('recorded').hidden, null, {timeout: kTimeout});
  const [download] = await Promise.all([page.waitForEvent('download', {timeout: kTimeout}),
    page.click('#recorded-script')]);
  const recorded = fs.readFileSync(await download.path(), 'utf8');
  check(/^mark "mark\\x201"$/m.test(recorded), 'the recorded script holds the mark');
  check(await page.locator('#mark').isHidden(), '"Znacka" goes with the recording');
  const recordedMarks = await page.evaluate((text) => window.rovosPlayer.load(text, {name: 'rovos-0001.txt'})
      .then(() => window.rovosPlayer.markers), recorded);
  check(recordedMarks.length === 1 && recordedMarks[0].text === 'mark 1', 'played, the recording has its mark on the timeline');

  // ---- The poster, then seeks forward and back, each on rovos-replay's picture.
  await open();
  check(await load({name: 'session.txt'}) === 'loaded', 'the script loads');
  const length = await page.evaluate(() => window.rovosPlayer.duration);
  check(length === kLength, `its length is ${kLength} s (${length})`);
  check(await differences(shotBytes['desktop.png']) === 0, 'the poster is the first settled picture: the cyan desktop, not the stored blue');
  check(await page.evaluate(() => window.rovosPlayer.state) === 'poster', 'nothing plays before play');
  for (const name of ['chosen.png', 'recoloured.png', 'dialog.png', 'held.png', 'desktop.png']) {
    await seekAndWait(shotAt(name));
    check(await differences(shotBytes[name]) === 0, `a seek to ${shotAt(name)} s shows rovos-replay's ${name}`);
  }
  const markers = await page.evaluate(() => window.rovosPlayer.markers);
  check(JSON.stringify(markers) === JSON.stringify([{text: 'the dialog', time: shotAt('dialog.png')}]),
      `the script's mark is on the timeline (${JSON.stringify(markers)})`);
  check(await page.locator('#timeline .mark').count() === 1, 'the timeline shows it');
  const note = await page.locator('#note').textContent();
  check(/vlastny disk/.test(note), 'a line says the played session has a disk of its own');

  // ---- Playing at the speed given: the clock runs at twice the real one.
  await page.evaluate(() => {
    window.rovosPlayer.speed = 2;
    window.rovosPlayer.play();
  });
  const t0 = await page.evaluate(() => [window.rovosPlayer.currentTime, performance.now()]);
  await page.waitForFunction(() => window.rovosPlayer.currentTime >= 2, null, {timeout: kTimeout});
  const t1 = await page.evaluate(() => [window.rovosPlayer.currentTime, performance.now()]);
  const rate = (t1[0] - t0[0]) / ((t1[1] - t0[1]) / 1000);
  check(rate > 1.5 && rate < 2.5, `speed 2 plays two seconds a second (${rate.toFixed(2)})`);
  // Before the shot's moment, as the next move comes at it.
  await page.waitForFunction((t) => window.rovosPlayer.currentTime >= t, shotAt('recoloured.png') - 0.3,
      {timeout: kTimeout});
  await page.evaluate(() => window.rovosPlayer.pause());
  check(await differences(shotBytes['recoloured.png']) === 0, 'played on, the picture is rovos-replay\'s recoloured.png');
  const recoloured = await colourAt(100, 100);
  check(recoloured !== kColours.cyan, `the played desktop has its new colour (${recoloured.toString(16)})`);
  const paused = await page.evaluate(() => window.rovosPlayer.currentTime);
  // A turn of the page's own shell, its clock running meanwhile.
  await shellWaited(page);
  check(await page.evaluate(() => window.rovosPlayer.currentTime) === paused, 'paused, the clock stands');

  // ---- Keys: the arrows step 5 s (with Shift 0.1 s) and space plays; the
  // mark is told as the clock passes it.
  await seekAndWait(1);
  const afterKey = async (key) => {
    const reached = page.evaluate(() => new Promise((resolve) => {
      window.rovosPlayer.addEventListener('reached', () => resolve(window.rovosPlayer.currentTime), {once: true});
    }));
    await page.keyboard.press(key);
    return reached;
  };
  check(Math.abs(await afterKey('ArrowRight') - 6) < 1e-3, 'the right arrow steps 5 s on');
  check(Math.abs(await afterKey('Shift+ArrowLeft') - 5.9) < 1e-3, 'Shift and the left arrow step 0.1 s back');
  const back = await afterKey('ArrowLeft');
  check(Math.abs(back - 0.9) < 1e-3, `the left arrow steps 5 s back (${back})`);
  const told = page.evaluate(() => new Promise((resolve) => {
    window.rovosPlayer.addEventListener('marker', (e) => resolve(e.detail), {once: true});
  }));
  await page.keyboard.press(' ');
  check(await page.evaluate(() => window.rovosPlayer.state) === 'playing', 'space plays');
  check((await told).text === 'the dialog', 'the mark is told as the clock passes it');
  await page.keyboard.press(' ');
  check(await page.evaluate(() => window.rovosPlayer.state) === 'paused', 'space again pauses');

  // ---- Take-over with the script's button held on the start button: it is
  // let go there at once, before the viewer's pointer comes in, so the menu opens;
  // then the viewer's click on the desktop closes it and one on the start
  // button opens it again.
  await seekAndWait(shotAt('held.png'));
  await page.evaluate(() => new Promise((resolve) => {
    window.rovosPlayer.addEventListener('takeover', resolve, {once: true});
    window.rovosPlayer.takeOver();
  }));
  const box = await page.locator('#picture').boundingBox();
  const toPage = (x, y) => [box.x + ((x + 0.5) * box.width) / 640, box.y + ((y + 0.5) * box.height) / 480];
  const menuOpen = (open) => page.waitForFunction((open) => {
    const d = document.getElementById('picture').getContext('2d').getImageData(110, 347, 1, 1).data;
    return (d[0] === 0xaa && d[1] === 0xaa && d[2] === 0xaa) === open;
  }, open, {timeout: kTimeout}).then(() => true, () => false);
  check(await menuOpen(true), 'taken over, the held button is let go at the script\'s pointer: the start menu opens');
  await page.mouse.move(...toPage(300, 200));
  await page.mouse.down();
  await page.mouse.up();
  check(await menuOpen(false), 'the viewer\'s click on the desktop closes it');
  await page.mouse.move(...toPage(25, 470));
  await page.mouse.down();
  await page.mouse.up();
  check(await menuOpen(true), 'and a click on the start button opens it');
  check(await page.evaluate(() => localStorage.getItem('rovos.disk')) === kStoredDisk,
      'the stored colour is untouched by the played colour change and the take-over');

  // ---- A link's start, and a bad script's line.
  await open();
  check(await load({t: '0:02.5', autoplay: '1', speed: '0.25'}) === 'loaded', 'a script loads to play from t');
  const start = await page.evaluate(() => window.rovosPlayer.currentTime);
  check(start >= 2.5 && start < 2.7, `it starts at t (${start.toFixed(2)} s)`);
  const bad = await page.evaluate(() => window.rovosPlayer.load('wait 10\nmove 1\n', {name: 'bad.txt'})
      .then(() => 'loaded', (e) => e.message));
  check(/^bad\.txt:2: /.test(bad), `a bad script names its line (${bad})`);

  // ---- Idle: a wait beyond the limit passes as if it lasted the limit.
  await open();
  check(await load({idle: 2}) === 'loaded', 'a script loads with an idle limit');
  check(await page.evaluate(() => window.rovosPlayer.duration) === kLength - 18, 'the 20 s wait counts 2 s');
  await seekAndWait(shotAt('held.png') - 18);
  check(await differences(shotBytes['held.png']) === 0, 'after the cut wait the picture is the straight run\'s');

  // ---- A poster at the time given.
  check(await load({poster: String(shotAt('dialog.png'))}) === 'loaded', 'a script loads with a poster time');
  check(await differences(shotBytes['dialog.png']) === 0, 'the poster is the picture at its time');

  // ---- Loop: at the end it plays again from the start.
  check(await load({t: kLength - 0.3, autoplay: true, loop: true}) === 'loaded', 'a looped script loads');
  await page.waitForFunction(() => window.rovosPlayer.currentTime < 1 && window.rovosPlayer.state === 'playing',
      null, {timeout: kTimeout}).then(() => check(true, 'a looped script plays again from its start'),
      () => check(false, 'a looped script plays again from its start'));

  // ---- A long still stretch playing: the controls are written when what
  // they show changes (the time's text each second, the bar by whole
  // pixels), not on every frame of the page.
  const writes = await page.evaluate(() => new Promise((resolve) => {
    const player = window.rovosPlayer;
    const bar = document.getElementById('playbar');
    const time = document.getElementById('play-time');
    const done = document.getElementById('timeline-done');
    const shown = new Set();
    let records = 0;
    const observer = new MutationObserver((list) => {
      records += list.length;
      shown.add(`${time.textContent} ${Math.round(done.getBoundingClientRect().width)}`);
    });
    player.addEventListener('reached', () => {
      observer.observe(bar, {attributes: true, childList: true, characterData: true, subtree: true});
      setTimeout(() => {
        observer.disconnect();
        resolve({records, shown: shown.size});
      }, 1500);
    }, {once: true});
    player.load('move 300 300\nwait 600000\n', {name: 'still.txt', autoplay: true});
  }));
  check(writes.shown >= 1 && writes.records <= 4 * writes.shown,
      `playing, the controls are written only as they change (${JSON.stringify(writes)})`);

  check(pageErrors.length === 0, `no page errors ${pageErrors.join('; ')}`);
} catch (e) {
  console.error(e);
  failures += 1;
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
