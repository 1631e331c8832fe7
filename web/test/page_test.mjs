// The page in a real browser: Debian's chromium, driven through
// playwright-core, against the browser build served on loopback. Every step
// waits for the picture it expects, read back from the canvas. Chromium may
// call no host beyond loopback, its own calls included.
//
// Usage: node page_test.mjs [BUILD_WEB_DIR]   (default: $ROVOS_WEB_BUILD or build-web)
// Exit codes: 0 passed, 1 failed, 77 skipped (no browser build or no playwright-core).
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchBrowser, servePage, shellWaited, webBuildDir} from './page_harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = webBuildDir();
const siteDir = path.join(buildDir, 'site');
const server = await servePage(siteDir);
const url = server.url;

// What a web host gets, and nothing else.
const kSiteFiles = [
  'LITT.CHR',
  ...[1, 2, 3, 4, 5, 6, 7, 8].map((factor) => `cursor-${factor}.png`),
  'examples',
  'gif_worker.js',
  'index.html',
  'main.js',
  'manifest.webmanifest',
  'page.css',
  'player_worker.js',
  'rovos-192.png',
  'rovos-32.png',
  'rovos-512.png',
  'rovos-96.png',
  'rovos-replay.js',
  'rovos-replay.wasm',
  'rovos.js',
  'rovos.wasm',
  'rovos_player.js',
  'rovos_player.wasm',
  'service-worker.js',
];
// The examples of the script language, in the site's examples/.
const kExamples = fs.readdirSync(path.join(here, '..', '..', 'examples')).filter((f) => f.endsWith('.txt')).sort();

// ---- The picture as the shell draws it.
const kMaxY = 479;
const kColors = {
  black: 0x000000,
  blue: 0x0000aa,
  red: 0xaa0000,
  cyan: 0x00aaaa,
  grey: 0xaaaaaa,
  white: 0xffffff,
};
const kStartButton = {x: 25, y: 470};          // (4,463)-(46,477)
const kStartButtonPressed = [[{x: 4, y: kMaxY - 16}, kColors.black]];  // its top-left, sunken
const kShutDownEntry = {x: 60, y: 445};        // (6,439)-(122,452)
const kCenter = {x: 319, y: 239};
const kDialogTitleProbe = {x: kCenter.x + 100, y: kCenter.y - 113};  // the red title strip
const kBlueSwatch = {x: kCenter.x - 52, y: kCenter.y - 63};  // colour 1, left column, row 1
const kBlueMark = {x: kCenter.x - 105, y: kCenter.y - 72};  // the mark's top-left corner
const kDialogOk = {x: kCenter.x - 40, y: kCenter.y + 91};
const kDialogOkCorner = {x: kCenter.x - 60, y: kCenter.y + 85};  // its top-left
const kDesktopProbe = {x: 100, y: 100};
const kTaskbarProbe = {x: 300, y: kMaxY - 8};  // grey, between start button and clock
const kMenuProbe = {x: 110, y: kMaxY - 132};   // inside the start menu panel, above its labels
const kStartMessage = 'Spusta sa system R.O.V. OS BETA1, cakajte prosim...';
const kClosingMessage = 'Normalne ukoncenie R.O.V. OS BETA1...';
const kTimeout = 20000;

