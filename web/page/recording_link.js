// The link of a recording just made, offered beside its downloads when the
// script fits in one: whoever opens it watches the recording on this site.
import {linkOfScript} from './links.js';
import {note} from './screen.js';

const linkAnchor = document.getElementById('recorded-link');
// Only the latest recording's link is offered.
let latest = 0;

export function offerLink(scriptBytes) {
  const mine = ++latest;
  linkAnchor.hidden = true;
  linkAnchor.removeAttribute('href');
  const text = new TextDecoder().decode(scriptBytes);
  return linkOfScript(text, window.location.href).then((link) => {
    if (mine !== latest) return;
    if (!link) {
      note('Zaznam je na odkaz pridlhy: jeho skript sa da stiahnut.');
      return;
    }
    linkAnchor.href = link;
    linkAnchor.hidden = false;
  }).catch((e) => console.warn('rovos: no link of the recording:', e));
}
