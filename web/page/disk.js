// The working directory of the program, /disk in the module's file system,
// kept in the browser's storage. It is written to storage when the program
// has closed a file it wrote, renamed or removed one, at its next wait: by
// then a rewrite of config.cfg has been renamed into place, and the browser
// shows nothing the program drew after it until that wait.
import {bytesToText, kServedFiles, parseStoredDisk, textToBytes} from './disk_store.js';
import {forgetText, storedText, storeText} from './storage.js';

const kDiskDir = '/disk';
const kStoreKey = 'rovos.disk';
// Where a stored disk that cannot be read is set aside, not lost.
const kUnreadableKey = 'rovos.disk.unreadable';
// The first visit starts with the cyan desktop.
const kFirstDisk = [['config.cfg', '3\r\n']];
// flags & O_ACCMODE of a file opened only for reading.
const kAccessMode = 3;
const kReadOnly = 0;

let FS = null;
let changed = false;
// The file the recorder writes, kept out until it is handed to the user.
let leftOut = null;

// What the start found: whether the files came from storage, and whether a
// stored disk was set aside because it could not be read.
export const diskStart = {fromStorage: false, setAside: false};

function inDisk(path) {
  return typeof path === 'string' && path.startsWith(`${kDiskDir}/`);
}

// Notes every change of the directory's files as the module's file system makes it.
function watch() {
  const {close, rename, unlink} = FS;
  FS.close = (stream) => {
    const wrote = (stream.flags & kAccessMode) !== kReadOnly;
    const path = stream.path;
    close(stream);
    if (wrote && inDisk(path)) changed = true;
  };
  FS.rename = (from, to) => {
    rename(from, to);
    changed = true;
  };
  FS.unlink = (path) => {
    unlink(path);
    changed = true;
  };
}

// Puts the stored files, or a first visit's, and the font in /disk, and
// makes it the working directory. reset: a first visit's files, whatever is stored.
export function prepareDisk(fs, font, reset) {
  FS = fs;
  FS.mkdir(kDiskDir);
  let files = null;
  const text = reset ? null : storedText(kStoreKey);
  if (text !== null) {
    files = parseStoredDisk(text);
    if (!files) {
      console.warn('rovos: the stored disk cannot be read; set aside as', kUnreadableKey);
      diskStart.setAside = true;
      if (storeText(kUnreadableKey, text)) forgetText(kStoreKey);
    }
  }
  diskStart.fromStorage = files !== null;
  for (const [name, bytes] of files || kFirstDisk) {
    FS.writeFile(`${kDiskDir}/${name}`, textToBytes(bytes));
  }
  if (font) FS.writeFile(`${kDiskDir}/LITT.CHR`, new Uint8Array(font));
  FS.chdir(kDiskDir);
  watch();
  // A first visit's disk is kept at once, in place of anything stored that
  // could not be read, and a browser that keeps nothing is found out now.
  changed = !diskStart.fromStorage;
}

export function leaveOut(name) {
  leftOut = name;
}

// Writes the directory to storage if it changed since it was last written.
export function keepDisk() {
  if (!changed || !FS) return;
  changed = false;
  // No name of the directory's is one of the language's own.
  const disk = Object.create(null);
  for (const name of FS.readdir(kDiskDir)) {
    if (name === '.' || name === '..' || kServedFiles.has(name) || name === leftOut) continue;
    const path = `${kDiskDir}/${name}`;
    if (FS.isFile(FS.stat(path).mode)) disk[name] = bytesToText(FS.readFile(path));
  }
  storeText(kStoreKey, JSON.stringify(disk));
}

// The recorder's script, taken out of the directory.
export function takeFile(name) {
  const path = `${kDiskDir}/${name}`;
  const bytes = FS.readFile(path);
  FS.unlink(path);
  return bytes;
}