const browser = await launchBrowser({hasTouch: true});
// The page the steps work on: first the desktop browser's, then the phone's.
let page = browser.page;
let cdp = await browser.context.newCDPSession(page);
const pageErrors = [];
// Every page of the browser reports what its Content-Security-Policy refused.
async function watchPolicy(context) {
  await context.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      console.error(`CSP violation: ${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  context.on('console', (message) => {
    if (/CSP violation|Content Security Policy/.test(message.text())) pageErrors.push(message.text());
  });
}
await watchPolicy(browser.context);
page.on('pageerror', (e) => pageErrors.push(e.message));
// What each browser's net log showed, once it has closed.
const browserLogs = [];

function hex(rgb) {
  return `#${rgb.toString(16).padStart(6, '0')}`;
}

async function pixels(points) {
  return page.evaluate((points) => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    return points.map(({x, y}) => {
      const i = (y * 640 + x) * 4;
      return (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    });
  }, points);
}

// Waits until every probe shows its colour; on a time-out says what was seen.
async function expectPicture(what, probes) {
  const points = probes.map(([p]) => p);
  const want = probes.map(([, rgb]) => rgb);
  const deadline = Date.now() + kTimeout;
  let seen = [];
  while (Date.now() < deadline) {
    seen = await pixels(points);
    if (seen.every((rgb, i) => rgb === want[i])) return;
    await page.waitForTimeout(20);
  }
  const shot = path.join(os.tmpdir(), `rovos-page-test-${Date.now()}.png`);
  await page.screenshot({path: shot}).catch(() => {});
  const detail = points
      .map((p, i) => `(${p.x},${p.y}) ${hex(seen[i] ?? 0)} want ${hex(want[i])}`)
      .join(', ');
  throw new Error(`${what}: ${detail}; screenshot ${shot}`);
}

// Waits until the console line reads the text.
async function expectConsole(what, text) {
  await page.waitForFunction((text) => document.getElementById('console').textContent === text,
      text, {timeout: kTimeout, polling: 20}).catch(async () => {
    const line = await page.textContent('#console');
    throw new Error(`${what}: the console line reads ${JSON.stringify(line)}`);
  });
}

// A picture pixel's middle, in page coordinates.
async function onPage({x, y}) {
  const box = await settledPicture();
  return {x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 480};
}

// The picture's box once the page has laid it out for the size it has now:
// after full screen or a new size the page places the canvas itself, as it
// sees the change, so a box read at once may still be the old one. Settled
// is the same box before and after two frames.
async function settledPicture() {
  const read = () => page.locator('#picture').boundingBox();
  const frames = () => page.evaluate(() => new Promise((done) =>
    globalThis.requestAnimationFrame(() => globalThis.requestAnimationFrame(done))));
  const deadline = Date.now() + kTimeout;
  let box = await read();
  for (;;) {
    await frames();
    const again = await read();
    if (JSON.stringify(again) === JSON.stringify(box) || Date.now() > deadline) return again;
    box = again;
  }
}

// The shell asks for the buttons held at the moment it looks, so a press is
// held as a person holds one: until the picture shows it (pressed, probes as
// for expectPicture). A press that shows nothing before the release is held
// until the page has handed it to the shell, whose look then saw it held.
async function click(point, pressed, button = 'left') {
  const at = await onPage(point);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down({button});
  if (pressed) {
    await expectPicture(`pressed at (${point.x},${point.y})`, pressed);
  } else {
    await page.waitForFunction(async (held) => {
      const {lastTakenButtons} = await import(document.querySelector('script[type=module]').src);
      return lastTakenButtons() === held;
    }, button === 'right' ? 2 : 1, {timeout: kTimeout, polling: 5});
  }
  await page.mouse.up({button});
}

async function tap(point) {
  const at = await onPage(point);
  await page.touchscreen.tap(at.x, at.y);
}

async function loadDesktop(color) {
  await expectPicture(`the desktop in ${hex(color)}`, [
    [kDesktopProbe, color],
    [kTaskbarProbe, kColors.grey],
    [{x: 300, y: kMaxY - 19}, kColors.white],
  ]);
}

const results = [];
// Each step starts where the one before left the page: after a failure the
// rest are not run.
async function step(name, body) {
  if (results.some(([, e]) => e)) {
    results.push([name, new Error('not run')]);
    console.log(`---- ${name}: not run`);
    return;
  }
  const started = Date.now();
  try {
    await body();
    results.push([name, null]);
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (e) {
    results.push([name, e]);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

await step('first visit: the cyan desktop, scaled by a whole factor, the start message', async () => {
  await page.goto(url);
  await loadDesktop(kColors.cyan);
  await expectConsole('start message', kStartMessage);
  const box = await settledPicture();
  // 1300x1020 with the console line below leaves room for twice the picture.
  check(box.width === 1280 && box.height === 960, `canvas shown at ${box.width}x${box.height}`);
  const look = await page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('picture'));
    return [style.imageRendering, style.cursor];
  });
  check(look[0] === 'pixelated' && look[1] === 'none', `canvas style ${look}`);
});

// The shell's arrow drawn in the picture with its position's pixel at p:
// its hot spot is (1,2) in its shape, so white edges, a black inside, and
// the picture kept beside its tip; at x = 0 its first column is cut.
function drawnArrow(p, kept) {
  const probes = [[{x: p.x, y: p.y - 1}, kColors.white], [{x: p.x, y: p.y}, kColors.black],
    [{x: p.x + 1, y: p.y}, kColors.white]];
  if (p.x > 0) probes.push([{x: p.x - 1, y: p.y - 2}, kColors.white], [{x: p.x, y: p.y - 2}, kept]);
  return probes;
}

// The picture's pixels around p hold no arrow: all of them the colour kept.
async function expectNoArrow(what, p, kept) {
  const around = [];
  for (let y = Math.max(p.y - 2, 0); y < Math.min(p.y + 14, kMaxY + 1); y += 3) {
    for (let x = Math.max(p.x - 1, 0); x < p.x + 8; x += 2) around.push([{x, y}, kept]);
  }
  await expectPicture(what, around);
}

// The canvas's cursor: 'none', or the site's image at f device pixels a
// picture pixel with its hot spot in CSS pixels, as the browser reads it.
async function expectCursor(what, want) {
  await page.waitForFunction((want) => {
    const cursor = getComputedStyle(document.getElementById('picture')).cursor;
    if (want === 'none') return cursor === 'none';
    const m = /^image-set\(url\("([^"]+)"\) (\d+(?:\.\d+)?)dppx\) (\d+) (\d+), default$/.exec(cursor);
    if (!m) return false;
    const file = new URL(m[1]);
    const build = new URL(document.querySelector('script[type=module]').src).searchParams.get('build');
    return file.pathname === `/cursor-${want.factor}.png` && file.searchParams.get('build') === build &&
      Number(m[2]) === window.devicePixelRatio && Number(m[3]) === want.hot[0] && Number(m[4]) === want.hot[1];
  }, want, {timeout: kTimeout, polling: 20}).catch(async () => {
    const cursor = await page.evaluate(() => getComputedStyle(document.getElementById('picture')).cursor);
    throw new Error(`${what}: the canvas's cursor is ${cursor}, want ${JSON.stringify(want)}`);
  });
}

await step('before the first move the arrow is drawn where the shell has it, the canvas shows no cursor', async () => {
  await expectPicture('the arrow at (319,239)', drawnArrow(kCenter, kColors.cyan));
  await expectCursor('before the first move', 'none');
});

await step('over the picture the arrow is the browser\'s cursor: the site\'s image for the factor, none drawn', async () => {
  const at = {x: 200, y: 150};
  const there = await onPage(at);
  await page.mouse.move(there.x, there.y);
  // At twice the picture on one device pixel a CSS pixel: 32 CSS pixels, hot spot (2, 4).
  await expectCursor('over the desktop', {factor: 2, hot: [2, 4]});
  await expectNoArrow('no arrow drawn at (200,150)', at, kColors.cyan);
  // The image is the arrow at the factor: 32x32, the tip white, the hot spot's pixel black.
  const image = await page.evaluate(async () => {
    const cursor = getComputedStyle(document.getElementById('picture')).cursor;
    const bitmap = await createImageBitmap(await (await fetch(/url\("([^"]+)"\)/.exec(cursor)[1])).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const at = (x, y) => [...context.getImageData(x, y, 1, 1).data];
    return {width: bitmap.width, height: bitmap.height, tip: at(0, 0), hot: at(2, 4), kept: at(31, 0)};
  });
  check(image.width === 32 && image.height === 32, `the cursor's image is ${image.width}x${image.height}`);
  check(`${image.tip}` === '255,255,255,255' && `${image.hot}` === '0,0,0,255' && image.kept[3] === 0,
      `the cursor's image: tip ${image.tip}, hot spot ${image.hot}, beside ${image.kept}`);
});

await step('a bare move under the browser\'s cursor sends the canvas nothing', async () => {
  await page.evaluate(() => {
    window.rovosPuts = [];
    const proto = window.CanvasRenderingContext2D.prototype;
    const put = proto.putImageData;
    proto.putImageData = function(...args) {
      window.rovosPuts.push(args.slice(3));
      return put.apply(this, args);
    };
  });
  for (let i = 0; i < 40; ++i) {
    const p = await onPage({x: 200 + Math.round(80 * Math.cos(i / 4)), y: 180 + Math.round(60 * Math.sin(i / 4))});
    await page.mouse.move(p.x, p.y);
  }
  // Then onto the left edge, where the arrow is drawn: once it shows, every move before it was taken.
  const edge = {x: 0, y: 300};
  const there = await onPage(edge);
  await page.mouse.move(there.x, there.y);
  await expectPicture('the arrow drawn at the left edge', drawnArrow(edge, kColors.cyan));
  const puts = await page.evaluate(() => window.rovosPuts);
  // The clock may turn a minute meanwhile, in the taskbar's rows.
  const stray = puts.filter(([, y, , height]) => !(y <= edge.y + 14 && y + height >= edge.y - 2) && y < kMaxY - 20);
  check(stray.length === 0, `the canvas was sent ${JSON.stringify(stray)} for moves under the cursor`);
});

await step('the arrow is drawn over the picture\'s edges and off the picture, the cursor over it again', async () => {
  await expectCursor('at the left edge', 'none');
  // The taskbar: the arrow reaches below the picture.
  const low = {x: 300, y: 470};
  let there = await onPage(low);
  await page.mouse.move(there.x, there.y);
  await expectPicture('the arrow drawn over the taskbar', drawnArrow(low, kColors.grey));
  await expectCursor('over the taskbar', 'none');
  const inside = {x: 200, y: 150};
  there = await onPage(inside);
  await page.mouse.move(there.x, there.y);
  await expectCursor('over the desktop again', {factor: 2, hot: [2, 4]});
  await expectNoArrow('the drawn arrow gone', low, kColors.grey);
  // Off the picture, over the bar beside it: the shell's arrow stays where it was, drawn.
  const box = await settledPicture();
  await page.mouse.move(box.x / 2, there.y);
  await expectPicture('the arrow drawn where the pointer left the picture', drawnArrow(inside, kColors.cyan));
  await page.mouse.move(there.x, there.y);
  await expectNoArrow('no arrow drawn once back', inside, kColors.cyan);
});

await step('Alt+Enter and the button switch full screen on and off', async () => {
  const until = (want) => page.waitForFunction(
      (want) => (document.fullscreenElement?.id ?? null) === want, want, {timeout: kTimeout});
  await page.keyboard.press('Alt+Enter');
  await until('screen');
  await page.keyboard.press('Alt+Enter');
  await until(null);
  await page.click('#fullscreen');
  await until('screen');
  await page.keyboard.press('Alt+Enter');
  await until(null);
});

await step('a click on the start button opens the start menu; a click above closes it', async () => {
  await click(kStartButton, kStartButtonPressed);
  await expectPicture('the start menu', [[kMenuProbe, kColors.grey]]);
  // The menu closes once the button is up: the press shows nothing.
  await click({x: 300, y: 200}, null);
  await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
});

await step('a tap on the start button opens the start menu; a tap above closes it', async () => {
  await tap(kStartButton);
  await expectPicture('the start menu', [[kMenuProbe, kColors.grey]]);
  const above = {x: 300, y: 200};
  await tap(above);
  await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
  // A finger has no cursor: the arrow is drawn where it touched.
  await expectPicture('the arrow drawn where the finger lifted', drawnArrow(above, kColors.cyan));
  await expectCursor('after a tap', 'none');
});

// rovos-replay of the native build that `make test` names, or of build/.
function replayTool() {
  const tool = process.env.ROVOS_REPLAY || path.join(here, '..', '..', 'build', 'rovos-replay');
  return fs.existsSync(tool) ? tool : null;
}

// Clicks a link the page offers and answers the file downloaded: its name and bytes.
async function download(selector) {
  const [file] = await Promise.all([page.waitForEvent('download', {timeout: kTimeout}),
    page.click(selector)]);
  return {name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path())};
}

// What chromium makes of a GIF and of a PNG, beside the picture the canvas
// held when the recording stopped: the GIF's frames and their lengths in
// hundredths, and where its last frame and the PNG differ from that picture:
// first, and the box [left, top, right, bottom] all the differences lie in.
async function decodedInChromium(gif, png) {
  return page.evaluate(async ([gif, png]) => {
    const bytes = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const rgba = (image) => {
      const canvas = new OffscreenCanvas(640, 480);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, 640, 480).data;
    };
    // The first pixel where two pictures differ, or null.
    const firstDifference = (a, b) => {
      for (let i = 0; i < a.length; i += 4) {
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
          return [(i / 4) % 640, Math.floor(i / 4 / 640)];
        }
      }
      return null;
    };
    const differencesBox = (a, b) => {
      let box = null;
      for (let i = 0; i < a.length; i += 4) {
        if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
        const x = (i / 4) % 640;
        const y = Math.floor(i / 4 / 640);
        box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] :
          [x, y, x, y];
      }
      return box;
    };
    const shown = window.rovosAtStop;
    const decoder = new ImageDecoder({data: bytes(gif), type: 'image/gif'});
    await decoder.tracks.ready;
    await decoder.completed;
    const frames = decoder.tracks.selectedTrack.frameCount;
    const hundredths = [];
    let last = null;
    for (let i = 0; i < frames; ++i) {
      const {image} = await decoder.decode({frameIndex: i});
      hundredths.push(Math.round(image.duration / 10000));
      if (i === frames - 1) last = rgba(image);
      image.close();
    }
    const replayed = png ? rgba(await createImageBitmap(new Blob([bytes(png)]))) : null;
    return {
      frames,
      hundredths,
      gifDiffers: firstDifference(last, shown),
      gifDiffersIn: differencesBox(last, shown),
      replayDiffers: replayed ? firstDifference(replayed, shown) : 'not replayed',
      replayDiffersIn: replayed ? differencesBox(replayed, shown) : 'not replayed',
    };
  }, [gif.toString('base64'), png ? png.toString('base64') : null]);
}

