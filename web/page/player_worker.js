// One run of a played script, in a worker of the page: a module of the
// player (rovos_player.js, src/programs/page_player/), whose played host
// calls the functions of `player` below through its link
// (src/hosts/page/player_calls.h). The run goes unpaced to its start, then
// keeps its pictures to the player's clock; player.js sends it the commands
// (play, pause, speed, take-over, then the viewer's input) and takes its
// pictures, as rows of RGBA.
import createRovosPlayer from './rovos_player.js';
import {Timeline} from './player_time.js';

// The build this worker's script is of, whose module it asks for.
const build = new URL(self.location.href).searchParams.get('build');
const kDiskDir = '/disk';
const kScriptPath = '/script.txt';
// The played host's commands (src/hosts/played/played_host.h).
const kPause = 0;
const kResume = 1;
const kSpeed = 2;
const kTakeOver = 3;
const kMoved = 4;
const kButtons = 5;

let settings = null;
let timeline = null;
const marks = [];
let shown = false;
const commands = [];
// Whatever waits is looked at again when a command comes.
let wakeUp = null;

// ---- The real clock as the played host sees it. With an idle limit the
// waits beyond it are cut short: the host's clock runs on linearly from
// where it last set itself (at a command, or at its first picture), and the
// clock given here runs so that the host's virtual time follows the
// timeline's, passing each cut at once.
const micros = () => performance.now() * 1000;
// Where the host last set its clock: its virtual time (s), the clock given
// then (us) and the real one (us), and its speed.
const anchor = {virtual: 0, given: 0, real: 0, speed: 1, paused: false};
let lastGiven = 0;

function given(real) {
  if (!timeline || timeline.cuts.length === 0 || anchor.paused) return real - anchor.real + anchor.given;
  const p = timeline.toPlay(anchor.virtual) + ((real - anchor.real) / 1e6) * anchor.speed;
  const v = timeline.toScript(p);
  return anchor.given + ((v - anchor.virtual) * 1e6) / anchor.speed;
}

// The real time at which the clock given reaches until.
function realAt(until) {
  if (!timeline || timeline.cuts.length === 0 || anchor.paused) return until - anchor.given + anchor.real;
  const v = anchor.virtual + ((until - anchor.given) / 1e6) * anchor.speed;
  const p = timeline.toPlay(v) - timeline.toPlay(anchor.virtual);
  return anchor.real + (p * 1e6) / anchor.speed;
}

// The host sets its clock now, to virtual seconds at the clock given.
function setAnchor(virtual, speed, paused) {
  const real = micros();
  anchor.given = given(real);
  anchor.real = real;
  anchor.virtual = virtual;
  anchor.speed = speed;
  anchor.paused = paused;
}

// The virtual time the host's clock stands at now, by the anchor.
function virtualNow() {
  if (anchor.paused) return anchor.virtual;
  return anchor.virtual + ((given(micros()) - anchor.given) / 1e6) * anchor.speed;
}

const player = {
  mark(at, text) {
    marks.push({at, text});
  },
  parsed(error, end, moments) {
    if (error) {
      postMessage({type: 'parsed', error});
      return 0;
    }
    timeline = new Timeline(moments || [], end, settings.idle);
    postMessage({
      type: 'parsed',
      duration: timeline.duration,
      markers: marks.map((m) => ({text: m.text, time: timeline.toPlay(m.at)})),
    });
    return settings.target === null ? -1 : timeline.toScript(settings.target);
  },
  speed: () => settings.speed,
  paused: () => !settings.playing,
  realMicros() {
    lastGiven = Math.max(lastGiven, given(micros()));
    return lastGiven;
  },
  wait(until) {
    return new Promise((resolve) => {
      let timer = 0;
      const step = () => {
        clearTimeout(timer);
        if (commands.length) {
          wakeUp = null;
          return resolve(obeyed(commands.shift()));
        }
        const left = until < 0 ? Infinity : (realAt(until) - micros()) / 1000;
        if (left <= 0) {
          wakeUp = null;
          return resolve(null);
        }
        if (left !== Infinity) timer = setTimeout(step, Math.min(left, 1e9));
      };
      wakeUp = step;
      step();
    });
  },
  show(rgba, x, y, width, height, t) {
    postMessage({type: 'rows', rgba: rgba.buffer, x, y, width, height}, [rgba.buffer]);
    if (shown || t < 0) return;
    // The first picture is the start's: the host's clock begins there.
    shown = true;
    setAnchor(t, settings.speed, !settings.playing);
    postMessage({type: 'reached', time: timeline.toPlay(t), settled: settings.target === null});
  },
  console(text) {
    postMessage({type: 'console', text});
  },
  ended(exited, code) {
    postMessage(exited ? {type: 'exit', code} : {type: 'end'});
  },
  takingOver() {
    // Live, the clock given is the real one.
    setAnchor(virtualNow(), 1, true);
    postMessage({type: 'live'});
  },
  exit(code) {
    postMessage({type: 'exit', code});
  },
};

// A command as the host is about to obey it: the clock given follows.
function obeyed(command) {
  const v = virtualNow();
  if (command.kind === kPause) setAnchor(v, anchor.speed, true);
  if (command.kind === kResume) setAnchor(v, anchor.speed, false);
  if (command.kind === kSpeed) setAnchor(v, command.speed, anchor.paused);
  return command;
}

function command(c) {
  commands.push(c);
  if (wakeUp) wakeUp();
}

function start(data) {
  settings = data;
  createRovosPlayer({
    player,
    arguments: [data.name || 'zaznam', String(data.idle || 0)],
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
      command({kind: kResume});
      return;
    case 'pause':
      command({kind: kPause});
      return;
    case 'speed':
      command({kind: kSpeed, speed: data.speed});
      return;
    case 'takeover':
      // The shell's pointer goes to the viewer's at the viewer's first move.
      command({kind: kTakeOver, over: false});
      return;
    case 'input':
      command({kind: kMoved, x: data.x, y: data.y});
      command({kind: kButtons, held: data.buttons});
      return;
  }
};
