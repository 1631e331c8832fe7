// The picture on the page's canvas, scaled to its space, and the lines
// under it: the program's console line and the page's own notes.
import {pointerGone, pointerLaidOut} from './pointer.js';
import {crispPlace, kHeight, kWidth, pictureSize} from './scale.js';

const screenBox = document.getElementById('screen');
export const canvas = document.getElementById('picture');
const context = canvas.getContext('2d', {alpha: false});
const consoleLine = document.getElementById('console');
const noteLine = document.getElementById('note');

// A crisp picture is laid out at its size in device pixels, as that many
// CSS pixels, and brought down onto whole device pixels by a transform.
// Sized and placed in CSS pixels, at 3 device pixels to one say, layout and
// painting round it to fractions of a CSS pixel that are not whole device
// pixels, and a column or row of the picture comes out a device pixel short.
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const w = screenBox.clientWidth;
  const h = screenBox.clientHeight;
  const size = pictureSize(w, h, ratio);
  canvas.classList.toggle('smooth', size.smooth);
  if (size.smooth) {
    canvas.style.width = `${size.width}px`;
    canvas.style.height = `${size.height}px`;
    canvas.style.transform = '';
    pointerLaidOut(0, ratio, false);
    return;
  }
  const factor = Math.round((size.width * ratio) / kWidth);
  const [x, y] = crispPlace(w, h, ratio, factor);
  canvas.style.width = `${kWidth * factor}px`;
  canvas.style.height = `${kHeight * factor}px`;
  canvas.style.transform = `translate(${x / ratio}px, ${y / ratio}px) scale(${1 / ratio})`;
  pointerLaidOut(factor, ratio, true);
}

new ResizeObserver(fit).observe(screenBox);
window.addEventListener('resize', fit);

export function openDisplay() {
  canvas.hidden = false;
  fit();
}

// Back to the text screen: the picture goes, the console line stays.
export function closeDisplay() {
  pointerGone();
  context.fillStyle = '#000';
  context.fillRect(0, 0, kWidth, kHeight);
}

// picture: the whole 640x480 picture as RGBA; rects: [x, y, width, height]
// of the parts that changed, which alone are put on the canvas.
export function show(picture, rects) {
  for (const [x, y, width, height] of rects) context.putImageData(picture, 0, 0, x, y, width, height);
}

// A rectangle of a picture made elsewhere (the player's), as RGBA.
export function showRect(rgba, x, y, width, height) {
  context.putImageData(new ImageData(rgba, width, height), x, y);
}

// The whole of a picture as show() takes it.
export function showWhole(picture) {
  context.putImageData(picture, 0, 0);
}

let consoleText = '';
export function consoleWrite(text) {
  consoleText += text;
  consoleLine.textContent = consoleText.replace(/\n$/, '');
}

// A line of its own on the console, after what is there.
export function consoleLineWrite(text) {
  consoleWrite(`${consoleText && !consoleText.endsWith('\n') ? '\n' : ''}${text}\n`);
}

export function showFailed() {
  consoleLine.classList.add('failed');
}

// The page's own notes: each said once, one line each.
const notes = new Set();
export function note(text) {
  if (notes.has(text)) return;
  notes.add(text);
  noteLine.textContent = [...notes].join('\n');
  noteLine.hidden = false;
}
