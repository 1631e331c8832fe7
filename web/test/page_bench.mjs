// The page's figures against its goals: the size of the module and its
// script, the time from loading to a desktop that takes input, what an idle
// desktop costs the page, how long the start menu's 119 one-millisecond
// steps take, what the pointer moving costs the browser's processes, and
// the player's: how long its seeks take in recordings of steady motion, the
// worst of several, and what playing costs, idle and in motion.
// Not a test: timings depend on the machine.
//
// Usage: node page_bench.mjs [BUILD_WEB_DIR]
import fs from 'node:fs';
import path from 'node:path';

import {browserProcesses, cpuTicks, kTicksPerSecond} from './process_cpu.mjs';

import {launchBrowser, servePage, shellWaited, webBuildDir} from './page_harness.mjs';

const dir = path.join(webBuildDir(), 'site');
const size = (name) => fs.statSync(path.join(dir, name)).size;
const moduleBytes = size('rovos.wasm') + size('rovos.js');
// Fetched for "Ulozit GIF" only.
const kMovieFiles = ['gif_worker.js', 'rovos-replay.js', 'rovos-replay.wasm'];
const movieBytes = kMovieFiles.reduce((n, f) => n + size(f), 0);
const pageBytes = fs.readdirSync(dir)
    .filter((f) => f !== 'rovos.wasm' && f !== 'rovos.js' && !kMovieFiles.includes(f))
    .reduce((n, f) => n + size(f), 0);
console.log(`module + script: ${(moduleBytes / 1024).toFixed(1)} KiB (goal: at most 1024 KiB); ` +
            `the rest of the page: ${(pageBytes / 1024).toFixed(1)} KiB; ` +
            `the GIF's worker and module: ${(movieBytes / 1024).toFixed(1)} KiB`);

const server = await servePage(dir);
const browser = await launchBrowser();
const {page, context} = browser;

const starts = [];
for (let i = 0; i < 5; ++i) {
  await page.goto(`${server.url}?${i}`);
  const interactive = await page.waitForFunction(
      () => performance.getEntriesByName('rovos-interactive')[0]?.startTime);
  starts.push(await interactive.jsonValue());
}
starts.sort((a, b) => a - b);
console.log(`loading to a desktop that takes input: median ${starts[2].toFixed(0)} ms, ` +
            `slowest ${starts[4].toFixed(0)} ms (goal: within 1000 ms)`);