await step('"Nahrat" records the start menu opened: a script that replays to the canvas, and its GIF', async () => {
  const record = page.locator('#record');
  const reads = (text) => page.waitForFunction(
      (text) => document.getElementById('record').textContent === text, text, {timeout: kTimeout});
  check((await record.textContent()) === 'Nahrat', `the control reads ${await record.textContent()}`);
  const clicked = Date.now();
  await record.click();
  await reads('Zastavit');
  const started = Date.now();
  check((await record.getAttribute('aria-pressed')) === 'true', 'the control is not pressed in');
  await click(kStartButton, kStartButtonPressed);
  await expectPicture('the start menu', [[kMenuProbe, kColors.grey]]);
  await click({x: 300, y: 200}, null);
  await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
  await click(kStartButton, kStartButtonPressed);
  await expectPicture('the start menu again', [[kMenuProbe, kColors.grey]]);
  const stopping = Date.now();
  await record.click();
  await reads('Nahrat');
  const stopped = Date.now();
  await page.evaluate(() => {
    window.rovosAtStop = document.getElementById('picture').getContext('2d')
        .getImageData(0, 0, 640, 480).data;
  });
  check(await page.isVisible('#recorded'), 'no downloads offered');

  const script = await download('#recorded-script');
  const movie = await download('#recorded-movie');
  check(/^rovos-\d{4}\.txt$/.test(script.name), `the script is called ${script.name}`);
  check(movie.name === script.name.replace(/txt$/, 'gif'), `the GIF is called ${movie.name}`);
  const lines = script.bytes.toString('latin1').trimEnd().split('\n');
  const head = [/^# R\.O\.V\. OS session recorded /, /^# {3}rovos-replay --scratch rovos-\d{4}\.txt$/,
    /^time \d\d:\d\d:\d\d$/, /^date \d{4}-\d\d-\d\d$/, /^config "3\\r\\n"$/];
  head.forEach((pattern, i) => check(pattern.test(lines[i]), `line ${i + 1}: ${lines[i]}`));
  const body = lines.slice(head.length);
  const odd = body.filter((l) => !/^(wait \d+|move \d+ \d+|(down|up) (left|right))$/.test(l));
  check(odd.length === 0, `lines the script language does not have: ${odd.join(' | ')}`);
  const count = (line) => body.filter((l) => l === line).length;
  check(count('down left') === 3 && count('up left') === 3,
      `${count('down left')} presses and ${count('up left')} releases of the left button`);
  check(/^wait \d+$/.test(body[body.length - 1]), `the script ends with ${body[body.length - 1]}`);
  check(!(await page.evaluate(async (name) => {
    const {rovos} = await import(document.querySelector('script[type=module]').src);
    return (await rovos).FS.analyzePath(`/disk/${name}`).exists;
  }, script.name)),
      'the script stays in the working directory');

  // The replay, with a picture taken at its end, beside the canvas.
  let replayed = null;
  const tool = replayTool();
  if (tool) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'rovos-recorded-'));
    try {
      const withShot = Buffer.concat([script.bytes, Buffer.from('shot end.png\n')]);
      fs.writeFileSync(path.join(dir, script.name), withShot);
      const run = spawnSync(tool, ['--scratch', script.name], {cwd: dir, encoding: 'utf8'});
      check(run.status === 0, `rovos-replay --scratch ${script.name}: ${run.status} ${run.stderr}`);
      replayed = fs.readFileSync(path.join(dir, 'end.png'));
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
  } else {
    console.log('     no rovos-replay (ROVOS_REPLAY): the script is not replayed');
  }

  check(movie.bytes.subarray(0, 6).toString('latin1') === 'GIF89a', 'not a GIF89a');
  const seen = await decodedInChromium(movie.bytes, replayed);
  check(seen.frames > 1, `${seen.frames} frames`);
  check(seen.gifDiffers === null, `the GIF's last frame differs from the canvas at ${seen.gifDiffers}`);
  // A replay without the font beside it writes every text in the 8x8 font.
  const font = tool && fs.existsSync(path.join(path.dirname(tool), 'LITT.CHR')) ? '' : ' (no LITT.CHR beside it)';
  check(!tool || seen.replayDiffers === null,
      `the replay's picture differs from the canvas at ${seen.replayDiffers}${font}`);
  // Real timing: as long as the recording ran, to a few hundredths.
  const total = seen.hundredths.reduce((a, b) => a + b, 0) * 10;
  check(total >= stopping - started - 30 && total <= stopped - clicked + 30,
      `the GIF lasts ${total} ms; the recording ran ${stopping - started} to ${stopped - clicked} ms`);
  console.log(`     ${seen.frames} frames in ${total} ms, ${movie.bytes.length} bytes; ` +
      `${body.length} lines of input and waits${tool ? ', replayed to the canvas\'s picture' : ''}`);
  await click({x: 300, y: 200}, null);
  await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
});

