// The page's ways to open a recording and to be embedded, in Debian's
// chromium against the browser build on loopback: the link of a recording
// made with "Nahrat", ?play= of the site's own examples (offline too) and of
// another site, an embed that keeps nothing, and the player driven across
// the iframe with postMessage.
//
// Usage: node links_test.mjs [BUILD_WEB_DIR]   (default: $ROVOS_WEB_BUILD or build-web)
// Exit codes: 0 passed, 1 failed, 77 skipped (no browser build or no playwright-core).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchBrowser, servePage, shellWaited, webBuildDir} from './page_harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.join(webBuildDir(), 'site');
const server = await servePage(siteDir);
const kTimeout = 20000;
const kTour = fs.readFileSync(path.join(here, '..', '..', 'examples', 'tour.txt'), 'utf8');
const kStartButton = {x: 25, y: 470};
const kStartButtonEdge = {x: 4, y: 463};  // black while the button is sunk
const kMenuProbe = {x: 110, y: 347};      // grey inside the open start menu
const kDesktopProbe = {x: 100, y: 100};
const kCyan = 0x00aaaa;
const kGrey = 0xaaaaaa;
const kBlack = 0x000000;

const browser = await launchBrowser();
const pageErrors = [];
browser.context.on('console', (message) => {
  if (/CSP violation|Content Security Policy/.test(message.text())) pageErrors.push(message.text());
});
browser.context.on('page', (p) => p.on('pageerror', (e) => pageErrors.push(e.message)));
const page = browser.page;
page.on('pageerror', (e) => pageErrors.push(e.message));

const results = [];
async function step(name, body) {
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

async function pixel(where, {x, y}) {
  return where.evaluate(({x, y}) => {
    const data = document.getElementById('picture').getContext('2d').getImageData(x, y, 1, 1).data;
    return (data[0] << 16) | (data[1] << 8) | data[2];
  }, {x, y});
}

async function expectPixel(where, what, point, rgb) {
  await where.waitForFunction(({x, y, rgb}) => {
    const data = document.getElementById('picture').getContext('2d').getImageData(x, y, 1, 1).data;
    return ((data[0] << 16) | (data[1] << 8) | data[2]) === rgb;
  }, {...point, rgb}, {timeout: kTimeout, polling: 20}).catch(async () => {
    const seen = await pixel(where, point);
    throw new Error(`${what}: (${point.x},${point.y}) is #${seen.toString(16).padStart(6, '0')}`);
  });
}

async function onPage(where, {x, y}) {
  const box = await where.locator('#picture').boundingBox();
  return {x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 480};
}

// The line the page says under the picture.
async function expectNote(where, what, pattern) {
  await where.waitForFunction((source) => new RegExp(source).test(document.getElementById('note').textContent),
      pattern.source, {timeout: kTimeout, polling: 20}).catch(async () => {
    throw new Error(`${what}: the note reads ${JSON.stringify(await where.textContent('#note'))}`);
  });
}

// The script the page's player has loaded, once it has read it whole.
async function loadedScript(where) {
  const handle = await where.waitForFunction(() => {
    const player = window.rovosPlayer;
    return player?.scriptText !== null && player?.duration > 0 ? player.scriptText : null;
  }, null, {timeout: kTimeout, polling: 20});
  return handle.jsonValue();
}

await step('the link of a recording made with "Nahrat" plays it back in another tab', async () => {
  await page.goto(server.url);
  await expectPixel(page, 'the desktop', kDesktopProbe, kCyan);
  await page.click('#record');
  await page.waitForFunction(() => document.getElementById('record').textContent === 'Zastavit');
  const at = await onPage(page, kStartButton);
  await page.mouse.move(at.x - 200, at.y - 150);
  await page.mouse.move(at.x, at.y, {steps: 10});
  await page.mouse.down();
  await expectPixel(page, 'the start button pressed', kStartButtonEdge, kBlack);
  await page.mouse.up();
  await expectPixel(page, 'the start menu', kMenuProbe, kGrey);
  await page.click('#record');
  await page.waitForFunction(() => document.getElementById('record').textContent === 'Nahrat');
  const link = page.locator('#recorded-link');
  await link.waitFor({state: 'visible', timeout: kTimeout});
  const href = await link.getAttribute('href');
  check(href.startsWith(`${server.url}#script=`), `the link is ${href.slice(0, 80)}`);
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#recorded-script')]);
  const script = fs.readFileSync(await file.path(), 'utf8');
  const [other] = await Promise.all([browser.context.waitForEvent('page'), link.click()]);
  const played = await loadedScript(other);
  check(played === script, 'the link carries another script than the one recorded');
  // Played to its end, it shows what the recording ended on: the start menu open.
  await other.evaluate(() => window.rovosPlayer.play());
  await expectPixel(other, 'the recording played back', kMenuProbe, kGrey);
  await other.close();
});

await step('?play= of an example plays the site\'s own file, with the link\'s parameters', async () => {
  await page.goto(`${server.url}?play=examples/tour.txt&t=0:05&speed=2&loop`);
  check((await loadedScript(page)) === kTour, 'not the tour played');
  const settings = await page.evaluate(() => [window.rovosPlayer.speed, window.rovosPlayer.loop]);
  check(JSON.stringify(settings) === '[2,true]', `speed and loop are ${settings}`);
  // Played, it starts at t.
  const from = await page.evaluate(() => new Promise((done) => {
    window.rovosPlayer.addEventListener('play', () => done(window.rovosPlayer.currentTime), {once: true});
    window.rovosPlayer.play();
  }));
  check(from >= 5 && from < 6, `played from ${from} s`);
});

// Waits until the player has loaded the script.
async function expectLoaded(where, what, text) {
  await where.waitForFunction((text) => window.rovosPlayer?.scriptText === text && window.rovosPlayer.duration > 0, text,
      {timeout: kTimeout, polling: 20}).catch(() => {
    throw new Error(`${what}: the player has not loaded it`);
  });
}

await step('a script file dropped onto the page plays; a link pasted into its address too', async () => {
  const dropped = `${kTour}# dropped\n`;
  const dataTransfer = await page.evaluateHandle((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'dropped.txt', {type: 'text/plain'}));
    return transfer;
  }, dropped);
  await page.dispatchEvent('#picture', 'dragover', {dataTransfer});
  await page.dispatchEvent('#picture', 'drop', {dataTransfer});
  await expectLoaded(page, 'the dropped file', dropped);
  // gzip -c | base64 | tr '+/' '-_' | tr -d '=' of a script
  const {gzipSync} = await import('node:zlib');
  const pasted = `${kTour}# pasted\n`;
  const packed = gzipSync(pasted).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  await page.evaluate((hash) => {
    window.location.hash = hash;
  }, `t=3&script=${packed}`);
  await expectLoaded(page, 'the pasted link', pasted);
});

