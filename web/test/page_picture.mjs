// Makes the README's picture of the page: the browser build in chromium at
// the size that shows the picture once, the start menu open on "Programy"
// with its submenu, the clock at 10:30 as in the other pictures. Writes
// nothing and fails when the page does not come up.
//
// Usage: node page_picture.mjs BUILD_WEB_DIR OUTPUT.png   (make pictures)
import fs from 'node:fs';
import path from 'node:path';

import {launchBrowser, servePage, webBuildDir} from './page_harness.mjs';

const out = process.argv[3];
if (!out) {
  console.error('usage: node page_picture.mjs BUILD_WEB_DIR OUTPUT.png');
  process.exit(2);
}
const server = await servePage(path.join(webBuildDir(), 'site'));
const browser = await launchBrowser({viewport: {width: 672, height: 548}, timezoneId: 'UTC'});
const {page} = browser;
const kTimeout = 20000;

// Waits until the picture shows these colours at these points.
async function expectPicture(what, probes) {
  await page.waitForFunction((probes) => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    return probes.every(([x, y, rgb]) => {
      const i = (y * 640 + x) * 4;
      return ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) === rgb;
    });
  }, probes, {timeout: kTimeout, polling: 20}).catch(() => {
    throw new Error(`the page did not come up to ${what}`);
  });
}

async function moveTo(x, y) {
  const box = await page.locator('#picture').boundingBox();
  await page.mouse.move(box.x + ((x + 0.5) * box.width) / 640,
      box.y + ((y + 0.5) * box.height) / 480);
}

let status = 0;
try {
  await page.clock.setFixedTime(new Date('2026-12-21T10:30:00Z'));
  await page.goto(server.url);
  await expectPicture('the desktop', [[100, 100, 0x00aaaa], [300, 471, 0xaaaaaa]]);
  // A screenshot has no cursor: the picture shows the arrow drawn.
  await page.evaluate(async () => {
    const {drawPointerAlways} = await import(document.querySelector('script[type=module]').src);
    drawPointerAlways();
  });
  // As examples/programs.txt does it.
  await moveTo(20, 470);
  await page.waitForTimeout(100);
  await page.mouse.down();
  await page.waitForTimeout(100);
  await page.mouse.up();
  await expectPicture('the start menu', [[110, 347, 0xaaaaaa]]);
  await moveTo(60, 385);
  await expectPicture('the Programs submenu', [[128, 329, 0xffffff], [240, 340, 0xaaaaaa]]);
  await page.waitForTimeout(200);
  fs.writeFileSync(out, await page.screenshot());
  console.log(`${out}  (web/test/page_picture.mjs)`);
} catch (e) {
  console.error(`page_picture: ${e.message}; ${out} not written`);
  status = 1;
}
await browser.close();
server.close();
process.exit(status);
