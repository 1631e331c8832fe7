// The page's start: the module of this build, created with the page as its
// host (src/hosts/page/web_host.cpp calls the functions of `page` below),
// and the controls under the picture.
import createRovos from './rovos.js';
import {diskStart, keepDisk, prepareDisk} from './disk.js';
import {embedded} from './embed.js';
import {offerGif} from './gif_button.js';
import {divertInput, endInput, hasInput, listenForInput, nextInput} from './input.js';
import {openRecordings} from './open.js';
import {createPlayer} from './player.js';
import {answerParent} from './player_api.js';
import {listenForPlayer} from './player_controls.js';
import {endRecording, listenForRecording, recordingDone, recordingNumber, recordingStarted} from './recording.js';
import {pointerGone, pointerWarped, showPointer, usePointer, whenPointerChanges} from './pointer.js';
import {canvas, closeDisplay, consoleLineWrite, consoleWrite, note, openDisplay, show, showFailed, showRect,
  showWhole} from './screen.js';
import {whenStorageFails} from './storage.js';
import {wait, wake} from './waiting.js';

// What the page's test and benchmark look at, in the one file the page loads.
export {lastTakenButtons} from './input.js';
export {drawPointerAlways} from './pointer.js';
export {observeWaits} from './waiting.js';
export {makeGif} from './gif.js';
export {offerGif};

// ---- The build: index.html names it in the address of this script, and
// every file of the page is asked for under it, so that no cache hands the
// page a file of another build.
export const build = new URL(import.meta.url).searchParams.get('build');
export const ofThisBuild = (file) => (build ? `${file}?build=${build}` : file);

const restartButton = document.getElementById('restart');
const resetButton = document.getElementById('reset');
const fullscreenButton = document.getElementById('fullscreen');
// A start asked for with the settings as on a first visit.
const kResetQuery = 'reset';
const resetAsked = new URL(window.location.href).searchParams.has(kResetQuery);

usePointer(canvas, ofThisBuild);
whenStorageFails(() => note('Prehliadac nedovoli ukladat: farba plochy sa neulozi.'));

// The font is fetched while the module loads.
const fontBytes = fetch(ofThisBuild('LITT.CHR'))
    .then((r) => {
      if (!r.ok) throw new Error(`LITT.CHR: ${r.status}`);
      return r.arrayBuffer();
    })
    .catch((e) => {
      console.warn('rovos: no font:', e);
      return null;
    });

// After the first visit the page starts with no network (service-worker.js).
// Browsers allow it over HTTPS and on loopback only. An embedded page registers none.
if ('serviceWorker' in navigator && !embedded) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js')
        .catch((e) => console.warn('rovos: no service worker:', e));
  });
}

// ---- Full screen.
function toggleFullscreen() {
  const change = document.fullscreenElement ? document.exitFullscreen() :
    document.getElementById('screen').requestFullscreen();
  change.catch((e) => console.warn('rovos: full screen:', e));
}
fullscreenButton.addEventListener('click', toggleFullscreen);
window.addEventListener('keydown', (e) => {
  if (e.altKey && e.key === 'Enter' && !e.repeat) {
    e.preventDefault();
    toggleFullscreen();
  }
});

// ---- The player (player.js): while it holds the canvas, the page's own
// shell runs on unseen and takes no input; a played shell has a disk of its
// own and never touches the one in storage.
let lastPicture = null;
export const player = createPlayer({
  show: showRect,
  workerUrl: ofThisBuild('player_worker.js'),
  font: fontBytes,
});
window.rovosPlayer = player;
offerGif(player);
const playerHoldsCanvas = () => player.scriptText !== null;
player.addEventListener('load', () => {
  divertInput((x, y, buttons) => player.input(x, y, buttons));
  // "Nahrat" would record the page's own shell, which is no longer shown.
  endRecording();
  note('Prehravany zaznam ma vlastny disk: ulozena farba plochy sa necita ani nemeni.');
});
player.addEventListener('console', (e) => consoleWrite(e.detail.text));
listenForPlayer(player, (line) => {
  note(line);
  if (playerHoldsCanvas()) return;
  divertInput(null);
  if (lastPicture) showWhole(lastPicture);
});
// What the page's address or a dropped file opens; the page around an
// embedded one drives the player too.
answerParent(player);
openRecordings(player);

// ---- The end, and a way to start again.
// Run-time errors that a config.cfg from storage can cause: 2, no such file; 106, a bad number.
const kSettingsErrors = new Set([2, 106]);
let ended = false;

function end(code) {
  if (ended) return;
  ended = true;
  endInput();
  pointerGone();
  endRecording();
  document.body.dataset.exitCode = String(code);
  if (code !== 0) showFailed();
  restartButton.hidden = false;
  resetButton.hidden = !(kSettingsErrors.has(code) && diskStart.fromStorage);
  fullscreenButton.hidden = true;
  if (document.fullscreenElement) toggleFullscreen();
  restartButton.focus();
}

function startAgain(reset) {
  const url = new URL(window.location.href);
  if (reset) {
    url.searchParams.set(kResetQuery, '');
  } else {
    url.searchParams.delete(kResetQuery);
  }
  window.location.replace(url);
}
restartButton.addEventListener('click', () => startAgain(false));
// A page closed before the program's next wait still keeps what it wrote.
window.addEventListener('pagehide', () => keepDisk());
resetButton.addEventListener('click', () => startAgain(true));

// ---- What the host calls.
const page = {
  // inputCame(), recordAsked(), markAsked() and pointerAgain() tell the
  // host, without a call into it.
  attach(inputCame, recordAsked, markAsked, pointerAgain) {
    whenPointerChanges(() => {
      pointerAgain();
      wake();
    });
    listenForInput(canvas, () => {
      inputCame();
      wake();
    });
    listenForRecording(() => {
      recordAsked();
      wake();
    }, () => {
      markAsked();
      wake();
    });
    if (hasInput()) inputCame();
  },
  openDisplay,
  closeDisplay,
  show(picture, rects) {
    lastPicture = picture;
    if (!playerHoldsCanvas()) show(picture, rects);
  },
  pointer: showPointer,
  warped: pointerWarped,
  nextInput,
  wait(until, forInput) {
    keepDisk();
    return wait(until, forInput, hasInput);
  },
  console: consoleWrite,
  recordingNumber,
  recordingStarted,
  recordingDone,
  // A recording stops at a movie this long, in bytes; unset, at the host's
  // own longest (src/hosts/page/movie_limit.h).
  longestMovieBytes: 0,
  recordingFull() {
    note('Nahravanie zastavene: dosiahlo najdlhsi zaznam, ktory prehliadac udrzi.');
  },
  exit(code) {
    keepDisk();
    end(code);
  },
};

function failed(what) {
  consoleLineWrite(String(what));
  end(-1);
}

export const rovos = createRovos({
  page,
  preRun: [
    (module) => {
      module.addRunDependency('disk');
      fontBytes.then((font) => {
        prepareDisk(module.FS, font, resetAsked);
        if (diskStart.setAside) note('Ulozene nastavenia sa nedali precitat: system zacina ako pri prvej navsteve.');
        if (resetAsked) window.history.replaceState(null, '', window.location.pathname);
        module.removeRunDependency('disk');
      }).catch(failed);
    },
  ],
  // The module of this build, as this script is.
  locateFile: (file, folder) => folder + ofThisBuild(file),
  onAbort: failed,
});
rovos.catch(failed);