await step('a recording shows the arrow where the browser\'s cursor showed it, as a replay of its script does', async () => {
  const record = page.locator('#record');
  const reads = (text) => page.waitForFunction(
      (text) => document.getElementById('record').textContent === text, text, {timeout: kTimeout});
  // Started and stopped from the keyboard, so the mouse stays over the desktop.
  await record.focus();
  await page.keyboard.press('Space');
  await reads('Zastavit');
  const at = {x: 250, y: 160};
  const there = await onPage(at);
  await page.mouse.move(there.x, there.y);
  await expectCursor('over the desktop while recording', {factor: 2, hot: [2, 4]});
  await expectNoArrow('no arrow on the canvas', at, kColors.cyan);
  // The shell has taken the move into the recording and its movie.
  await shellWaited(page);
  await page.keyboard.press('Space');
  await reads('Nahrat');
  await page.evaluate(() => {
    window.rovosAtStop = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 480).data;
  });
  const script = await download('#recorded-script');
  const movie = await download('#recorded-movie');
  let replayed = null;
  const tool = replayTool();
  if (tool) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'rovos-recorded-'));
    try {
      fs.writeFileSync(path.join(dir, script.name), Buffer.concat([script.bytes, Buffer.from('shot end.png\n')]));
      const run = spawnSync(tool, ['--scratch', script.name], {cwd: dir, encoding: 'utf8'});
      check(run.status === 0, `rovos-replay --scratch ${script.name}: ${run.status} ${run.stderr}`);
      replayed = fs.readFileSync(path.join(dir, 'end.png'));
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
  }
  const seen = await decodedInChromium(movie.bytes, replayed);
  // The arrow over the desktop, whole: one left of the position and two up, 9 wide, 16 high.
  const arrow = JSON.stringify([at.x - 1, at.y - 2, at.x + 7, at.y + 13]);
  check(JSON.stringify(seen.gifDiffersIn) === arrow,
      `the GIF's last frame differs from the canvas in ${JSON.stringify(seen.gifDiffersIn)}, not the arrow's ${arrow}`);
  check(!tool || JSON.stringify(seen.replayDiffersIn) === arrow,
      `the replay's picture differs from the canvas in ${JSON.stringify(seen.replayDiffersIn)}, not the arrow's ${arrow}`);
});

await step('a recording that reaches the longest movie stops, says so under the picture and keeps what it has',
    async () => {
  // The page's longest movie made small for the test, as the host asks it
  // when a recording starts; circles of the pointer fill it in moments.
  const kLongest = 20000;
  const setLongest = (bytes) => page.evaluate(async (bytes) => {
    const {rovos} = await import(document.querySelector('script[type=module]').src);
    const module = await rovos;
    const before = module.page.longestMovieBytes;
    module.page.longestMovieBytes = bytes;
    return before;
  }, bytes);
  const longest = await setLongest(kLongest);
  try {
    const record = page.locator('#record');
    await record.click();
    await page.waitForFunction(() => document.getElementById('record').textContent === 'Zastavit',
        null, {timeout: kTimeout});
    const stoppedItself = () => page.evaluate(() => document.getElementById('record').textContent === 'Nahrat');
    const deadline = Date.now() + kTimeout;
    for (let i = 0; !(await stoppedItself()); ++i) {
      check(Date.now() < deadline, 'the recording did not stop at its longest');
      const angle = (2 * Math.PI * i) / 25;
      const at = await onPage({x: 320 + 150 * Math.cos(angle), y: 240 + 110 * Math.sin(angle)});
      await page.mouse.move(at.x, at.y);
      await page.waitForTimeout(10);
    }
    const note = await page.textContent('#note');
    check(await page.isVisible('#note') && /^Nahravanie zastavene/m.test(note), `the note reads "${note}"`);
    check(await page.isVisible('#recorded'), 'no downloads offered');
    const script = await download('#recorded-script');
    const movie = await download('#recorded-movie');
    const size = movie.bytes.length;
    check(movie.bytes.subarray(0, 6).toString('latin1') === 'GIF89a' && movie.bytes[size - 1] === 0x3b,
        'the GIF is not whole');
    check(size >= kLongest && size < 2 * kLongest, `a GIF of ${size} bytes, the longest ${kLongest}`);
    const frames = await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const decoder = new ImageDecoder({data: bytes, type: 'image/gif'});
      await decoder.tracks.ready;
      await decoder.completed;
      const count = decoder.tracks.selectedTrack.frameCount;
      (await decoder.decode({frameIndex: count - 1})).image.close();
      return count;
    }, movie.bytes.toString('base64'));
    const lines = script.bytes.toString('latin1').trimEnd().split('\n');
    const moves = lines.filter((l) => /^move \d+ \d+$/.test(l)).length;
    check(frames > 10 && moves > 10, `${frames} frames, ${moves} moves recorded`);
    const odd = lines.filter((l) => !/^(#.*|time .*|date .*|config .*|wait \d+|move \d+ \d+|(down|up) (left|right))$/.test(l));
    check(odd.length === 0, `lines the script language does not have: ${odd.join(' | ')}`);
    console.log(`     stopped at ${size} bytes: ${frames} frames, ${moves} moves`);
  } finally {
    await setLongest(longest);
  }
  // The session goes on.
  await click(kStartButton, kStartButtonPressed);
  await expectPicture('the start menu', [[kMenuProbe, kColors.grey]]);
  await click({x: 300, y: 200}, null);
  await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
  // Without the note, as the steps after this one expect the page.
  await page.reload();
  await loadDesktop(kColors.cyan);
});

