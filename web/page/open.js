// Opening a recording in the player: the script a link carries
// (#script=), a script of this site named by ?play=, and a script file
// dropped onto the page. A script that cannot be opened or played gets one
// line under the picture, and the page goes on as it was.
import {embedded} from './embed.js';
import {linkedScript, playAddress, playerOptions, scriptOfFragment} from './links.js';
import {note} from './screen.js';

// What rovos-replay reads of a script at most.
const kLongestScriptBytes = 1 << 30;
// A script from a link has no file name of its own.
const kLinkedName = 'odkaz.txt';

function play(player, text, name, options) {
  return player.load(text, {name, ...options});
}

function baseName(url) {
  const name = url.pathname.split('/').pop();
  try {
    return decodeURIComponent(name) || kLinkedName;
  } catch (e) {
    return name;
  }
}

async function fetchScript(address, pageUrl) {
  const url = playAddress(address, pageUrl);
  let response;
  try {
    response = await fetch(url, {credentials: 'same-origin'});
  } catch (e) {
    throw new Error(`Skript ${address} sa nepodarilo nacitat.`);
  }
  // Sent on to another site, it is that site's.
  playAddress(response.url || url.href, pageUrl);
  if (!response.ok) throw new Error(`Skript ${address} sa nenasiel (${response.status}).`);
  return {text: await response.text(), name: baseName(url)};
}

// The script the page's address names, played with the address's parameters.
async function openLinked(player, pageUrl) {
  const linked = linkedScript(pageUrl);
  if (!linked) return;
  const options = playerOptions(pageUrl);
  if (linked.packed !== undefined) {
    await play(player, await scriptOfFragment(linked.packed), kLinkedName, options);
  } else {
    const {text, name} = await fetchScript(linked.address, pageUrl);
    await play(player, text, name, options);
  }
}

async function openDropped(player, file) {
  if (file.size > kLongestScriptBytes) {
    throw new Error(`Skript ${file.name} je pridlhy: najviac ${kLongestScriptBytes >> 20} MiB.`);
  }
  await play(player, await file.text(), file.name, {});
}

function said(promise) {
  return promise.catch((e) => note(String(e?.message ?? e)));
}

export function openRecordings(player) {
  if (!player) return Promise.resolve();
  // A link pasted into the page's address changes only its fragment.
  let fragment = window.location.hash;
  window.addEventListener('hashchange', () => {
    if (window.location.hash === fragment) return;
    fragment = window.location.hash;
    said(openLinked(player, window.location.href));
  });
  if (!embedded) {
    const isFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
    document.addEventListener('dragover', (e) => {
      if (!isFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', (e) => {
      if (!isFiles(e)) return;
      e.preventDefault();
      const [file] = e.dataTransfer.files;
      if (file) said(openDropped(player, file));
    });
  }
  return said(openLinked(player, window.location.href));
}
