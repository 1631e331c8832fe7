// The browser's local storage, which may be missing, refuse, or be full (a
// private window, a quota): then the page goes on without it, and says so
// once. An embedded page keeps nothing there, and reads nothing either.
import {embedded} from './embed.js';

let failed = null;
let onFailure = () => {};

function fail(e) {
  if (failed) return;
  failed = e;
  console.warn('rovos: local storage refused:', e);
  onFailure(e);
}

// f(error) is told of the first failure, even one that came before.
export function whenStorageFails(f) {
  onFailure = f;
  if (failed) f(failed);
}

export function storedText(key) {
  if (embedded) return null;
  try {
    return window.localStorage.getItem(key);
  } catch (e) {
    fail(e);
    return null;
  }
}

// False when the browser did not keep it.
export function storeText(key, text) {
  if (embedded) return false;
  try {
    window.localStorage.setItem(key, text);
    return true;
  } catch (e) {
    fail(e);
    return false;
  }
}

export function forgetText(key) {
  if (embedded) return;
  try {
    window.localStorage.removeItem(key);
  } catch (e) {
    fail(e);
  }
}