await step('a colour chosen with OK paints the desktop and is there after a reload', async () => {
  // The desktop menu slides down from the pointer while the button is held,
  // and has its frame once complete; "Farba plochy", its first item, sinks
  // when pressed.
  const kMenuItem = {x: 200 + 3, y: 200 + 5};  // the item's top-left corner
  await click({x: 200, y: 200}, [[{x: 200 + 80, y: 200 + 1}, kColors.grey]], 'right');
  await expectPicture('the desktop menu', [[{x: 200 + 90, y: 200 + 50}, kColors.black]]);
  await click({x: 200 + 40, y: 200 + 11}, [[kMenuItem, kColors.black]]);
  await expectPicture('the colour dialog', [[kDialogTitleProbe, kColors.red]]);
  // The mark moves to the swatch at the press; OK sinks.
  await click(kBlueSwatch, [[kBlueMark, kColors.black]]);
  await click(kDialogOk, [[kDialogOkCorner, kColors.black]]);
  await expectPicture('the blue desktop', [
    [kDesktopProbe, kColors.blue],
    [kCenter, kColors.blue],
  ]);
  // Only the file itself is kept: nothing of how it was written.
  const disk = await page.evaluate(() => localStorage.getItem('rovos.disk'));
  check(disk === JSON.stringify({'config.cfg': '1\r\n'}), `the browser keeps ${disk}`);
  await page.reload();
  await loadDesktop(kColors.blue);
});

await step('"Vypnut R.O.V. OS" ends with the closing message and a way to start again', async () => {
  await click(kStartButton, kStartButtonPressed);
  await expectPicture('the start menu', [[kMenuProbe, kColors.grey]]);
  await click(kShutDownEntry, [[{x: 6, y: kMaxY - 40}, kColors.black]]);  // the entry sinks
  await expectConsole('closing message', kStartMessage + kClosingMessage);
  await page.locator('#restart').waitFor({state: 'visible', timeout: kTimeout});
  await expectPicture('the picture gone', [[kDesktopProbe, kColors.black]]);
  // The pointer went with the picture, the browser's cursor too.
  await expectCursor('after the end', 'none');
  check((await page.getAttribute('body', 'data-exit-code')) === '0', 'exit code not 0');
  await page.click('#restart');
  await loadDesktop(kColors.blue);
});

const kUnreadableNote = 'Ulozene nastavenia sa nedali precitat: system zacina ako pri prvej navsteve.';
const kNoStorageNote = 'Prehliadac nedovoli ukladat: farba plochy sa neulozi.';

await step('a stored config.cfg that ends the start in a run-time error: a start with the settings reset', async () => {
  // [stored disk, the error]: a config.cfg that does not begin with a number; none at all.
  const cases = [[{'config.cfg': 'x\r\n'}, 106, 'Runtime error 106 at 0012:0000.'],
    [{}, 2, 'Runtime error 002 at 0010:002C.']];
  for (const [disk, code, error] of cases) {
    await page.evaluate((disk) => localStorage.setItem('rovos.disk', JSON.stringify(disk)), disk);
    await page.reload();
    await expectConsole('run-time error', kStartMessage + error);
    await page.locator('#reset').waitFor({state: 'visible', timeout: kTimeout});
    check((await page.getAttribute('body', 'data-exit-code')) === String(code), `exit code not ${code}`);
    check(await page.isVisible('#restart'), '"Spustit znova" is not offered');
    // Started again as it is, it ends the same way.
    await page.click('#restart');
    await expectConsole('run-time error again', kStartMessage + error);
    await page.click('#reset');
    await loadDesktop(kColors.cyan);
    const kept = await page.evaluate(() => localStorage.getItem('rovos.disk'));
    check(kept === JSON.stringify({'config.cfg': '3\r\n'}), `after the reset the browser keeps ${kept}`);
  }
  // An error with settings that are not stored offers no reset: the shut-down's exit 0 here.
  check(!(await page.isVisible('#reset')), 'the reset is offered while the program runs');
});

await step('a stored disk that cannot be read is set aside: the page starts as on a first visit, and says so', async () => {
  const bad = ['{"config.cfg":null}', '{"..":"1\\r\\n"}', '{"":"1\\r\\n"}', '{"a/config.cfg":"1\\r\\n"}',
    '{"config.cfg":"\u0101"}', '[]', 'null', '"3"', '{"config.cfg":', 'garbage',
    // Names the module's file system cannot hold, which hung the colour dialog's OK.
    '{"config.cfg":"1\\r\\n","hasOwnProperty":"x"}', '{"config.cfg":"1\\r\\n","__proto__":"x"}',
    '{"config.cfg":"1\\r\\n","toString":"x"}'];
  for (const text of bad) {
    await page.evaluate((text) => localStorage.setItem('rovos.disk', text), text);
    await page.reload();
    await loadDesktop(kColors.cyan);
    await page.waitForFunction((note) => document.getElementById('note').textContent === note,
        kUnreadableNote, {timeout: kTimeout}).catch(async () => {
      throw new Error(`${text}: the note reads ${JSON.stringify(await page.textContent('#note'))}`);
    });
    const stored = await page.evaluate(() =>
      [localStorage.getItem('rovos.disk'), localStorage.getItem('rovos.disk.unreadable')]);
    check(stored[0] === JSON.stringify({'config.cfg': '3\r\n'}) && stored[1] === text,
        `${text}: the browser keeps ${JSON.stringify(stored)}`);
  }
  await page.evaluate(() => localStorage.removeItem('rovos.disk.unreadable'));
  await page.reload();
  await loadDesktop(kColors.cyan);
  check((await page.textContent('#note')) === '' && !(await page.isVisible('#note')), 'a note on a good start');
});

await step('storage that refuses or is full: the page works, and says once that the colour will not be kept', async () => {
  // A first visit, whose disk is kept at once.
  await page.evaluate(() => localStorage.clear());
  // [what the browser's storage does]: refuses every write; is not there at all.
  for (const fault of ['full', 'missing']) {
    const other = await browser.context.newPage();
    try {
      await other.addInitScript((fault) => {
        if (fault === 'full') {
          Storage.prototype.setItem = () => {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          };
        } else {
          Object.defineProperty(window, 'localStorage', {get: () => {
            throw new DOMException('Access is denied for this document.', 'SecurityError');
          }});
        }
      }, fault);
      other.on('pageerror', (e) => pageErrors.push(e.message));
      const mine = page;
      page = other;
      try {
        await page.goto(url);
        await loadDesktop(kColors.cyan);
        await click(kStartButton, kStartButtonPressed);
        await expectPicture('the start menu', [[kMenuProbe, kColors.grey]]);
        await click({x: 300, y: 200}, null);
        await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
        await page.waitForFunction((note) => document.getElementById('note').textContent === note,
            kNoStorageNote, {timeout: kTimeout}).catch(async () => {
          throw new Error(`${fault}: the note reads ${JSON.stringify(await page.textContent('#note'))}`);
        });
      } finally {
        page = mine;
      }
    } finally {
      await other.close();
    }
  }
});

