// A page embedded in another (`embed=1` in its address): the picture and the
// player's controls only. It keeps nothing in the browser: no storage read
// or written, so it starts alike for every visitor, and no service worker.
export const embedded = new URL(window.location.href).searchParams.get('embed') === '1';

if (embedded) document.documentElement.dataset.embed = '';
