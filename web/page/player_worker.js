// One run of a played script, in a worker of the page: a module of the
// player (rovos_player.js, src/programs/page_player/) whose host
// (src/hosts/page/played_page_host.cpp) calls the functions of `player`
// below (src/hosts/page/player_calls.h). The run goes unpaced to its target,
// then keeps its pictures to the player's clock, which player.js drives by
// messages; the pictures go to the page as rows of RGBA.
import createRovosPlayer from './rovos_player.js';
import {Timeline} from './player_time.js';

// The build this worker's script is of, whose module it asks for.
const build = new URL(self.location.href).searchParams.get('build');
const kDiskDir = '/disk';
const kScriptPath = '/script.txt';

let timeline = null;
let idle = null;
// The target of a seek in the timeline's seconds; 'settled': where the shell
// first settles; null: none, the run is paced.
let target = null;
let settledTarget = false;
// The player's clock: at real time since (ms) it stood at base (s).
let base = 0;
let since = 0;
let playing = false;
let speed = 1;
let takenOver = false;
// The viewer's input once taken over.
const inputs = [];
let inputCame = null;
// Whatever waits is looked at again when a message comes.
let wakeUp = null;

const now = () => performance.now();
const position = () => (playing ? base + ((now() - since) / 1000) * speed : base);
const wake = () => {
  if (wakeUp) wakeUp();
};
function setClock(at, play) {
  base = at;
  since = now();
  playing = play;
}

const player = {
  parsed(error, end, moments) {
    if (error) {
      postMessage({type: 'parsed', error});
      return;
    }
    timeline = new Timeline(moments || [], end, idle);
    postMessage({type: 'parsed', duration: timeline.duration, markers: []});
  },
  seeking: () => target !== null,
  due(t) {
    if (takenOver) return 2;
    if (target === null) return 2;
    if (target === 'settled') return 0;
    const p = timeline.toPlay(t);
    if (p <= target) return 0;
    setClock(target, playing);
    target = null;
    return 1;
  },
  reached() {
    postMessage({type: 'reached', time: base, settled: settledTarget});
    settledTarget = false;
  },
  settled(t) {
    if (target === 'settled') target = timeline.toPlay(t);
  },
  // 0: the clock reached t; 1: taken over; 2: a seek came meanwhile.
  waitFor(t) {
    const p = timeline.toPlay(t);
    return new Promise((resolve) => {
      let timer = 0;
      const step = () => {
        clearTimeout(timer);
        if (takenOver) return finish(1);
        if (target !== null) return finish(2);
        const at = position();
        if (playing && at >= p) return finish(0);
        if (playing) timer = setTimeout(step, Math.max(0, ((p - at) / speed) * 1000));
      };
      const finish = (answer) => {
        wakeUp = null;
        resolve(answer);
      };
      wakeUp = step;
      step();
    });
  },
  show(rgba, y, height) {
    postMessage({type: 'rows', rgba: rgba.buffer, y, height}, [rgba.buffer]);
  },
  console(text) {
    postMessage({type: 'console', text});
  },
  ended(canTakeOver) {
    postMessage({type: 'end'});
    return new Promise((resolve) => {
      if (!canTakeOver) return;
      wakeUp = () => {
        if (takenOver) {
          wakeUp = null;
          resolve();
        }
      };
      wakeUp();
    });
  },
  exit(code) {
    postMessage({type: 'exit', code});
  },
  live(told) {
    inputCame = told;
    if (inputs.length) told();
    postMessage({type: 'live'});
  },
  nextInput: () => inputs.shift(),
  wait(until, forInput) {
    return new Promise((resolve) => {
      let timer = 0;
      const step = () => {
        clearTimeout(timer);
        if ((forInput && inputs.length) || now() >= until) {
          wakeUp = null;
          return resolve();
        }
        timer = setTimeout(step, Math.max(0, until - now()));
      };
      wakeUp = step;
      step();
    });
  },
};

function start(data) {
  idle = data.idle;
  speed = data.speed;
  playing = data.playing;
  target = data.target === null ? 'settled' : data.target;
  settledTarget = data.target === null;
  createRovosPlayer({
    player,
    arguments: [data.name || 'zaznam', String(idle || 0)],
    preRun: [
      (module) => {
        module.FS.mkdir(kDiskDir);
        if (data.font) module.FS.writeFile(`${kDiskDir}/LITT.CHR`, new Uint8Array(data.font));
        module.FS.writeFile(kScriptPath, data.script);
        module.FS.chdir(kDiskDir);
      },
    ],
    locateFile: (file, folder) => folder + (build ? `${file}?build=${build}` : file),
    print: () => {},
    printErr: (text) => console.warn('rovos player:', text),
    onAbort: (what) => postMessage({type: 'exit', code: -1, what: String(what)}),
  }).catch((e) => postMessage({type: 'exit', code: -1, what: String(e)}));
}

self.onmessage = ({data}) => {
  switch (data.type) {
    case 'start':
      start(data);
      return;
    case 'play':
      setClock(position(), true);
      speed = data.speed ?? speed;
      break;
    case 'pause':
      setClock(position(), false);
      break;
    case 'speed':
      setClock(position(), playing);
      speed = data.speed;
      break;
    case 'goto':
      target = data.target;
      speed = data.speed ?? speed;
      setClock(data.target, data.playing);
      break;
    case 'takeover':
      takenOver = true;
      break;
    case 'input':
      inputs.push([data.x, data.y, data.buttons]);
      if (inputCame) inputCame();
      break;
  }
  wake();
};
