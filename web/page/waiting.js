// The program's waits. A message task is the shortest turn the browser
// gives; a timer started from one is not held to the 4 ms that chained
// timers get.
const channel = new MessageChannel();
const turns = [];
channel.port1.onmessage = () => turns.shift()();
function nextTurn(f) {
  turns.push(f);
  channel.port2.postMessage(0);
}

// When the program first waits for input, its desktop is drawn and takes
// input: the page marks the moment under this name.
export const kInteractiveMark = 'rovos-interactive';
let interactive = false;

// Ends the wait for input under way, if any.
let wakeWaiter = null;
// Told of every wait as it ends, for the page's tests and benchmark.
const observers = new Set();

// f(start, until, forInput, end) for each wait that ends; the function
// returned stops it.
export function observeWaits(f) {
  observers.add(f);
  return () => observers.delete(f);
}

export function wake() {
  if (wakeWaiter) wakeWaiter();
}

// Resolves at performance.now() >= until, or earlier when forInput and
// hasInput() says input came.
export function wait(until, forInput, hasInput) {
  const start = performance.now();
  return new Promise((resolve) => {
    let done = false;
    let timer = 0;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (wakeWaiter === finish) wakeWaiter = null;
      for (const f of observers) f(start, until, forInput, performance.now());
      resolve();
    };
    const step = () => {
      if (done) return;
      if (forInput && hasInput()) return finish();
      const left = until - performance.now();
      if (left <= 0) return finish();
      if (forInput) {
        // Waiting for input needs no precision: the browser may sleep.
        timer = setTimeout(() => nextTurn(step), Math.ceil(left));
      } else if (left > 2) {
        timer = setTimeout(() => nextTurn(step), left - 1.5);
      } else {
        // The last stretch of a delay is taken in turns, so a 1 ms delay
        // lasts 1 ms and the animations keep their speed.
        nextTurn(step);
      }
    };
    if (forInput) {
      if (!interactive) {
        interactive = true;
        performance.mark(kInteractiveMark);
      }
      wakeWaiter = finish;
      // Input wakes it, or its timer: no turn of its own to begin with.
      step();
    } else {
      nextTurn(step);
    }
  });
}
