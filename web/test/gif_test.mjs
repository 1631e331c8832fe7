// "Ulozit GIF" in a real browser: the movie the page makes of a script, in
// its worker, is the file this build's rovos-replay makes of it with
// --scratch --gif, byte for byte; a bad script is refused with the line
// rovos-replay prints; the button under the picture saves NAME.gif.
//
// Usage: node gif_test.mjs [BUILD_WEB_DIR]   (default: $ROVOS_WEB_BUILD or build-web)
// $ROVOS_REPLAY names the native rovos-replay.
// Exit codes: 0 passed, 1 failed, 77 skipped (no browser build, no rovos-replay or no playwright-core).
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchBrowser, servePage, webBuildDir} from './page_harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const examples = path.join(here, '..', '..', 'examples');
const buildDir = webBuildDir();
const replay = process.env.ROVOS_REPLAY;
if (!replay || !fs.existsSync(replay)) {
  console.log('SKIP: no rovos-replay ($ROVOS_REPLAY)');
  process.exit(77);
}

const example = (name) => fs.readFileSync(path.join(examples, name), 'utf8');
// The scripts whose movies are compared: the tour (a colour chosen from the
// desktop's menu), the colour dialog (with the shots and the expectations
// of a test), and one with no config line, on the cyan desktop; that one
// again under the names of the run's own files, which it may not take.
const kPlain = 'wait 700\nmove 300 200\nwait 100\nclick 300 200 right\nwait 400\n';
const kMovies = [
  {name: 'tour.txt', script: example('tour.txt')},
  {name: 'colour-dialog.txt', script: example('colour-dialog.txt')},
  {name: 'plain.txt', script: kPlain},
  {name: 'CONFIG.CFG', script: kPlain, nativeName: 'recording.txt'},
  {name: 'dir/litt.chr', script: kPlain, nativeName: 'recording.txt'},
];
// Scripts rovos-replay refuses before it runs, each with its line.
const kBadScripts = [
  {name: 'bad.txt', script: 'wait 100\nmove 10 10\nfly 3 4\n'},
  {name: 'shot.txt', script: 'wait 100\nshot ../up.png\n'},
];

let failures = 0;
function check(condition, message) {
  if (!condition) throw new Error(message);
}
async function step(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

// What rovos-replay makes of the script, run as a user runs it, in a
// folder of its own: the movie (or null) and the lines on stderr.
function nativeRun({name, script, nativeName = name}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'rovos-gif-'));
  try {
    fs.writeFileSync(path.join(dir, nativeName), script);
    const run = spawnSync(replay, ['--scratch', '--gif', 'movie.gif', nativeName],
        {cwd: dir, encoding: 'utf8', timeout: 120000});
    const movie = path.join(dir, 'movie.gif');
    return {
      gif: fs.existsSync(movie) ? fs.readFileSync(movie) : null,
      lines: run.stderr.split('\n').filter((l) => l),
    };
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

const server = await servePage(path.join(buildDir, 'site'));
const browser = await launchBrowser();
const page = browser.page;
const policy = [];
await browser.context.addInitScript(() => {
  document.addEventListener('securitypolicyviolation', (e) => {
    console.error(`CSP violation: ${e.violatedDirective} ${e.blockedURI}`);
  });
});
page.on('console', (message) => {
  if (/CSP violation|Content Security Policy/.test(message.text())) policy.push(message.text());
});
page.on('pageerror', (e) => policy.push(`page error: ${e.message}`));

// The page's makeGif, from the one script the page loads: the bytes, the
// progress it told, and the time it took; or the message it rejected with.
function pageGif({name, script}) {
  return page.evaluate(async ([name, script]) => {
    const {makeGif} = await import(document.querySelector('script[type=module]').src);
    const progress = [];
    const begun = performance.now();
    try {
      const gif = await makeGif(script, (f) => progress.push(f), {name});
      return {gif: Array.from(gif), progress, millis: performance.now() - begun};
    } catch (e) {
      return {error: e.message, progress};
    }
  }, [name, script]);
}

try {
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.exitCode === undefined &&
      document.querySelector('#gif') !== null);

  await step('the movie of each script is rovos-replay --gif\'s, byte for byte, with its progress', async () => {
    for (const movie of kMovies) {
      const want = nativeRun(movie);
      check(want.gif, `${movie.name}: rovos-replay made no movie: ${want.lines.join(' | ')}`);
      const got = await pageGif(movie);
      check(!got.error, `${movie.name}: ${got.error}`);
      const bytes = Buffer.from(got.gif);
      check(bytes.equals(want.gif),
          `${movie.name}: the page's GIF (${bytes.length} bytes) differs from rovos-replay's (${want.gif.length})`);
      const rising = got.progress.every((f, i) => f >= 0 && f <= 1 && (i === 0 || f >= got.progress[i - 1]));
      check(rising && got.progress.at(-1) === 1 && got.progress.some((f) => f > 0 && f < 1),
          `${movie.name}: progress ${got.progress.slice(0, 5).join(' ')} ... ${got.progress.at(-1)}`);
      console.log(`     ${movie.name}: ${bytes.length} bytes in ${Math.round(got.millis)} ms`);
    }
  });

  await step('a bad script is refused with the line rovos-replay prints', async () => {
    for (const bad of kBadScripts) {
      const want = nativeRun(bad);
      check(!want.gif && want.lines.length === 1, `${bad.name}: rovos-replay: ${want.lines.join(' | ')}`);
      const got = await pageGif(bad);
      check(got.error === want.lines[0], `${bad.name}: the page says "${got.error}", not "${want.lines[0]}"`);
    }
  });

  await step('"Ulozit GIF" shows for a recording open in the player and saves NAME.gif, telling how far it is', async () => {
    const movie = kMovies[0];
    check(await page.isHidden('#gif'), 'the button shows with no recording open');
    await page.evaluate((script) => window.rovosPlayer.load(script, {name: 'tour.txt'}), movie.script);
    check(await page.isVisible('#gif'), 'the button is hidden with a recording open');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#gif')]);
    check(download.suggestedFilename() === 'tour.gif', `saved as ${download.suggestedFilename()}`);
    const saved = fs.readFileSync(await download.path());
    check(saved.equals(nativeRun(movie).gif), 'the saved movie differs from rovos-replay\'s');
    const line = await page.textContent('#progress');
    check(await page.isVisible('#progress') && line === 'GIF tour.gif ulozeny.', `the line says "${line}"`);
  });

  await step('a played colour change leaves the visitor\'s storage as it was', async () => {
    const stored = () => page.evaluate(() => JSON.stringify(Object.entries(localStorage).sort()));
    const before = await stored();
    const got = await pageGif(kMovies[0]);
    check(!got.error, got.error);
    check(await stored() === before, 'the page\'s storage changed');
  });

  await step('with no network the movie is made from the service worker\'s cache', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const asked = server.requests;
    await browser.context.setOffline(true);
    try {
      const got = await pageGif(kMovies[2]);
      check(!got.error, got.error);
      check(Buffer.from(got.gif).equals(nativeRun(kMovies[2]).gif), 'the movie differs offline');
    } finally {
      await browser.context.setOffline(false);
    }
    const fetched = server.askedSince(asked).filter((p) => p !== '/service-worker.js');
    check(fetched.length === 0, `the server was asked for ${fetched.join(' ')}`);
  });

  await step('the page broke no rule of its security policy', async () => {
    check(policy.length === 0, policy.join(' | '));
  });
} finally {
  await browser.close();
  server.close();
}

process.exit(failures === 0 ? 0 : 1);
