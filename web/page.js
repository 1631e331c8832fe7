// The page side of the canvas host (src/hosts/page/web_host.cpp): the picture,
// the pointer and buttons, the console line, the controls under the picture
// and the recordings they make, the waits, and the working directory kept in
// the browser's local storage.
// Loaded before rovos.js.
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
  const recordButton = document.getElementById('record');
  const recorded = document.getElementById('recorded');
  const recordedLinks = [
    document.getElementById('recorded-script'),
    document.getElementById('recorded-movie'),
  ];

  // ---- The build: index.html names it in the address of this script, and
  // every file of the page is asked for under it, so that no cache hands the
  // page a file of another build.
  const build = new URL(document.currentScript.src).searchParams.get('build');
  const ofThisBuild = (file) => (build ? `${file}?build=${build}` : file);

  // The font is fetched while the module loads.
  const fontBytes = fetch(ofThisBuild('LITT.CHR'))
      .then((r) => (r.ok ? r.arrayBuffer() : null))
      .catch(() => null);

  // After the first visit the page starts with no network (service-worker.js).
  // Browsers allow it over HTTPS and on loopback only.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('service-worker.js').catch(() => {});
    });
  }

  // ---- Scaling. Whole factors of device pixels keep every pixel sharp; where
  // the largest such picture fills less than this share of both the width and
  // the height, the picture is scaled smoothly to fit instead. Either way it
  // keeps its 4:3 shape.
  const kLeastCrispShare = 4 / 5;

  // The picture's size in CSS pixels for a space of w x h CSS pixels.
  function pictureSize(w, h, ratio) {
    const fit = Math.min(w / kWidth, h / kHeight);
    // A hair over, for a space that is a whole factor exactly but not in floating point.
    const factor = Math.floor(fit * ratio + 1e-9);
    const crisp = factor / ratio;
    const fills = kWidth * crisp >= kLeastCrispShare * w || kHeight * crisp >= kLeastCrispShare * h;
    if (factor >= 1 && fills) {
      return {width: kWidth * crisp, height: kHeight * crisp, smooth: false};
    }
    return {width: kWidth * fit, height: kHeight * fit, smooth: true};
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const size = pictureSize(screenBox.clientWidth, screenBox.clientHeight, ratio);
    canvas.style.width = `${size.width}px`;
    canvas.style.height = `${size.height}px`;
    canvas.classList.toggle('smooth', size.smooth);
  }
  new ResizeObserver(fit).observe(screenBox);
  window.addEventListener('resize', fit);

  // ---- The controls under the picture, beside the console line.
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

  // ---- Recording: "Nahrat" asks the host to start, and again to stop; the
  // host answers with recordingStarted and recordingDone. Then the script
  // and the GIF are offered for download, until the next recording starts.
  const kRecordingsKey = 'rovos.recordings';
  // Where the host looks to see whether the control was pressed.
  let recordAskedFlag = 0;
  let recordingScript = null;
  let recordingsCounted = 0;

  recordButton.addEventListener('click', () => {
    if (!recordAskedFlag || ended) return;
    // Until the host has taken the press, another does nothing.
    recordButton.disabled = true;
    Module.HEAP32[recordAskedFlag >> 2] = 1;
    if (wakeWaiter) wakeWaiter();
  });

  // The recordings are numbered on from the last visit's.
  function recordingNumber() {
    try {
      recordingsCounted = Number(localStorage.getItem(kRecordingsKey)) || recordingsCounted;
    } catch (e) {
      // No storage: counted in this visit only.
    }
    recordingsCounted = (recordingsCounted % 9999) + 1;
    try {
      localStorage.setItem(kRecordingsKey, String(recordingsCounted));
    } catch (e) {
      // as above
    }
    return recordingsCounted;
  }

  function offer(link, name, blob) {
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.textContent = name;
  }

  function recordingStarted(script) {
    recordingScript = script;
    recorded.hidden = true;
    recordButton.textContent = 'Zastavit';
    recordButton.setAttribute('aria-pressed', 'true');
    recordButton.disabled = false;
  }

  function recordingDone(movie) {
    const script = recordingScript;
    recordingScript = null;
    recordButton.textContent = 'Nahrat';
    recordButton.setAttribute('aria-pressed', 'false');
    recordButton.disabled = ended;
    if (!script || !movie) return;
    const FS = Module.FS;
    const file = `${kDiskDir}/${script}`;
    const text = FS.readFile(file);
    FS.unlink(file);
    offer(recordedLinks[0], script, new Blob([text], {type: 'text/plain'}));
    offer(recordedLinks[1], script.replace(/\.txt$/, '.gif'), new Blob([movie], {type: 'image/gif'}));
    recorded.hidden = false;
  }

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

  // Bit 1 the left button, bit 2 the right.
  const kLeft = 1;
  const kRight = 2;

  function pictureAt(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * kWidth) / r.width);
    const y = Math.floor(((e.clientY - r.top) * kHeight) / r.height);
    return [Math.min(Math.max(x, 0), kWidth - 1), Math.min(Math.max(y, 0), kHeight - 1)];
  }

  // The mouse and a pen: their buttons as they are.
  function onMouse(e) {
    const [x, y] = pictureAt(e);
    queue(x, y, e.type === 'pointercancel' ? 0 : e.buttons & (kLeft | kRight));
  }

  // A finger held still for a while is the right button, so that a touch
  // screen reaches the context menus: held within kHoldRadius CSS pixels of
  // where it landed for kHoldMs, it presses the right button there until it
  // lifts. Until then the left press is held back: a finger that lifts sooner
  // is a left click where it landed, held kClickMs as a person's click is, and
  // one that moves further first is the left button, pressed where it landed.
  const kHoldMs = 500;
  const kHoldRadius = 10;
  const kClickMs = 100;
  // The finger down: where it landed, and the button it became (0 undecided).
  let finger = null;
  // Ends the click of a finger that has lifted.
  let endClick = null;

  function fingerBecomes(button) {
    clearTimeout(finger.timer);
    finger.button = button;
    queue(finger.x, finger.y, button);
  }

  function onFinger(e) {
    const [x, y] = pictureAt(e);
    if (e.type === 'pointerdown') {
      if (endClick) endClick();
      finger = {x, y, clientX: e.clientX, clientY: e.clientY, button: 0};
      finger.timer = setTimeout(() => fingerBecomes(kRight), kHoldMs);
      queue(x, y, 0);
      return;
    }
    if (!finger) return;
    const undecided = finger.button === 0;
    if (e.type === 'pointermove') {
      if (undecided) {
        const moved = Math.hypot(e.clientX - finger.clientX, e.clientY - finger.clientY);
        if (moved <= kHoldRadius) return;
        fingerBecomes(kLeft);
      }
      queue(x, y, finger.button);
      return;
    }
    // Lifted, or taken over by the browser.
    clearTimeout(finger.timer);
    if (e.type === 'pointerup' && undecided) {
      fingerBecomes(kLeft);
      const [atX, atY] = [finger.x, finger.y];
      const timer = setTimeout(() => endClick(), kClickMs);
      endClick = () => {
        clearTimeout(timer);
        endClick = null;
        queue(atX, atY, 0);
      };
    } else if (!undecided) {
      queue(x, y, 0);
    }
    finger = null;
  }

  function onPointer(e) {
    // One finger or the mouse; a second finger is not a second pointer.
    if (!e.isPrimary) return;
    e.preventDefault();
    if (e.type === 'pointerdown') canvas.setPointerCapture(e.pointerId);
    if (e.pointerType === 'touch') {
      onFinger(e);
    } else {
      onMouse(e);
    }
  }
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
    canvas.addEventListener(type, onPointer);
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // No wait-for-release loop may hang on a button let go elsewhere.
  window.addEventListener('blur', () => {
    if (finger) clearTimeout(finger.timer);
    finger = null;
    if (endClick) endClick();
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
      if (name === '.' || name === '..' || kServedFiles.has(name) || name === recordingScript) continue;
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
    recordButton.hidden = true;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    restartButton.focus();
  }
  restartButton.addEventListener('click', () => window.location.reload());

  return {
    build,
    ofThisBuild,
    prepareDisk,
    fontBytes,
    get interactiveAt() {
      return interactiveAt;
    },
    attach(flag, recordFlag) {
      waitingFlag = flag;
      recordAskedFlag = recordFlag;
      recordButton.disabled = false;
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
    recordingNumber,
    recordingStarted,
    recordingDone,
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
  // The module of this build, as the script is.
  locateFile: (file, folder) => folder + rovosPage.ofThisBuild(file),
  onAbort: (what) => rovosPage.failed(String(what)),
};
