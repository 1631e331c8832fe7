// What the page's test and benchmark share: the browser build served on
// loopback, and Debian's chromium driven through playwright-core with a
// fresh profile. Whatever is missing ends the process with exit code 77.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(77);
}

// The folder `make web` fills: the first argument, $ROVOS_WEB_BUILD, or build-web.
export function webBuildDir() {
  const dir = path.resolve(
      process.argv[2] || process.env.ROVOS_WEB_BUILD || path.join(here, '..', '..', 'build-web'));
  if (!fs.existsSync(path.join(dir, 'rovos.wasm'))) skip(`no browser build in ${dir} (make web)`);
  return dir;
}

function onPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) {
        // not in this folder
      }
    }
  }
  return null;
}

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// A static server of the folder on 127.0.0.1 and a free port.
export async function servePage(dir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://page').pathname).replace(/^\/+/, '');
    const file = path.join(dir, name || 'index.html');
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'content-type': kTypes[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-store',
      });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

// The chromium found on PATH, headless, with a profile of its own that
// close() removes. Playwright adds --headless and --no-sandbox itself.
export async function launchBrowser(options = {}) {
  let chromium;
  try {
    ({chromium} = await import('playwright-core'));
  } catch (e) {
    skip('playwright-core is not installed (cd web && npm ci)');
  }
  const executablePath = onPath(['chromium', 'chromium-browser']);
  if (!executablePath) skip('no chromium on PATH');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rovos-page-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath,
    headless: true,
    args: [
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    viewport: {width: 1300, height: 1020},
    ...options,
  });
  const page = context.pages()[0] || (await context.newPage());
  return {
    context,
    page,
    async close() {
      await context.close();
      fs.rmSync(userDataDir, {recursive: true, force: true});
    },
  };
}
