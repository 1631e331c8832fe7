// A finger on the picture. Held still for a while it is the right button, so
// that a touch screen reaches the context menus: held within kHoldRadius CSS
// pixels of where it landed for kHoldMs, it presses the right button there
// until it lifts. Until then the left press is held back: a finger that lifts
// sooner is a left click where it landed, held kClickMs as a person's click
// is, and one that moves further first is the left button, pressed where it
// landed.
import {kLeft, kRight} from './input_queue.js';

export const kHoldMs = 500;
export const kHoldRadius = 10;
export const kClickMs = 100;

// The page's own timers, called as the browser wants them called.
const kPageTimers = {
  setTimeout: (f, ms) => setTimeout(f, ms),
  clearTimeout: (timer) => clearTimeout(timer),
};

export class Finger {
  // press(x, y, buttons) queues input; the timers are the page's, or a test's.
  constructor(press, timers = kPageTimers) {
    this.press = press;
    this.timers = timers;
    // The finger down: where it landed, and the button it became (0 undecided).
    this.finger = null;
    // Ends the click of a finger that has lifted.
    this.endClick = null;
  }

  becomes(button) {
    this.timers.clearTimeout(this.finger.timer);
    this.finger.button = button;
    this.press(this.finger.x, this.finger.y, button);
  }

  // x, y in picture pixels; clientX, clientY in CSS pixels.
  down(x, y, clientX, clientY) {
    if (this.endClick) this.endClick();
    this.finger = {x, y, clientX, clientY, button: 0};
    this.finger.timer = this.timers.setTimeout(() => this.becomes(kRight), kHoldMs);
    this.press(x, y, 0);
  }

  move(x, y, clientX, clientY) {
    const finger = this.finger;
    if (!finger) return;
    if (finger.button === 0) {
      const moved = Math.hypot(clientX - finger.clientX, clientY - finger.clientY);
      if (moved <= kHoldRadius) return;
      this.becomes(kLeft);
    }
    this.press(x, y, finger.button);
  }

  // Lifted (up), or taken over by the browser.
  up(x, y, lifted) {
    const finger = this.finger;
    if (!finger) return;
    this.timers.clearTimeout(finger.timer);
    const undecided = finger.button === 0;
    if (lifted && undecided) {
      this.becomes(kLeft);
      const timer = this.timers.setTimeout(() => this.endClick(), kClickMs);
      this.endClick = () => {
        this.timers.clearTimeout(timer);
        this.endClick = null;
        this.press(finger.x, finger.y, 0);
      };
    } else if (!undecided) {
      this.press(x, y, 0);
    }
    this.finger = null;
  }

  // The page lost the focus: nothing stays pressed.
  forget() {
    if (this.finger) this.timers.clearTimeout(this.finger.timer);
    this.finger = null;
    if (this.endClick) this.endClick();
  }
}