await step('build-web/site/ holds the page\'s files and nothing else', async () => {
  const files = fs.readdirSync(siteDir).sort();
  check(JSON.stringify(files) === JSON.stringify(kSiteFiles), `site/ holds ${files.join(' ')}`);
  const examples = fs.readdirSync(path.join(siteDir, 'examples')).sort();
  check(JSON.stringify(examples) === JSON.stringify(kExamples), `site/examples/ holds ${examples.join(' ')}`);
});

await step('the picture keeps 4:3, by whole device pixels where that fills four fifths of a side', async () => {
  // [viewport, smooth]: 1000x760 leaves twice the picture too big and once
  // too small for either side; 700x560 is filled by it.
  const cases = [[1000, 760, true], [700, 560, false], [1300, 1020, false]];
  // What is wrong with the picture as it is now, or ''.
  const fault = async (smooth) => {
    const [box, space, rendering] = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const screen = document.getElementById('screen');
      const r = canvas.getBoundingClientRect();
      return [[r.width, r.height], [screen.clientWidth, screen.clientHeight],
        getComputedStyle(canvas).imageRendering];
    });
    const faults = [
      [Math.abs(box[0] * 3 - box[1] * 4) < 0.1, 'not 4:3'],
      [box[0] <= space[0] + 0.01 && box[1] <= space[1] + 0.01, 'larger than its space'],
      ...(smooth ? [
        [rendering === 'auto', 'not smooth'],
        [space[0] - box[0] < 0.5 || space[1] - box[1] < 0.5, 'does not fit a side'],
      ] : [
        [rendering === 'pixelated', 'not pixelated'],
        [Number.isInteger(box[0] / 640), 'not a whole factor'],
        [box[0] >= 0.8 * space[0] || box[1] >= 0.8 * space[1], 'fills too little'],
      ]),
    ].filter(([ok]) => !ok);
    return faults.length ? `${box.join('x')} in ${space.join('x')}, ${rendering}: ${faults[0][1]}` : '';
  };
  for (const [width, height, smooth] of cases) {
    await page.setViewportSize({width, height});
    // The page fits the picture when it sees the new size.
    const deadline = Date.now() + kTimeout;
    let wrong;
    while ((wrong = await fault(smooth)) && Date.now() < deadline) await page.waitForTimeout(20);
    check(!wrong, `${width}x${height}: ${wrong}`);
  }
});

await step('the page can be installed: chromium finds no fault, and the manifest\'s icons load', async () => {
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `installability: ${JSON.stringify(installabilityErrors)}`);
  const manifest = await cdp.send('Page.getAppManifest');
  check(manifest.errors.length === 0, `manifest errors ${JSON.stringify(manifest.errors)}`);
  const app = JSON.parse(manifest.data);
  const fields = [app.name, app.short_name, app.display, app.background_color, app.theme_color];
  const want = ['R.O.V. OS', 'R.O.V. OS', 'standalone', '#00aaaa', '#aaaaaa'];
  check(JSON.stringify(fields) === JSON.stringify(want), `manifest says ${fields}`);
  const icons = await page.evaluate(async (icons) => Promise.all(icons.map(async ({src, sizes}) => {
    const image = await createImageBitmap(await (await fetch(src)).blob());
    return [src, sizes, `${image.width}x${image.height}`];
  })), app.icons);
  check(icons.length >= 3 && icons.every(([, sizes, got]) => sizes === got),
      `icons ${JSON.stringify(icons)}`);
  const favicon = await page.getAttribute('link[rel=icon]', 'href');
  check(icons.some(([src]) => src === favicon), `the favicon ${favicon} is not an icon of the app`);
});

// The service worker, this page's build, and the caches there are.
function offlineState() {
  return page.evaluate(async () => {
    const {build} = await import(document.querySelector('script[type=module]').src);
    const registration = await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const kept = names.length === 1 ? await (await caches.open(names[0])).keys() : [];
    return {
      worker: registration.active.state,
      controlled: navigator.serviceWorker.controller !== null,
      build,
      caches: names,
      kept: kept.map((r) => new URL(r.url).pathname.slice(1)).sort(),
    };
  });
}

// Waits until the page is controlled and the one cache is its build's.
async function expectCached(what) {
  const deadline = Date.now() + kTimeout;
  let state;
  while (Date.now() < deadline) {
    state = await offlineState();
    const ours = state.caches.join() === `rovos-${state.build}`;
    if (state.controlled && state.worker === 'activated' && ours) return state;
    await page.waitForTimeout(50);
  }
  throw new Error(`${what}: ${JSON.stringify(state)}`);
}

await step('the service worker is active after the first load and keeps the page\'s files', async () => {
  const state = await expectCached('the cache');
  const want = kSiteFiles.filter((f) => f !== 'service-worker.js' && f !== 'examples')
      .concat(kExamples.map((f) => `examples/${f}`)).sort();
  check(state.kept.join() === want.join(), `the cache holds ${state.kept.join(' ')}`);
});

// A reload with the browser offline, up to the desktop.
async function reloadOffline(color) {
  await browser.context.setOffline(true);
  try {
    await page.reload();
    await loadDesktop(color);
  } finally {
    await browser.context.setOffline(false);
  }
}

await step('with no network a reload starts the desktop from the cache, and it takes a click', async () => {
  const asked = server.requests;
  await reloadOffline(kColors.cyan);
  await click(kStartButton, kStartButtonPressed);
  await expectPicture('the start menu', [[kMenuProbe, kColors.grey]]);
  await click({x: 300, y: 200}, null);
  await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
  // After a navigation chromium asks for the worker's script of its own
  // accord, to look for a new build, and may do so once the network is back:
  // that is the browser's, not the page's start.
  const fetched = server.askedSince(asked).filter((p) => p !== '/service-worker.js');
  check(fetched.length === 0, `the server was asked for ${fetched.join(' ')}`);
});

await step('every cache deleted while the page runs: the worker makes it again, and the next start offline works', async () => {
  const before = await expectCached('the cache');
  await page.evaluate(async () => Promise.all((await caches.keys()).map((name) => caches.delete(name))));
  check((await page.evaluate(() => caches.keys())).length === 0, 'the caches are still there');
  // The page asks for a file, as it does when it is used.
  await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.text()));
  // The cache is there at once, and its files as each comes.
  const deadline = Date.now() + kTimeout;
  let after = await expectCached('the cache made again');
  while (after.kept.join() !== before.kept.join() && Date.now() < deadline) {
    await page.waitForTimeout(50);
    after = await offlineState();
  }
  check(after.kept.join() === before.kept.join(), `the cache holds ${after.kept.join(' ')}`);
  await reloadOffline(kColors.cyan);
});

