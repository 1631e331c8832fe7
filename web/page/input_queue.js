// The pointer's input as the host takes it: [x, y, buttons held] in picture
// pixels, oldest first. Bit 1 is the left button, bit 2 the right.
import {kHeight, kWidth} from './scale.js';

export const kLeft = 1;
export const kRight = 2;

export class InputQueue {
  constructor() {
    this.events = [];
    // The latest event queued, and whether it was a move.
    this.last = [kWidth / 2 - 1, kHeight / 2 - 1, 0];
    this.lastMoved = true;
  }

  get length() {
    return this.events.length;
  }

  get held() {
    return this.last[2];
  }

  // Moves in a row come to one: only the latest place matters. A button
  // change keeps the place where it happened.
  push(x, y, buttons) {
    const move = buttons === this.last[2];
    if (move && this.lastMoved && this.events.length) this.events.pop();
    this.last = [x, y, buttons];
    this.lastMoved = move;
    this.events.push(this.last);
  }

  shift() {
    return this.events.shift();
  }

  clear() {
    this.events.length = 0;
  }
}
