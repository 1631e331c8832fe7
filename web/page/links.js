// The page's links to a recording, without a browser's page: a script
// carried in the link itself (#script=, gzip in base64url), a script of this
// site named by ?play=, and the player's parameters a link may carry.
//   gzip -c s.txt | base64 -w0 | tr '+/' '-_' | tr -d '='
// makes the #script= of a file.
import {kFastest, kSlowest, parseTime} from './player_time.js';

// The longest script a link carries, in characters after `#script=`: more
// than 10 minutes of a hand's steady motion recorded by the page, and well
// within what a browser keeps of an address.
export const kLongestLinkedScript = 1 << 20;
// The longest script a link's gzip may unpack to: a link within the length
// above unpacks to a few MiB, so more is no recording but a trap.
export const kLongestUnpackedScript = 64 << 20;

const kAlphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
// Each character's six bits; standard base64's + and / read as - and _.
const kValues = new Map([...kAlphabet].map((c, i) => [c, i]).concat([['+', 62], ['/', 63]]));

export function bytesToBase64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
    const chars = Math.min(4, Math.ceil(((bytes.length - i) * 8) / 6));
    for (let k = 0; k < chars; ++k) text += kAlphabet[(n >> (18 - 6 * k)) & 63];
  }
  return text;
}

// The bytes, or null for text that is not base64 (padding may be there or not).
export function base64urlToBytes(text) {
  const body = text.replace(/={1,2}$/, '');
  if (body.length % 4 === 1) return null;
  const bytes = new Uint8Array(Math.floor((body.length * 6) / 8));
  let bits = 0;
  let held = 0;
  let at = 0;
  for (const c of body) {
    const value = kValues.get(c);
    if (value === undefined) return null;
    held = (held << 6) | value;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes[at++] = (held >> bits) & 0xff;
    }
    held &= (1 << bits) - 1;
  }
  return bytes;
}

async function readAll(stream, longest) {
  const reader = stream.getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    size += value.length;
    if (size > longest) {
      await reader.cancel();
      return null;
    }
    parts.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

function streamOf(bytes) {
  return new Blob([bytes]).stream();
}

// The fragment of a link to the script: `script=` and the script's gzip.
export async function scriptFragment(text) {
  const packed = streamOf(new TextEncoder().encode(text)).pipeThrough(new CompressionStream('gzip'));
  return `script=${bytesToBase64url(await readAll(packed, Infinity))}`;
}

// The link that plays the script on the page at pageUrl, or null when the
// script does not fit in one.
export async function linkOfScript(text, pageUrl) {
  const fragment = await scriptFragment(text);
  if (fragment.length - 'script='.length > kLongestLinkedScript) return null;
  const url = new URL(pageUrl);
  url.search = '';
  url.hash = fragment;
  return url.href;
}

// A link's fragment as its parts: `a=1&script=...`. The script's base64
// may hold + and =, which a query's rules would change, so it is read as it is.
export function fragmentParts(hash) {
  const parts = new Map();
  for (const part of hash.replace(/^#/, '').split('&')) {
    const eq = part.indexOf('=');
    if (part) parts.set(eq < 0 ? part : part.slice(0, eq), eq < 0 ? '' : part.slice(eq + 1));
  }
  return parts;
}

// The script a link's #script= carries; throws an Error whose message is
// the line to show.
export async function scriptOfFragment(packed) {
  if (packed.length > kLongestLinkedScript) {
    throw new Error(`Skript v odkaze je pridlhy: ${packed.length} znakov, najviac ${kLongestLinkedScript}.`);
  }
  const bytes = base64urlToBytes(packed);
  if (!bytes || bytes.length === 0) throw new Error('Skript v odkaze sa neda precitat: nie je v base64url.');
  let text;
  try {
    const unpacked = await readAll(streamOf(bytes).pipeThrough(new DecompressionStream('gzip')),
        kLongestUnpackedScript);
    if (!unpacked) {
      throw new Error(`Skript v odkaze sa rozbali na viac ako ${kLongestUnpackedScript >> 20} MiB.`);
    }
    text = new TextDecoder('utf-8', {fatal: true}).decode(unpacked);
  } catch (e) {
    if (e.message.startsWith('Skript v odkaze')) throw e;
    throw new Error('Skript v odkaze sa neda precitat: nie je to gzip textu.');
  }
  return text;
}

// The address of ?play=, resolved against the page's own; a script of
// another site is refused (the page's policy would not fetch it either).
export function playAddress(address, pageUrl) {
  let url;
  try {
    url = new URL(address, pageUrl);
  } catch (e) {
    throw new Error(`Adresa skriptu sa neda precitat: ${address}`);
  }
  const page = new URL(pageUrl);
  if (url.origin !== page.origin) {
    throw new Error(`Skript z inej stranky sa neprehra: ${url.origin} nie je ${page.origin}.`);
  }
  url.hash = '';
  return url;
}

// ---- The player's parameters.

// A time as `25`, `2.5`, `1:05` or `1:02:03`, or after `npt:` as media fragments write one.
function parseLinkTime(text) {
  return parseTime(text.replace(/^npt:/, ''));
}

function parseSpeed(text) {
  const speed = Number(text);
  if (!text || !Number.isFinite(speed) || speed <= 0) return null;
  return Math.min(kFastest, Math.max(kSlowest, speed));
}

// `loop`, `loop=1`, `loop=true` are on; `loop=0`, `loop=false` off.
function parseSwitch(text) {
  const value = text.trim().toLowerCase();
  if (['', '1', 'true', 'yes', 'on'].includes(value)) return true;
  if (['0', 'false', 'no', 'off'].includes(value)) return false;
  return null;
}

function parseIdle(text) {
  const seconds = parseLinkTime(text);
  return seconds !== null && seconds > 0 ? seconds : null;
}

const kParameters = [
  ['t', parseLinkTime],
  ['speed', parseSpeed],
  ['loop', parseSwitch],
  ['autoplay', parseSwitch],
  ['idle', parseIdle],
  ['poster', parseLinkTime],
];

function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch (e) {
    return text;
  }
}

// The player's options a link gives, from its query and then its fragment
// (which wins); a parameter it cannot read is left out, as if not given.
export function playerOptions(pageUrl) {
  const url = new URL(pageUrl);
  const given = new Map(url.searchParams);
  for (const [name, value] of fragmentParts(url.hash)) given.set(name, decoded(value));
  const options = {};
  for (const [name, parse] of kParameters) {
    if (!given.has(name)) continue;
    const value = parse(given.get(name));
    if (value !== null) options[name] = value;
  }
  return options;
}

// What the link opens: {packed} for #script=, {address} for ?play=, or null.
export function linkedScript(pageUrl) {
  const url = new URL(pageUrl);
  const packed = fragmentParts(url.hash).get('script');
  if (packed !== undefined) return {packed};
  const address = url.searchParams.get('play');
  return address ? {address} : null;
}