// A WebAssembly custom section: the module changed, and it runs as before.
function customSection(name, text) {
  const body = Buffer.concat([Buffer.from([name.length]), Buffer.from(name), Buffer.from(text)]);
  check(name.length < 128 && body.length < 128, 'a section too long for one-byte sizes');
  return Buffer.concat([Buffer.from([0, body.length]), body]);
}

await step('a new build replaces the cached page on the next visit', async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'rovos-site-'));
  fs.cpSync(siteDir, copy, {recursive: true});
  const second = await servePage(copy);
  try {
    await page.goto(second.url);
    await loadDesktop(kColors.cyan);
    const old = await expectCached('the first build cached');
    // The same page with a changed module, built as `make web` builds it.
    fs.appendFileSync(path.join(copy, 'rovos.wasm'), customSection('rovos', 'the next build'));
    const stamp = spawnSync('cmake', [`-DSITE=${copy}`, `-DSOURCE=${path.join(here, '..')}`,
      `-DEXAMPLES=${path.join(here, '..', '..', 'examples')}`, '-P',
      path.join(here, '..', 'stamp_site.cmake')], {encoding: 'utf8'});
    check(stamp.status === 0, `stamp_site.cmake: ${stamp.stderr}`);
    const worker = fs.readFileSync(path.join(copy, 'service-worker.js'), 'utf8');
    const build = /const kBuild = '(\w+)'/.exec(worker)[1];
    check(build !== old.build, 'the changed module made no new build');
    await page.goto(second.url);
    await loadDesktop(kColors.cyan);
    const visited = await page.evaluate(async () =>
      (await import(document.querySelector('script[type=module]').src)).build);
    check(visited === build, `the next visit is build ${visited}, not ${build}`);
    await expectCached('the new build cached, the old one gone');
    // Offline, the page and its module are the new build's.
    await reloadOffline(kColors.cyan);
    const wasm = await page.evaluate(async () => {
      const {build, ofThisBuild} = await import(document.querySelector('script[type=module]').src);
      const module = ofThisBuild('rovos.wasm');
      const response = await caches.match(module);
      const loaded = performance.getEntriesByType('resource').some((e) => e.name.endsWith(module));
      return [build, loaded, response ? (await response.arrayBuffer()).byteLength : 0];
    });
    const size = fs.statSync(path.join(copy, 'rovos.wasm')).size;
    check(JSON.stringify(wasm) === JSON.stringify([build, true, size]),
        `offline: ${wasm}, want ${build} of ${size} bytes`);
  } finally {
    second.close();
    fs.rmSync(copy, {recursive: true, force: true});
  }
});

// A port that nothing listens on, just now.
async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const port = probe.address().port;
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

