// The working directory as the browser keeps it: one JSON object of name ->
// bytes, one character a byte.

// Served with the page, fetched afresh each time, never kept.
export const kServedFiles = new Set(['LITT.CHR']);

// The files of a stored text as [name, text] pairs, or null when it cannot
// be what the page stored: not JSON, not an object of strings of bytes, or
// a name that is not a plain file name (isPlainName).
export function parseStoredDisk(text) {
  let disk;
  try {
    disk = JSON.parse(text);
  } catch (e) {
    return null;
  }
  if (disk === null || typeof disk !== 'object' || Array.isArray(disk)) return null;
  const files = Object.entries(disk);
  const plain = files.every(([name, bytes]) => isPlainName(name) && isBytes(bytes));
  return plain ? files.filter(([name]) => !kServedFiles.has(name)) : null;
}

// A name the module's file system can hold: its folders are plain objects
// keyed by name, so a name of Object.prototype's (hasOwnProperty, toString,
// __proto__ ...) would break or rewire the folder it is put in.
export function isPlainName(name) {
  return name !== '' && name !== '.' && name !== '..' &&
    // eslint-disable-next-line no-control-regex
    !/[/\u0000]/.test(name) && !(name in Object.prototype);
}

function isBytes(text) {
  // eslint-disable-next-line no-control-regex
  return typeof text === 'string' && /^[\u0000-\u00ff]*$/.test(text);
}

// One character a byte, and back.
export function bytesToText(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return s;
}

export function textToBytes(text) {
  return Uint8Array.from(text, (c) => c.charCodeAt(0));
}