const cdp = await context.newCDPSession(page);
await cdp.send('Performance.enable');
const busy = async () =>
  (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
const before = await busy();
const t0 = Date.now();
await page.waitForTimeout(5000);
const idle = ((await busy()) - before) / ((Date.now() - t0) / 1000);
console.log(`idle desktop: the page's main thread busy ${(idle * 100).toFixed(2)} % of the time`);

// The start menu grows one row a millisecond: 119 rows.
await page.evaluate(async () => {
  const {observeWaits} = await import(document.querySelector('script[type=module]').src);
  window.benchDelays = [];
  observeWaits((start, until, forInput, end) => {
    if (!forInput) window.benchDelays.push([start, until, end]);
  });
});
const box = await page.locator('#picture').boundingBox();
await page.mouse.move(box.x + (25.5 * box.width) / 640, box.y + (470.5 * box.height) / 480);
await page.mouse.down();
await page.waitForTimeout(100);
await page.mouse.up();
// Drawn when the panel's top row, under its labels, is grey.
await page.waitForFunction(() => {
  const data = document.getElementById('picture').getContext('2d').getImageData(110, 347, 1, 1).data;
  return data[0] === 0xaa && data[1] === 0xaa && data[2] === 0xaa;
});
await page.waitForTimeout(100);
const delays = await page.evaluate(() => window.benchDelays.filter(([start, until]) => until > start));
const late = delays.map(([, until, end]) => end - until);
console.log(`start menu: ${delays.length} waits in ${(delays.at(-1)[2] - delays[0][0]).toFixed(1)} ms ` +
            `(119 ms of delays), each ${(late.reduce((a, b) => a + b, 0) / late.length).toFixed(3)} ms ` +
            `late on average`);

// The pointer in circles at 100 moves a second for 10 s, each move sent
// without waiting for the page to answer it, as a hand's mouse sends them.
// The CPU is each process's own from /proc: the page's renderer (the
// renderer that worked most), and every process of the browser summed.
// The floor is what the browser costs for the same events on a bare page:
// a canvas of the same size and style whose pointer events do nothing.
const kMovesPerSecond = 100;
const kMotionSeconds = 10;

// What the browser's processes use while during() runs.
async function cpuDuring(during) {
  const before = cpuTicks(browserProcesses());
  const started = performance.now();
  await during();
  const seconds = (performance.now() - started) / 1000;
  const after = cpuTicks(browserProcesses());
  const used = [...after].map(([pid, {ticks, type}]) => [type, (ticks - (before.get(pid)?.ticks ?? 0)) /
    kTicksPerSecond / seconds]);
  const renderer = Math.max(0, ...used.filter(([type]) => type === 'renderer').map(([, share]) => share));
  const all = used.reduce((sum, [, share]) => sum + share, 0);
  const byType = {};
  for (const [type, share] of used) byType[type] = (byType[type] || 0) + share;
  return {renderer, all, byType};
}

function motionCost(box) {
  return cpuDuring(async () => {
    const started = performance.now();
    for (let i = 0; i < kMovesPerSecond * kMotionSeconds; ++i) {
      const angle = (2 * Math.PI * i) / kMovesPerSecond;
      cdp.send('Input.dispatchMouseEvent', {
        type: 'mouseMoved',
        x: box.x + box.width / 2 + (box.width / 4) * Math.cos(angle),
        y: box.y + box.height / 2 + (box.height / 4) * Math.sin(angle),
      }).catch(() => {});
      const next = started + ((i + 1) * 1000) / kMovesPerSecond;
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, next - performance.now())));
    }
  });
}

const still = (seconds) => cpuDuring(() => new Promise((resolve) => setTimeout(resolve, seconds * 1000)));

const percent = (share) => `${(share * 100).toFixed(1)} %`;
// On the desktop: a click above the start menu closes it.
await page.mouse.move(box.x + (300.5 * box.width) / 640, box.y + (100.5 * box.height) / 480);
await page.mouse.down();
await page.waitForTimeout(100);
await page.mouse.up();
await page.waitForFunction(() => {
  const data = document.getElementById('picture').getContext('2d').getImageData(110, 347, 1, 1).data;
  return data[0] === 0x00 && data[1] === 0xaa && data[2] === 0xaa;
});
await shellWaited(page);
const motion = await motionCost(box);
const cursor = await page.evaluate(() => getComputedStyle(document.getElementById('picture')).cursor);
await page.mouse.move(box.x + (300.5 * box.width) / 640, box.y + (100.5 * box.height) / 480);
await shellWaited(page);
const liveIdle = await still(kMotionSeconds);

// ---- The player: window.rovosPlayer with recordings of steady motion, a
// move every 10 ms in circles above the taskbar (as make bench's headless
// hour), 10 minutes (60,000 moves) and an hour (360,000). Every run of a
// script is a fresh worker from the script's start; there are no kept points
// along the timeline.
function steadyMotion(moves) {
  const lines = [];
  for (let i = 0; i < moves; ++i) {
    const angle = i / 50;
    lines.push(`move ${320 + Math.trunc(200 * Math.cos(angle))} ${240 + Math.trunc(150 * Math.sin(angle))}\nwait 10\n`);
  }
  return lines.join('');
}

// Opens the script at its last second, playing (from the call to its
// picture: the first seek after opening), then, paused, seeks back to the
// middle and on to the last second again; milliseconds each.
function seeks(text, last, middle) {
  return page.evaluate(async ([text, last, middle]) => {
    const player = window.rovosPlayer;
    const reached = () => new Promise((resolve) =>
      player.addEventListener('reached', () => resolve(performance.now()), {once: true}));
    let began = performance.now();
    let arrived = reached();
    await player.load(text, {name: 'steady.txt', t: last, autoplay: true});
    const open = (await arrived) - began;
    player.pause();
    began = performance.now();
    arrived = reached();
    player.seek(middle);
    const back = (await arrived) - began;
    began = performance.now();
    arrived = reached();
    player.seek(last);
    const on = (await arrived) - began;
    return {open, back, on};
  }, [text, last, middle]);
}