function get(port, target) {
  return new Promise((resolve) => {
    const request = http.get({host: '127.0.0.1', port, path: target}, (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    request.on('error', () => resolve(0));
  });
}

await step('make web-serve serves site/ and answers 404 for anything else', async () => {
  const port = await freePort();
  const root = path.join(here, '..', '..');
  // As a user runs it, not as a part of the make that runs this test.
  const env = {...process.env};
  for (const name of ['MAKEFLAGS', 'MFLAGS', 'MAKELEVEL']) delete env[name];
  const make = spawn('make', ['--no-print-directory', '-C', root, 'web-serve', `WEB_BUILD=${buildDir}`,
    `WEB_PORT=${port}`], {env, detached: true, stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  make.stdout.on('data', (d) => (output += d));
  make.stderr.on('data', (d) => (output += d));
  const ended = new Promise((resolve) => make.on('exit', resolve));
  try {
    // `make web-serve` builds the page first: nothing to do, but it looks.
    const deadline = Date.now() + 120000;
    while ((await get(port, '/')) !== 200) {
      check(make.exitCode === null, `make web-serve ended: ${output}`);
      check(Date.now() < deadline, `make web-serve does not answer: ${output}`);
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    const answers = [];
    for (const [target, want] of [['/', 200], ['/index.html', 200], ['/service-worker.js', 200],
      ['/rovos-192.png', 200], ['/CMakeCache.txt', 404], ['/../CMakeCache.txt', 404],
      ['/compile_commands.json', 404], ['/make_small_font', 404], ['/site/index.html', 404]]) {
      const got = await get(port, target);
      if (got !== want) answers.push(`${target} ${got}, want ${want}`);
    }
    check(answers.length === 0, answers.join('; '));
  } finally {
    if (make.exitCode === null) process.kill(-make.pid, 'SIGTERM');
    await ended;
  }
});

await step('make web-serve on a port that is taken says so in one line, and fails', async () => {
  const holder = net.createServer();
  await new Promise((resolve) => holder.listen(0, '127.0.0.1', resolve));
  const port = holder.address().port;
  const env = {...process.env};
  for (const name of ['MAKEFLAGS', 'MFLAGS', 'MAKELEVEL']) delete env[name];
  try {
    const make = spawnSync('make', ['-C', path.join(here, '..', '..'), 'web-serve',
      `WEB_BUILD=${buildDir}`, `WEB_PORT=${port}`], {env, encoding: 'utf8', timeout: 120000});
    // The page is built already: the build says little, the server one line.
    const said = `${make.stdout}${make.stderr}`;
    check(make.status !== 0, `exit ${make.status}: ${said}`);
    check(said.includes(`make web-serve: port ${port} is taken: choose another with WEB_PORT=...\n`) &&
        !said.includes('Traceback') && !said.includes(`http://127.0.0.1:${port}/`), said);
  } finally {
    await new Promise((resolve) => holder.close(resolve));
  }
});

await browser.close().then((log) => browserLogs.push(['the desktop browser', log]));

// ---- On a phone: 390x844 CSS pixels at 3 device pixels to one.
const phone = await launchBrowser({
  viewport: {width: 390, height: 844},
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
});
await watchPolicy(phone.context);
page = phone.page;
cdp = await phone.context.newCDPSession(page);
page.on('pageerror', (e) => pageErrors.push(e.message));

await step('on a phone the picture fills the width, smoothly, and the page does not scroll', async () => {
  await page.goto(url);
  await loadDesktop(kColors.cyan);
  const box = await settledPicture();
  check(Math.abs(box.width - 390) < 0.5 && Math.abs(box.height - 292.5) < 0.5,
      `canvas at ${box.width}x${box.height}`);
  const look = await page.evaluate(() => {
    const scroller = document.scrollingElement;
    return [getComputedStyle(document.getElementById('picture')).imageRendering,
      scroller.scrollWidth <= innerWidth && scroller.scrollHeight <= innerHeight];
  });
  check(look[0] === 'auto' && look[1], `rendering ${look[0]}, fits the page: ${look[1]}`);
});

// The widths of the picture's columns along one of its rows and the heights
// of its rows along one of its columns, in device pixels, as a screenshot at
// the page's device pixels shows them. The picture is a pattern of four
// colours, one for each parity of column and row, for the time it takes.
async function pixelSizesOnScreen() {
  await page.evaluate(() => {
    const context = document.getElementById('picture').getContext('2d');
    const kept = context.getImageData(0, 0, 640, 480);
    const pattern = context.createImageData(640, 480);
    const colours = [[255, 255, 255], [255, 0, 0], [0, 255, 0], [0, 0, 255]];
    for (let y = 0; y < 480; y++) {
      for (let x = 0; x < 640; x++) pattern.data.set([...colours[(x & 1) + 2 * (y & 1)], 255], (y * 640 + x) * 4);
    }
    context.putImageData(pattern, 0, 0);
    window.keptPicture = kept;
  });
  const [box, cssWidth] = await page.evaluate(async () => {
    // Once the pattern has been painted.
    await new Promise((resolve) => window.requestAnimationFrame(() => window.requestAnimationFrame(resolve)));
    const r = document.getElementById('picture').getBoundingClientRect();
    return [[r.left, r.top, r.right, r.bottom], innerWidth];
  });
  // Of the viewport as the device's metrics now have it.
  const {data: png} = await cdp.send('Page.captureScreenshot', {format: 'png'});
  await page.evaluate(() => {
    document.getElementById('picture').getContext('2d').putImageData(window.keptPicture, 0, 0);
    delete window.keptPicture;
  });
  // Read in a page of its own, away from the page's policy.
  const reader = await page.context().newPage();
  try {
    return await reader.evaluate(async ([png, box, cssWidth]) => {
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      const shot = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
      const context = new OffscreenCanvas(shot.width, shot.height).getContext('2d');
      context.drawImage(shot, 0, 0);
      const {data, width, height} = context.getImageData(0, 0, shot.width, shot.height);
      const scale = width / cssWidth;
      // Runs of one colour other than the black around the picture, from
      // a device pixel or two before the picture's box to after it.
      const runs = (from, to, end, at) => {
        const lengths = [];
        let last = 0;
        for (let i = Math.max(0, Math.floor(from * scale) - 2); i < Math.min(end, Math.ceil(to * scale) + 2); i++) {
          const j = at(i) * 4;
          const rgb = (data[j] << 16) | (data[j + 1] << 8) | data[j + 2];
          if (rgb && rgb !== last) lengths.push(0);
          if (rgb) lengths[lengths.length - 1]++;
          last = rgb;
        }
        return lengths;
      };
      const row = Math.floor((box[1] + 0.3 * (box[3] - box[1])) * scale);
      const column = Math.floor((box[0] + 0.3 * (box[2] - box[0])) * scale);
      return [runs(box[0], box[2], width, (x) => row * width + x),
        runs(box[1], box[3], height, (y) => y * width + column)];
    }, [png, box, cssWidth]);
  } finally {
    await reader.close();
  }
}

await step('in landscape on a phone every crisp picture pixel is the same whole number of device pixels', async () => {
  // [CSS width, height, device pixels to a CSS pixel, device pixels to a
  // picture pixel]: the largest whole factor that the space above the line
  // under the picture holds.
  const cases = [[844, 390, 3, 2], [852, 393, 3, 2], [800, 360, 3, 2], [915, 412, 2.625, 2], [1280, 800, 1.5, 2]];
  // What is wrong with the picture as it is shown now, or ''.
  const fault = async (factor) => {
    const sizes = await pixelSizesOnScreen();
    const faults = [[640, 'columns'], [480, 'rows']].map(([count, what], i) => {
      const seen = {};
      for (const n of sizes[i]) seen[n] = (seen[n] ?? 0) + 1;
      const ok = sizes[i].length === count && sizes[i].every((n) => n === factor);
      return ok ? '' : `${what} of these device pixels (size: how many): ${JSON.stringify(seen)}`;
    }).filter(Boolean);
    return faults.join('; ');
  };
  for (const [width, height, ratio, factor] of cases) {
    await cdp.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: ratio, mobile: true});
    // The page fits the picture when it sees the new size.
    const deadline = Date.now() + kTimeout;
    let wrong;
    while ((wrong = await fault(factor)) && Date.now() < deadline) await page.waitForTimeout(20);
    check(!wrong, `${width}x${height}@${ratio}: ${wrong}`);
  }
  await cdp.send('Emulation.clearDeviceMetricsOverride');
});

// A finger put on the picture, moved by dx CSS pixels, held for holdMs.
async function fingerDown(point, dx, holdMs) {
  const at = await onPage(point);
  const touch = (type, x) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: [{x, y: at.y}]});
  await touch('touchStart', at.x);
  if (dx) {
    await page.waitForTimeout(50);
    await touch('touchMove', at.x + dx);
  }
  await page.waitForTimeout(holdMs);
}

async function fingerUp() {
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

await step('a finger held still for half a second opens the desktop menu; one that moved does not', async () => {
  const at = {x: 200, y: 150};
  const menu = {x: at.x + 80, y: at.y + 10};
  // [CSS pixels moved, menu opens]
  for (const [dx, opens] of [[0, true], [6, true], [30, false]]) {
    await fingerDown(at, dx, 700);
    await expectPicture(`moved ${dx}, held`, [[menu, opens ? kColors.grey : kColors.cyan]]);
    await fingerUp();
    await page.waitForTimeout(200);
    await expectPicture(`moved ${dx}, lifted`, [[menu, opens ? kColors.grey : kColors.cyan]]);
    if (opens) {
      await tap({x: 400, y: 300});
      await expectPicture('the menu closed by a tap', [[menu, kColors.cyan]]);
    }
  }
});

await step('until then a finger presses nothing, unless it moves: then it is the left button', async () => {
  // The start button sinks while it is pressed; the menu opens when the
  // button is let go on it.
  const [[edge]] = kStartButtonPressed;
  // [CSS pixels moved, pressed while held]
  for (const [dx, pressed] of [[0, false], [15, true]]) {
    await fingerDown({x: 10, y: 470}, dx, 100);
    await expectPicture(`moved ${dx}, held`, [[edge, pressed ? kColors.black : kColors.white]]);
    await fingerUp();
    await expectPicture(`moved ${dx}, lifted: the start menu`, [[kMenuProbe, kColors.grey]]);
    await tap({x: 300, y: 200});
    await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
  }
});

await step('no script errors on the page, nor anything its Content-Security-Policy refused', async () => {
  const policy = await page.evaluate(() =>
    document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content);
  check(policy === "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'", `the policy is ${policy}`);
  check(pageErrors.length === 0, pageErrors.join('; '));
});

await phone.close().then((log) => browserLogs.push(['the phone browser', log]));
server.close();

await step('chromium called no host beyond loopback, nor did its own services', async () => {
  for (const [which, log] of browserLogs) {
    check(log.events > 0, `${which}: an empty net log`);
    check(log.beyond.length === 0, `${which}: ${log.beyond.join(', ')}`);
    const own = log.stopped.map((u) => new URL(u).host);
    if (own.length) console.log(`     ${which}: stopped at the proxy: ${[...new Set(own)].join(' ')}`);
  }
});

const failed = results.filter(([, e]) => e).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