await step('a script of another site is refused with a line that says so, and never asked for', async () => {
  const other = `http://localhost:${new URL(server.url).port}/examples/tour.txt`;
  const asked = server.requests;
  await page.goto(`${server.url}?play=${encodeURIComponent(other)}`);
  await expectNote(page, 'the refusal', /^Skript z inej stranky sa neprehra: http:\/\/localhost:\d+ nie je http:\/\/127\.0\.0\.1:\d+\.$/);
  check(!server.askedSince(asked).some((p) => p.split('?')[0].endsWith('tour.txt')), 'the script was asked for');
  check(await page.evaluate(() => window.rovosPlayer?.scriptText ?? null) === null, 'a script was loaded');
  await expectPixel(page, 'the desktop goes on', kDesktopProbe, kCyan);
});

await step('a link whose script is no gzip gets its line', async () => {
  await page.goto(`${server.url}#script=bW92ZSAxIDEK`);
  await expectNote(page, 'the refusal', /^Skript v odkaze sa neda precitat: nie je to gzip textu\.$/);
});

await step('with no network ?play= of an example still plays it, from the service worker\'s cache', async () => {
  await page.goto(server.url);
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    return navigator.serviceWorker.controller !== null && names.length === 1 &&
      (await (await caches.open(names[0])).match('examples/tour.txt')) !== undefined;
  }, null, {timeout: kTimeout, polling: 50});
  await browser.context.setOffline(true);
  try {
    await page.goto(`${server.url}?play=examples/tour.txt`);
    check((await loadedScript(page)) === kTour, 'not the tour played offline');
  } finally {
    await browser.context.setOffline(false);
  }
});

