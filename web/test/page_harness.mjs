// What the page's test, benchmark and picture share: the browser build served
// on loopback, and Debian's chromium driven through playwright-core with a
// fresh profile, kept from calling any host beyond loopback. Whatever is
// missing ends the process with exit code 77.
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(77);
}

// The folder `make web` builds in: the first argument, $ROVOS_WEB_BUILD, or
// build-web. The page is its site/ folder.
// Resolves once the page's own shell has ended a wait begun after this call:
// by then it has had a whole turn at what came before (the input taken, the
// picture shown, the disk kept), however long the machine takes; rejects
// after limitMs. where: a page or a frame.
export function shellWaited(where, limitMs = 30000) {
  return where.evaluate(async (limit) => {
    const {observeWaits} = await import(document.querySelector('script[type=module]').src);
    const asked = performance.now();
    await new Promise((resolve, reject) => {
      let stop = () => {};
      const timer = setTimeout(() => {
        stop();
        reject(new Error(`the page's shell ended no wait in ${limit} ms`));
      }, limit);
      stop = observeWaits((start) => {
        if (start < asked) return;
        clearTimeout(timer);
        stop();
        resolve();
      });
    });
  }, limitMs);
}

export function webBuildDir() {
  const dir = path.resolve(
      process.argv[2] || process.env.ROVOS_WEB_BUILD || path.join(here, '..', '..', 'build-web'));
  if (!fs.existsSync(path.join(dir, 'site', 'rovos.wasm'))) {
    skip(`no browser build in ${dir} (make web)`);
  }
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
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};

// A static server of the folder on 127.0.0.1 and a free port, keeping the
// paths of the requests it answers.
export async function servePage(dir) {
  const asked = [];
  const server = http.createServer((request, response) => {
    asked.push(request.url);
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
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    get requests() {
      return asked.length;
    },
    // The paths asked for since the request numbered `from`.
    askedSince: (from) => asked.slice(from),
    close: () => {
      server.close();
      server.closeAllConnections();
    },
  };
}

// ---- Keeping chromium on loopback. Switches stop most of what it asks for
// of its own accord, but not all: it asks which accounts the profile
// is signed into and fetches a component on demand, and no switch stops
// either. So chromium's proxy is a port of ours that answers nothing, which
// stops every request but those to loopback (never sent to a proxy) before
// any name is looked up. Its net log shows whether anything got past.

// A proxy that refuses every request; what was asked of it is kept.
async function refusingProxy() {
  const asked = [];
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.once('data', (data) => {
      asked.push(data.toString('latin1').split('\r\n')[0]);
      socket.destroy();
    });
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    address: `http://127.0.0.1:${server.address().port}`,
    asked,
    close() {
      for (const socket of sockets) socket.destroy();
      server.close();
    },
  };
}

function isLoopback(host) {
  const name = host.replace(/^[a-z]+:\/\//, '').replace(/:\d+$/, '').replace(/^\[(.*)\]$/, '$1');
  return name === 'localhost' || name === '::1' || /^127\.\d+\.\d+\.\d+$/.test(name);
}

// What in the net log leaves the machine: a name looked up beyond the
// browser's own cache and hosts file, a TCP connection, and a datagram sent.
// A UDP socket is connected without a packet; chromium connects one to a
// public address only to ask the system whether IPv6 is routed.
const kLookups = {HOST_RESOLVER_MANAGER_JOB: 'host', DNS_TRANSACTION: 'hostname'};
const kConnections = {TCP_CONNECT: 'address_list', TCP_CONNECT_ATTEMPT: 'address'};

// Reads chromium's net log: every look-up, connection and datagram beyond
// loopback, and the requests the proxy stopped.
function readNetLog(file) {
  let text = fs.readFileSync(file, 'utf8').trimEnd();
  // A browser that did not end cleanly leaves the list of events open.
  if (!text.endsWith('}')) text = `${text.replace(/,$/, '')}]}`;
  const log = JSON.parse(text);
  const types = Object.entries(log.constants.logEventTypes);
  const names = Object.fromEntries(types.map(([name, id]) => [id, name]));
  const beyond = new Set();
  const stopped = new Set();
  const udpPeers = new Map();
  for (const event of log.events) {
    const type = names[event.type];
    const params = event.params || {};
    const key = kLookups[type] || kConnections[type];
    for (const place of [params[key] ?? []].flat()) {
      if (!isLoopback(String(place))) beyond.add(`${type} ${place}`);
    }
    if (type === 'UDP_CONNECT' && params.address) udpPeers.set(event.source.id, params.address);
    const peer = udpPeers.get(event.source.id);
    if (type === 'UDP_BYTES_SENT' && peer && !isLoopback(peer)) beyond.add(`${type} ${peer}`);
    if (type === 'URL_REQUEST_START_JOB' && params.url) {
      const url = new URL(params.url);
      if (/^(https?|wss?):$/.test(url.protocol) && !isLoopback(url.host)) stopped.add(params.url);
    }
  }
  return {events: log.events.length, beyond: [...beyond], stopped: [...stopped]};
}

// The chromium found on PATH, headless, with a profile of its own that
// close() removes; close() answers what the net log shows of chromium's
// calls (readNetLog). Playwright adds --headless itself, and --no-sandbox
// unless chromiumSandbox is set: root has no sandbox.
export async function launchBrowser(options = {}) {
  let chromium;
  try {
    ({chromium} = await import('playwright-core'));
  } catch (e) {
    skip('playwright-core is not installed (cd web && npm ci)');
  }
  const executablePath = onPath(['chromium', 'chromium-browser']);
  if (!executablePath) skip('no chromium on PATH');
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'rovos-page-'));
  const userDataDir = path.join(tmp, 'profile');
  const netLog = path.join(tmp, 'net-log.json');
  const proxy = await refusingProxy();
  let context;
  try {
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath,
      headless: true,
      chromiumSandbox: process.getuid() !== 0,
      args: [
        '--disable-gpu',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        `--proxy-server=${proxy.address}`,
        `--log-net-log=${netLog}`,
      ],
      viewport: {width: 1300, height: 1020},
      ...options,
    });
  } catch (e) {
    proxy.close();
    fs.rmSync(tmp, {recursive: true, force: true});
    throw e;
  }
  const page = context.pages()[0] || (await context.newPage());
  return {
    context,
    page,
    async close() {
      await context.close();
      proxy.close();
      try {
        return {...readNetLog(netLog), proxyAsked: proxy.asked};
      } finally {
        fs.rmSync(tmp, {recursive: true, force: true});
      }
    },
  };
}
