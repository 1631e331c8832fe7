// The page side of the canvas host (src/hosts/web_host.cpp): the picture,
// the pointer and buttons, the console line, the waits, and the working
// directory kept in the browser's local storage. Loaded before rovos.js.
'use strict';

const rovosPage = (() => {
  const kWidth = 640;
  const kHeight = 480;
  const kDiskDir = '/disk';
  const kStoreKey = 'rovos.disk';
  // Served with the page, fetched afresh each time, never kept.
  const kServedFiles = new Set(['LITT.CHR']);

  const screenBox = document.getElementById('screen');
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d', {alpha: false});
  const consoleLine = document.getElementById('console');
  const restartButton = document.getElementById('restart');
  const fullscreenButton = document.getElementById('fullscreen');

  // The font is fetched while the module loads.
  const fontBytes = fetch('LITT.CHR')
      .then((r) => (r.ok ? r.arrayBuffer() : null))
      .catch(() => null);

  // ---- Scaling: whole factors of device pixels, so every pixel stays sharp.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const w = screenBox.clientWidth;
    const h = screenBox.clientHeight;
    const factor = Math.floor(Math.min((w * ratio) / kWidth, (h * ratio) / kHeight));
    // Smaller than the picture: shrunk, keeping the aspect.
    const scale = factor >= 1 ? factor / ratio : Math.min(w / kWidth, h / kHeight);
    canvas.style.width = `${kWidth * scale}px`;
    canvas.style.height = `${kHeight * scale}px`;
  }
  new ResizeObserver(fit).observe(screenBox);
  window.addEventListener('resize', fit);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (screenBox.requestFullscreen) {
      screenBox.requestFullscreen().catch(() => {});
    }
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', (e) => {
    if (e.altKey && e.key === 'Enter' && !e.repeat) {
      e.preventDefault();
      toggleFullscreen();
    }
  });

  // ---- Input: [x, y, buttons held] in picture pixels, oldest first.
  const input = [];
  let last = [kWidth / 2 - 1, kHeight / 2 - 1, 0, true];
  let wakeWaiter = null;
  let ended = false;
  // Where the host looks to see whether there is input, without a call.
  let waitingFlag = 0;

  function queue(x, y, buttons) {
    if (ended) return;
    const move = buttons === last[2];
    // Moves in a row come to one: only the latest place matters. A button
    // change keeps the place where it happened.
    const tail = input[input.length - 1];
    if (move && tail && tail[3]) input.pop();
    last = [x, y, buttons, move];
    input.push(last);
    if (waitingFlag) Module.HEAP32[waitingFlag >> 2] = 1;
    if (wakeWaiter) wakeWaiter();
  }

  function onPointer(e) {
    // One finger or the mouse; a second finger is not a second pointer.
    if (!e.isPrimary) return;
    e.preventDefault();
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * kWidth) / r.width);
    const y = Math.floor(((e.clientY - r.top) * kHeight) / r.height);
    // Bit 1 the left button, bit 2 the right; a finger or pen down is bit 1.
    const buttons = e.type === 'pointercancel' ? 0 : e.buttons & 3;
    if (e.type === 'pointerdown') canvas.setPointerCapture(e.pointerId);
    queue(Math.min(Math.max(x, 0), kWidth - 1), Math.min(Math.max(y, 0), kHeight - 1), buttons);
  }
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
    canvas.addEventListener(type, onPointer);
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // No wait-for-release loop may hang on a button let go elsewhere.
  window.addEventListener('blur', () => {
    if (last[2] !== 0) queue(last[0], last[1], 0);
  });

  // ---- Waiting. A message task is the shortest turn the browser gives; a
  // timer started from one is not held to the 4 ms that chained timers get.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();
  function nextTurn(f) {
    turns.push(f);
    channel.port2.postMessage(0);
  }

  // When the shell first waited for input: its desktop drawn and taking input.
  let interactiveAt = null;

  function wait(until, forInput) {
    return new Promise((resolve) => {
      let done = false;
      let timer = 0;
      const finish = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        if (wakeWaiter === finish) wakeWaiter = null;
        resolve();
      };
      const step = () => {
        if (done) return;
        if (forInput && input.length) return finish();
        const left = until - performance.now();
        if (left <= 0) return finish();
        if (forInput) {
          // Waiting for input needs no precision: the browser may sleep.
          timer = setTimeout(() => nextTurn(step), Math.ceil(left));
        } else if (left > 2) {
          timer = setTimeout(() => nextTurn(step), left - 1.5);
        } else {
          // The last stretch of a delay is taken in turns, so a 1 ms delay
          // lasts 1 ms and the animations keep their speed.
          nextTurn(step);
        }
      };
      if (forInput) {
        if (interactiveAt === null) interactiveAt = performance.now();
        wakeWaiter = finish;
      }
      nextTurn(step);
    });
  }

  // ---- The disk: the working directory's files, kept as one JSON object of
  // name -> bytes (one character a byte) in local storage.
  let diskSignature = '';

  function latin1(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return s;
  }

  function storedDisk() {
    try {
      const text = window.localStorage.getItem(kStoreKey);
      return text ? JSON.parse(text) : null;
    } catch (e) {
      return null;
    }
  }

  function keptFiles() {
    const FS = Module.FS;
    const files = [];
    for (const name of FS.readdir(kDiskDir)) {
      if (name === '.' || name === '..' || kServedFiles.has(name)) continue;
      const stat = FS.stat(`${kDiskDir}/${name}`);
      if (FS.isFile(stat.mode)) files.push([name, stat]);
    }
    return files;
  }

  function signature(files) {
    return files.map(([name, s]) => `${name}:${s.ino}:${s.size}:${+s.mtime}`).join('/');
  }

  function prepareDisk(font) {
    const FS = Module.FS;
    FS.mkdir(kDiskDir);
    // The first visit starts with the cyan desktop.
    const disk = storedDisk() || {'config.cfg': '3\r\n'};
    for (const [name, text] of Object.entries(disk)) {
      if (kServedFiles.has(name) || name.includes('/')) continue;
      const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0) & 255);
      FS.writeFile(`${kDiskDir}/${name}`, bytes);
    }
    if (font) FS.writeFile(`${kDiskDir}/LITT.CHR`, new Uint8Array(font));
    FS.chdir(kDiskDir);
    diskSignature = signature(keptFiles());
  }

  function keepDisk() {
    const FS = Module.FS;
    const files = keptFiles();
    const now = signature(files);
    if (now === diskSignature) return;
    const disk = {};
    for (const [name] of files) disk[name] = latin1(FS.readFile(`${kDiskDir}/${name}`));
    try {
      window.localStorage.setItem(kStoreKey, JSON.stringify(disk));
      diskSignature = now;
    } catch (e) {
      // No storage (a private window, a full quota): the session goes on unsaved.
    }
  }

  // ---- The console line and the end.
  let consoleText = '';
  function consoleWrite(text) {
    consoleText += text;
    consoleLine.textContent = consoleText.replace(/\n$/, '');
  }

  function end(code) {
    if (ended) return;
    ended = true;
    input.length = 0;
    document.body.dataset.exitCode = String(code);
    if (code !== 0) consoleLine.classList.add('failed');
    restartButton.hidden = false;
    fullscreenButton.hidden = true;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    restartButton.focus();
  }
  restartButton.addEventListener('click', () => window.location.reload());

  return {
    prepareDisk,
    fontBytes,
    get interactiveAt() {
      return interactiveAt;
    },
    attach(flag) {
      waitingFlag = flag;
      if (input.length) Module.HEAP32[flag >> 2] = 1;
    },
    openDisplay() {
      canvas.hidden = false;
      fit();
      return true;
    },
    closeDisplay() {
      // Back to the text screen: the picture goes, the console line stays.
      context.fillStyle = '#000';
      context.fillRect(0, 0, kWidth, kHeight);
    },
    show(rgba) {
      context.putImageData(new ImageData(rgba, kWidth, kHeight), 0, 0);
    },
    nextInput() {
      return input.shift();
    },
    wait,
    console: consoleWrite,
    keepDisk,
    exit(code) {
      keepDisk();
      end(code);
    },
    failed(what) {
      consoleWrite(`${consoleText && !consoleText.endsWith('\n') ? '\n' : ''}${what}\n`);
      end(-1);
    },
  };
})();

var Module = {
  preRun: [
    () => {
      Module.addRunDependency('disk');
      rovosPage.fontBytes.then((font) => {
        rovosPage.prepareDisk(font);
        Module.removeRunDependency('disk');
      });
    },
  ],
  onAbort: (what) => rovosPage.failed(String(what)),
};
