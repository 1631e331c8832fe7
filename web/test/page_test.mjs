// The page in a real browser: Debian's chromium, driven through
// playwright-core, against the browser build served on loopback. Every step
// waits for the picture it expects, read back from the canvas.
//
// Usage: node page_test.mjs [BUILD_WEB_DIR]   (default: $ROVOS_WEB_BUILD or build-web)
// Exit codes: 0 passed, 1 failed, 77 skipped (no browser build or no playwright-core).
import os from 'node:os';
import path from 'node:path';

import {launchBrowser, servePage, webBuildDir} from './page_harness.mjs';

const server = await servePage(webBuildDir());
const url = server.url;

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
const page = browser.page;
const pageErrors = [];
page.on('pageerror', (e) => pageErrors.push(e.message));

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
  const box = await page.locator('#picture').boundingBox();
  return {x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 480};
}

// The shell asks for the buttons held at the moment it looks, so a press is
// held as a person holds one: until the picture shows it (pressed, probes as
// for expectPicture). A press that shows nothing before the release is held
// until the page has handed it to the shell, whose look then saw it held.
async function click(point, pressed, button = 'left') {
  const at = await onPage(point);
  await page.mouse.move(at.x, at.y);
  await page.evaluate(() => {
    if (!('takenButtons' in rovosPage)) {
      const next = rovosPage.nextInput;
      rovosPage.nextInput = () => {
        const e = next();
        if (e) rovosPage.takenButtons = e[2];
        return e;
      };
    }
    rovosPage.takenButtons = 0;
  });
  await page.mouse.down({button});
  if (pressed) {
    await expectPicture(`pressed at (${point.x},${point.y})`, pressed);
  } else {
    await page.waitForFunction((held) => rovosPage.takenButtons === held, button === 'right' ? 2 : 1,
        {timeout: kTimeout, polling: 5});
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
  const box = await page.locator('#picture').boundingBox();
  // 1300x1020 with the console line below leaves room for twice the picture.
  check(box.width === 1280 && box.height === 960, `canvas shown at ${box.width}x${box.height}`);
  const look = await page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('picture'));
    return [style.imageRendering, style.cursor];
  });
  check(look[0] === 'pixelated' && look[1] === 'none', `canvas style ${look}`);
});

await step('our pointer is drawn in the picture where the mouse is', async () => {
  const at = await onPage({x: 200, y: 150});
  await page.mouse.move(at.x, at.y);
  // The arrow's hot spot is (1,2) in its shape: white edges, a black inside,
  // and the desktop beside its tip.
  await expectPicture('the pointer at (200,150)', [
    [{x: 199, y: 148}, kColors.white],
    [{x: 200, y: 148}, kColors.cyan],
    [{x: 199, y: 150}, kColors.white],
    [{x: 200, y: 150}, kColors.black],
    [{x: 201, y: 150}, kColors.white],
  ]);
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
  await tap({x: 300, y: 200});
  await expectPicture('the start menu closed', [[kMenuProbe, kColors.cyan]]);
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
  check((await page.getAttribute('body', 'data-exit-code')) === '0', 'exit code not 0');
  await page.click('#restart');
  await loadDesktop(kColors.blue);
});

await step('a config.cfg that does not begin with a number: the run-time error', async () => {
  await page.evaluate(() => localStorage.setItem('rovos.disk', JSON.stringify({'config.cfg': 'x\r\n'})));
  await page.reload();
  await expectConsole('run-time error', kStartMessage + 'Runtime error 106 at 0012:0000.');
  await page.locator('#restart').waitFor({state: 'visible', timeout: kTimeout});
  check((await page.getAttribute('body', 'data-exit-code')) === '106', 'exit code not 106');
  await page.evaluate(() => localStorage.removeItem('rovos.disk'));
  await page.reload();
  await loadDesktop(kColors.cyan);
});

await step('no script errors on the page', async () => {
  check(pageErrors.length === 0, pageErrors.join('; '));
});

await browser.close();
server.close();

const failed = results.filter(([, e]) => e).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
