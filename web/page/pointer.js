// The shell's pointer on the page: the browser's cursor over the canvas
// where cursor.js says it shows the arrow exactly, and the arrow drawn in
// the picture by the host otherwise. The host asks at every picture it
// shows (showPointer), and changes the cursor and the picture together; the
// page's own changes (its layout, the kind of pointer, the image arriving,
// the pointer leaving the picture) ask the host to show the picture again.
import {arrowInside, cursorFile, cursorHotSpot, cursorShows, cursorStyle} from './cursor.js';

// The cursor of the canvas before the page knows better: none, the arrow
// is drawn.
const kNoCursor = 'none';

const state = {
  factor: 0, ratio: 1, crisp: false,
  mouse: false, over: false, moved: false,
  visible: false, arrow: false, inside: false, hotX: 0, hotY: 0,
  ready: false,
};
let canvas = null;
let fileUrl = (file) => file;
let askAgain = () => {};
let shown = false;
let applied = kNoCursor;
// What the cursor applied was made of, so a move makes no new one.
let appliedFor = {factor: 0, ratio: 0, hotX: -1, hotY: -1};
// The factor of each image the browser has, or is fetching.
const images = new Map();
// Set for a picture of the page: a screenshot leaves the browser's cursor out.
let alwaysDrawn = false;

// url(file) names the site's files of this build.
export function usePointer(element, url) {
  canvas = element;
  fileUrl = url;
}

// again() has the host show the picture anew.
export function whenPointerChanges(again) {
  askAgain = again;
}

const showsCursor = () => !alwaysDrawn && cursorShows(state);

function decide() {
  if (shown !== showsCursor()) askAgain();
}

// From now on the arrow is drawn in the picture wherever it is.
export function drawPointerAlways() {
  alwaysDrawn = true;
  decide();
}

// The picture's layout (screen.js).
export function pointerLaidOut(factor, ratio, crisp) {
  state.factor = factor;
  state.ratio = ratio;
  state.crisp = crisp;
  state.ready = images.get(factor)?.ready ?? false;
  if (crisp && !images.has(factor)) {
    const image = document.createElement('img');
    const entry = {ready: false};
    images.set(factor, entry);
    image.onload = () => {
      entry.ready = true;
      if (state.factor === factor) state.ready = true;
      decide();
    };
    image.onerror = () => images.delete(factor);
    image.src = fileUrl(cursorFile(factor));
  }
  decide();
}

// The viewer's pointer (input.js): its kind as an event says it, and
// whether it is over the picture.
export function pointerKind(type) {
  const mouse = type === 'mouse';
  if (mouse === state.mouse) return;
  state.mouse = mouse;
  decide();
}

export function pointerOver(over) {
  if (over === state.over) return;
  state.over = over;
  decide();
}

// The host took input of the viewer's: the shell's pointer goes where the
// viewer's is.
export function pointerTaken() {
  state.moved = true;
}

// The shell put its pointer somewhere itself: the viewer's cursor is
// elsewhere until it moves.
export function pointerWarped() {
  state.moved = false;
}

// The picture is gone, and the shell's pointer with it, until the host
// shows them again.
export function pointerGone() {
  state.visible = false;
  shown = false;
  apply(kNoCursor);
}

function apply(cursor) {
  if (cursor === applied || !canvas) return;
  applied = cursor;
  canvas.style.cursor = cursor;
}

// The shell's pointer as the host shows it: 1 when the canvas shows it as
// its cursor, 0 when the host draws it. left, top, width, height: the
// pixels it covers, from the position's pixel (x, y); (hotX, hotY): the
// position's pixel in the arrow's square.
export function showPointer(x, y, visible, arrow, left, top, width, height, hotX, hotY) {
  state.visible = visible;
  state.arrow = arrow;
  state.inside = arrowInside(x, y, left, top, width, height);
  state.hotX = hotX;
  state.hotY = hotY;
  shown = showsCursor();
  if (!shown) {
    apply(kNoCursor);
  } else if (applied === kNoCursor || appliedFor.factor !== state.factor || appliedFor.ratio !== state.ratio ||
             appliedFor.hotX !== hotX || appliedFor.hotY !== hotY) {
    appliedFor = {factor: state.factor, ratio: state.ratio, hotX, hotY};
    apply(cursorStyle(fileUrl(cursorFile(state.factor)), state.ratio, cursorHotSpot(state.factor, state.ratio, hotX, hotY)));
  }
  return shown ? 1 : 0;
}
