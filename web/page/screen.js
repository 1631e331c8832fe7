// The picture on the page's canvas, scaled to its space, and the lines
// under it: the program's console line and the page's own notes.
import {kHeight, kWidth, pictureSize} from './scale.js';

const screenBox = document.getElementById('screen');
export const canvas = document.getElementById('picture');
const context = canvas.getContext('2d', {alpha: false});
const consoleLine = document.getElementById('console');
const noteLine = document.getElementById('note');

function fit() {
  const size = pictureSize(screenBox.clientWidth, screenBox.clientHeight, window.devicePixelRatio || 1);
  canvas.style.width = `${size.width}px`;
  canvas.style.height = `${size.height}px`;
  canvas.classList.toggle('smooth', size.smooth);
}
new ResizeObserver(fit).observe(screenBox);
window.addEventListener('resize', fit);

export function openDisplay() {
  canvas.hidden = false;
  fit();
}

// Back to the text screen: the picture goes, the console line stays.
export function closeDisplay() {
  context.fillStyle = '#000';
  context.fillRect(0, 0, kWidth, kHeight);
}

// picture: the whole 640x480 picture as RGBA; rects: [x, y, width, height]
// of the parts that changed, which alone are put on the canvas.
export function show(picture, rects) {
  for (const [x, y, width, height] of rects) context.putImageData(picture, 0, 0, x, y, width, height);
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