// Plays the script from its start at 1x: the CPU over kMotionSeconds, from a
// second after its first picture.
async function playingCost(text) {
  await page.evaluate(async (text) => {
    const player = window.rovosPlayer;
    const reached = new Promise((resolve) => player.addEventListener('reached', resolve, {once: true}));
    await player.load(text, {name: 'played.txt', t: 0, autoplay: true});
    await reached;
  }, text);
  // Measured once it has played a second.
  await page.waitForFunction(() => window.rovosPlayer.currentTime >= 1, null, {timeout: 30000});
  return still(kMotionSeconds);
}

const kSeekRuns = 3;
const seekFigures = [];
for (const [name, moves, last, middle, goal] of [['10 minutes', 60_000, 599, 300, 1000],
  ['the hour', 360_000, 3599, 1800, 3000]]) {
  const text = steadyMotion(moves);
  const runs = [];
  for (let i = 0; i < kSeekRuns; ++i) runs.push(await seeks(text, last, middle));
  const worst = (key) => Math.max(...runs.map((r) => r[key])).toFixed(0);
  seekFigures.push(`${name} (${moves} moves): opened at ${last} s ${worst('open')} ms, back to ${middle} s ` +
                   `${worst('back')} ms, on to ${last} s ${worst('on')} ms (goal: at most ${goal} ms each)`);
}
const playedIdle = await playingCost('move 300 300\nwait 600000\n');
const playedMotion = await playingCost(steadyMotion(60_000));

// The floor, in the same browser, at the same place of the same size.
await page.goto('about:blank');
await page.setContent(`<!DOCTYPE html><html><head><style>
  html, body { margin: 0; height: 100%; overflow: hidden; background: #000; }
  canvas { position: absolute; left: ${box.x}px; top: ${box.y}px; width: ${box.width}px; height: ${box.height}px;
           image-rendering: pixelated; touch-action: none; }
</style></head><body><canvas width="640" height="480"></canvas></body></html>`);
await page.evaluate(() => {
  const canvas = document.querySelector('canvas');
  const nothing = (e) => e.preventDefault();
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) canvas.addEventListener(type, nothing);
});
// Laid out and painted: two frames of the browser's.
await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
const floor = await motionCost(box);

console.log(`pointer in circles, ${kMovesPerSecond} moves a second for ${kMotionSeconds} s ` +
            `(the canvas's cursor: ${cursor.startsWith('image-set') ? 'the arrow\'s image' : cursor}): ` +
            `the page's renderer ${percent(motion.renderer)} of a core, the whole browser ${percent(motion.all)}; ` +
            Object.entries(motion.byType).map(([type, share]) => `${type} ${percent(share)}`).join(', '));
console.log(`the floor, a bare canvas with the same pointer events: the renderer ${percent(floor.renderer)}, ` +
            `the whole browser ${percent(floor.all)}; the page above it: ` +
            `${((motion.renderer - floor.renderer) * 100).toFixed(1)} and ${((motion.all - floor.all) * 100).toFixed(1)} ` +
            `points (goal: at most 2 each)`);

console.log(`player seeks, the worst of ${kSeekRuns} runs each:\n  ${seekFigures.join('\n  ')}`);
console.log(`idle, the page's renderer (its workers' threads included) and the whole browser: ` +
            `the live desktop ${percent(liveIdle.renderer)} and ${percent(liveIdle.all)}, ` +
            `a played idle stretch ${percent(playedIdle.renderer)} and ${percent(playedIdle.all)}`);
console.log(`motion, 100 moves a second: live (above) ${percent(motion.renderer)} and ${percent(motion.all)}, ` +
            `played ${percent(playedMotion.renderer)} and ${percent(playedMotion.all)} ` +
            `(goal: played at most live)`);

await browser.close();
server.close();