// ---- Embedded, in a page of another site, in a browser of its own.
const embedder = await launchBrowser();
const parentDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rovos-embedder-'));
const embedSrc = `${server.url}?play=examples/tour.txt&embed=1`;
fs.writeFileSync(path.join(parentDir, 'index.html'), `<!DOCTYPE html>
<title>A page about the shell</title>
<p>The tour:</p>
<iframe allow="fullscreen" width="660" height="540" src="${embedSrc}"></iframe>
`);
const parentServer = await servePage(parentDir);
const parent = embedder.page;
parent.on('pageerror', (e) => pageErrors.push(e.message));
// Every call that would keep something, counted in each frame as it is made:
// a call is told at once, however long what it starts takes to show.
await embedder.context.addInitScript(() => {
  window.rovosKeeping = [];
  const count = (object, name, what) => {
    const original = object[name];
    object[name] = function(...args) {
      window.rovosKeeping.push(what);
      return original.apply(this, args);
    };
  };
  count(Storage.prototype, 'setItem', 'storage');
  if (navigator.serviceWorker) count(ServiceWorkerContainer.prototype, 'register', 'service worker');
  count(IDBFactory.prototype, 'open', 'database');
  count(CacheStorage.prototype, 'open', 'cache');
});

function embedFrame() {
  return parent.frames().find((f) => f.url().startsWith(server.url));
}

await step('an embed shows the picture and plays, keeps nothing and registers no service worker', async () => {
  await parent.goto(parentServer.url);
  await parent.waitForFunction(() => document.querySelector('iframe').contentWindow !== null);
  const frame = embedFrame();
  check(frame, 'no embedded page');
  check((await loadedScript(frame)) === kTour, 'the embed plays not the tour');
  await expectPixel(frame, 'the picture', kDesktopProbe, kCyan);
  const shown = await frame.evaluate(() => ['record', 'recorded', 'reset', 'open-recording'].filter((id) => {
    const e = document.getElementById(id);
    return e.offsetParent !== null || getComputedStyle(e).display !== 'none';
  }));
  check(shown.length === 0, `the embed shows ${shown.join(' ')}`);
  check(await frame.isVisible('#playbar'), 'the embed shows no player\'s controls');
  // A page that keeps things keeps its first disk as its shell begins a wait
  // and registers its service worker once loaded: by both, any call is made.
  await frame.waitForFunction(() => document.readyState === 'complete', null, {timeout: kTimeout});
  await shellWaited(frame);
  const calls = await frame.evaluate(() => window.rovosKeeping);
  check(calls.length === 0, `the embed asked to keep: ${calls.join(', ')}`);
  const kept = await frame.evaluate(async () => ({
    local: localStorage.length,
    session: sessionStorage.length,
    databases: (await indexedDB.databases()).length,
    caches: (await caches.keys()).length,
    workers: (await navigator.serviceWorker.getRegistrations()).length,
  }));
  check(JSON.stringify(kept) === JSON.stringify({local: 0, session: 0, databases: 0, caches: 0, workers: 0}),
      `the embed kept ${JSON.stringify(kept)}`);
});

await step('the page around it plays and pauses the player with postMessage, and hears its events', async () => {
  const heard = await parent.evaluate(async (origin) => {
    const frame = document.querySelector('iframe').contentWindow;
    const messages = [];
    window.addEventListener('message', (e) => {
      if (e.source === frame && e.origin === origin) messages.push(e.data);
    });
    const answered = (id) => new Promise((done) => {
      const look = () => (messages.some((m) => m.rovos === 'answer' && m.id === id) ? done() : setTimeout(look, 20));
      look();
    });
    frame.postMessage({rovos: 'play', id: 1}, origin);
    await answered(1);
    frame.postMessage({rovos: 'pause', id: 2}, origin);
    await answered(2);
    frame.postMessage({rovos: 'get', id: 3}, origin);
    await answered(3);
    return messages;
  }, new URL(server.url).origin);
  const kinds = heard.map((m) => (m.rovos === 'answer' ? `answer ${m.id} ${m.call} ${m.error}` : `event ${m.type}`));
  for (const want of ['answer 1 play null', 'event play', 'answer 2 pause null', 'event pause', 'answer 3 get null']) {
    check(kinds.includes(want), `heard ${kinds.join(', ')}`);
  }
  check(kinds.indexOf('event play') < kinds.indexOf('answer 2 pause null'), `heard ${kinds.join(', ')}`);
  const last = heard.find((m) => m.rovos === 'answer' && m.id === 3);
  check(Number.isFinite(last.currentTime) && last.duration > 0, `the player is at ${last.currentTime} of ${last.duration}`);
});

await step('no script errors on the pages, nor anything their Content-Security-Policy refused', async () => {
  check(pageErrors.length === 0, pageErrors.join('; '));
});

parentServer.close();
fs.rmSync(parentDir, {recursive: true, force: true});
const logs = [await browser.close(), await embedder.close()];
server.close();

await step('chromium called no host beyond loopback', async () => {
  for (const log of logs) check(log.beyond.length === 0, log.beyond.join(', '));
});

const failed = results.filter(([, e]) => e).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
