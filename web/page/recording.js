// Recording: "Nahrat" asks the host to start, and again to stop; the host
// answers with started and done. Then the script and the GIF are offered
// for download, with its link, until the next recording starts.
import {leaveOut, takeFile} from './disk.js';
import {offerLink} from './recording_link.js';
import {storedText, storeText} from './storage.js';

const kRecordingsKey = 'rovos.recordings';
const kLargestNumber = 9999;

const recordButton = document.getElementById('record');
const recorded = document.getElementById('recorded');
const scriptLink = document.getElementById('recorded-script');
const movieLink = document.getElementById('recorded-movie');
const markButton = document.getElementById('mark');

let ask = null;
let mark = null;
let script = null;
let counted = 0;
let ended = false;

// ask() tells the host the control was pressed, mark() that "Znacka" was.
export function listenForRecording(askHost, askMark) {
  ask = askHost;
  mark = askMark;
  recordButton.disabled = false;
}

// While it records, "Znacka" marks the moment in the script, for a player's timeline.
markButton.addEventListener('click', () => {
  if (mark && script) mark();
});

recordButton.addEventListener('click', () => {
  if (!ask || ended) return;
  // Until the host has taken the press, another does nothing.
  recordButton.disabled = true;
  ask();
});

// The recordings are numbered on from the last visit's, 1 to 9999.
export function nextNumber(last) {
  return (last % kLargestNumber) + 1;
}

export function recordingNumber() {
  counted = nextNumber(Number(storedText(kRecordingsKey)) || counted);
  storeText(kRecordingsKey, String(counted));
  return counted;
}

function offer(link, name, blob) {
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.textContent = name;
}

export function recordingStarted(name) {
  script = name;
  leaveOut(name);
  recorded.hidden = true;
  recordButton.textContent = 'Zastavit';
  recordButton.setAttribute('aria-pressed', 'true');
  recordButton.disabled = false;
  markButton.hidden = false;
}

// movie: the GIF's bytes, or null when the recording could not start.
export function recordingDone(movie) {
  const name = script;
  script = null;
  markButton.hidden = true;
  recordButton.textContent = 'Nahrat';
  recordButton.setAttribute('aria-pressed', 'false');
  recordButton.disabled = ended;
  if (!name || !movie) return;
  const scriptBytes = takeFile(name);
  offer(scriptLink, name, new Blob([scriptBytes], {type: 'text/plain'}));
  offerLink(scriptBytes);
  offer(movieLink, name.replace(/\.txt$/, '.gif'), new Blob([movie], {type: 'image/gif'}));
  recorded.hidden = false;
}

export function endRecording() {
  ended = true;
  recordButton.hidden = true;
  markButton.hidden = true;
}
