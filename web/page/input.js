// The canvas's pointer events as the host's input: the mouse and a pen with
// their buttons as they are, a finger by the rules of touch.js.
import {InputQueue, kLeft, kRight} from './input_queue.js';
import {pointerKind, pointerOver, pointerTaken} from './pointer.js';
import {pictureAt} from './scale.js';
import {Finger} from './touch.js';

const queue = new InputQueue();
let ended = false;
// Told whenever input is queued.
let arrived = () => {};
// The buttons held in the input the host took last.
let takenButtons = 0;

// Where the input goes instead of the queue, while the player holds the canvas.
let diverted = null;

export function divertInput(f) {
  diverted = f;
}

function press(x, y, buttons) {
  if (diverted) return diverted(x, y, buttons);
  if (ended) return;
  queue.push(x, y, buttons);
  arrived();
}

const finger = new Finger(press);

export function listenForInput(canvas, onArrival) {
  arrived = onArrival;
  // The canvas's place is looked up once a event at most, and only when the
  // page's layout may have moved it.
  let box = null;
  const place = () => (box ??= canvas.getBoundingClientRect());
  // The picture moves, at the same size, when its space does.
  const moved = new ResizeObserver(() => (box = null));
  moved.observe(canvas);
  moved.observe(canvas.parentElement);
  window.addEventListener('resize', () => (box = null));
  window.addEventListener('scroll', () => (box = null), true);

  const onPointer = (e) => {
    // One finger or the mouse; a second finger is not a second pointer.
    if (!e.isPrimary) return;
    e.preventDefault();
    pointerKind(e.pointerType);
    if (e.type === 'pointerdown') canvas.setPointerCapture(e.pointerId);
    const [x, y] = pictureAt(e.clientX, e.clientY, place());
    if (e.pointerType !== 'touch') {
      press(x, y, e.type === 'pointercancel' ? 0 : e.buttons & (kLeft | kRight));
    } else if (e.type === 'pointerdown') {
      finger.down(x, y, e.clientX, e.clientY);
    } else if (e.type === 'pointermove') {
      finger.move(x, y, e.clientX, e.clientY);
    } else {
      finger.up(x, y, e.type === 'pointerup');
    }
  };
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
    canvas.addEventListener(type, onPointer);
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Over the picture the arrow may be the browser's cursor; off it, it is drawn.
  canvas.addEventListener('pointerenter', (e) => e.isPrimary && pointerOver(true));
  canvas.addEventListener('pointerleave', (e) => e.isPrimary && pointerOver(false));
  // No wait-for-release loop may hang on a button let go elsewhere.
  window.addEventListener('blur', () => {
    finger.forget();
    if (queue.held !== 0) press(queue.last[0], queue.last[1], 0);
  });
}

export function hasInput() {
  return queue.length > 0;
}

// The oldest input not yet taken, or undefined.
export function nextInput() {
  const e = queue.shift();
  if (e) {
    takenButtons = e[2];
    pointerTaken();
  }
  return e;
}

export function lastTakenButtons() {
  return takenButtons;
}

// The program has ended: input goes nowhere.
export function endInput() {
  ended = true;
  queue.clear();
}
