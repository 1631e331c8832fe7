// The player of recordings: a replay script played on the page's canvas at
// its own pace, from any moment of it, and taken over by the viewer.
//
// Each run of a script is a shell of its own in a worker (player_worker.js,
// with the module rovos_player.js): the shell cannot start twice in one
// module, and a fresh one is the surest way back to the start of a script.
// A seek starts a new run that goes unpaced to the time, while the canvas
// keeps the picture it has until the run shows the one of that time.
//
// createPlayer(options) returns an EventTarget with
//   load(scriptText, {name, t, speed, loop, autoplay, idle, poster}): a Promise,
//     rejected with an Error whose message is the line to show;
//   play(), pause(), seek(seconds), takeOver();
//   currentTime, duration (seconds), scriptText, speed, loop, state;
// and its events 'load', 'play', 'pause', 'end', 'marker' ({text, time}),
// 'takeover', 'reached' ({time}: a seek's picture is drawn), 'picture',
// 'console' ({text}), 'speed'.
import {clampSpeed, parseTime} from './player_time.js';

// A time given as a number of seconds, or as a link writes it.
function timeOption(value) {
  if (value === undefined || value === null || value === '') return null;
  if (typeof value === 'number') return Number.isFinite(value) && value >= 0 ? value : null;
  return parseTime(String(value));
}

function flag(value) {
  return value === true || value === '' || value === '1' || value === 'true' || value === 1;
}

// options: show(rgba, x, y, width, height) draws a rectangle of the picture; workerUrl, the
// worker's script; font: a Promise of the font's bytes or null.
export function createPlayer(options) {
  const player = new EventTarget();
  const emit = (type, detail) => player.dispatchEvent(new CustomEvent(type, {detail}));

  let script = null;
  let settings = {};
  // The timeline's length in seconds, once the script is read.
  let duration = null;
  let markers = [];
  // The run under way, and whether its shell is the viewer's now.
  let worker = null;
  let run = 0;
  let state = 'empty';
  // The clock: at real time since (ms) the timeline stood at base (s).
  let base = 0;
  let since = 0;
  let playing = false;
  let seeking = false;
  // The run's shell has ended (its script, or the shell itself), and
  // whether it can still be taken over (the script's end, not the shell's).
  let runEnded = false;
  let canTakeOver = false;
  let speed = 1;
  let nextMarker = 0;
  let markerTimer = 0;

  const now = () => performance.now();
  const position = () => {
    const end = duration ?? 0;
    if (!playing || seeking) return Math.min(base, end);
    return Math.min(end, base + ((now() - since) / 1000) * speed);
  };

  function post(message, transfer) {
    if (worker) worker.postMessage(message, transfer || []);
  }

  function stopRun() {
    if (worker) worker.terminate();
    worker = null;
    ++run;
  }

  // The markers the clock passes, each told once, as it passes.
  function watchMarkers() {
    clearTimeout(markerTimer);
    if (!playing || seeking) return;
    const at = position();
    while (nextMarker < markers.length && markers[nextMarker].time <= at) {
      emit('marker', markers[nextMarker]);
      ++nextMarker;
    }
    if (nextMarker >= markers.length) return;
    const wait = ((markers[nextMarker].time - at) / speed) * 1000;
    markerTimer = setTimeout(watchMarkers, Math.max(0, wait));
  }

  function skipMarkersBefore(time) {
    nextMarker = markers.findIndex((m) => m.time >= time);
    if (nextMarker < 0) nextMarker = markers.length;
  }

  // A run of the script from its start to target (the script's seconds; null:
  // where the shell first settles), paced from there when playing.
  function startRun(target, play) {
    stopRun();
    const mine = run;
    worker = new Worker(options.workerUrl, {type: 'module'});
    seeking = true;
    runEnded = false;
    canTakeOver = false;
    playing = play;
    return new Promise((resolve, reject) => {
      worker.onerror = (e) => {
        if (mine !== run) return;
        e.preventDefault?.();
        stopRun();
        reject(new Error('Prehravac sa nespustil.'));
      };
      worker.onmessage = ({data}) => {
        if (mine !== run) return;
        onMessage(data, resolve, reject);
      };
      Promise.resolve(options.font).then((font) => {
        if (mine !== run) return;
        post({type: 'start', script, name: settings.name, font: font ? font.slice(0) : null, target,
          idle: settings.idle, speed, playing: play});
      });
    });
  }

  function onMessage(data, resolve, reject) {
    switch (data.type) {
      case 'parsed':
        if (data.error) {
          stopRun();
          state = 'empty';
          reject(new Error(data.error));
          return;
        }
        if (duration === null) {
          duration = data.duration;
          markers = data.markers || [];
          state = 'loaded';
          emit('load', {name: settings.name});
        }
        resolve();
        return;
      case 'rows':
        options.show(new Uint8ClampedArray(data.rgba), data.x, data.y, data.width, data.height);
        emit('picture');
        return;
      case 'reached':
        // The picture at the target is drawn; the clock runs from it.
        seeking = false;
        base = data.time;
        since = now();
        if (data.settled && state === 'loaded') state = 'poster';
        skipMarkersBefore(base);
        watchMarkers();
        emit('reached', {time: base});
        return;
      case 'console':
        emit('console', {text: data.text});
        return;
      case 'end':
      case 'exit':
        runEnded = true;
        canTakeOver = data.type === 'end';
        onEnd();
        return;
      case 'live':
        state = 'live';
        playing = false;
        seeking = false;
        emit('takeover');
        return;
    }
  }

  function onEnd() {
    const wasPlaying = playing || state === 'playing';
    playing = false;
    seeking = false;
    clearTimeout(markerTimer);
    if (state === 'live') {
      state = 'ended';
      return;
    }
    base = duration ?? 0;
    if (settings.loop && wasPlaying) {
      state = 'playing';
      startRun(0, true).catch(() => {});
      return;
    }
    state = 'ended';
    emit('end');
  }

  // Goes to the timeline's time p, playing or not: a fresh run to it.
  function goTo(p, play) {
    if (duration === null) return Promise.resolve();
    const time = Math.min(Math.max(0, p), duration);
    skipMarkersBefore(time);
    base = time;
    return startRun(time, play);
  }

  player.load = (scriptText, opts = {}) => {
    stopRun();
    script = String(scriptText);
    duration = null;
    markers = [];
    base = 0;
    const t = timeOption(opts.t);
    const idle = timeOption(opts.idle);
    settings = {
      name: opts.name || '',
      t: t ?? 0,
      loop: flag(opts.loop),
      autoplay: flag(opts.autoplay),
      idle: idle && idle > 0 ? idle : null,
      poster: timeOption(opts.poster),
    };
    speed = clampSpeed(opts.speed ?? 1);
    state = 'loading';
    // Played at once from t, or shown at the poster's time (null: where the
    // shell first settles) until played.
    const loaded = settings.autoplay ? startRun(settings.t, true) : startRun(settings.poster, false);
    return loaded.then(() => {
      if (settings.autoplay) {
        state = 'playing';
        emit('play');
      }
    }).catch((e) => {
      script = null;
      throw e;
    });
  };

  player.play = () => {
    if (duration === null || state === 'live' || state === 'playing' || state === 'loading') return;
    const resume = state === 'paused' && worker && !runEnded;
    const from = state === 'ended' ? 0 : state === 'paused' ? position() : settings.t;
    state = 'playing';
    if (resume) {
      base = from;
      since = now();
      playing = true;
      post({type: 'play', speed});
      watchMarkers();
    } else {
      goTo(from, true).catch(() => {});
    }
    emit('play');
  };

  player.pause = () => {
    if (state !== 'playing') return;
    base = position();
    playing = false;
    clearTimeout(markerTimer);
    state = 'paused';
    post({type: 'pause'});
    emit('pause');
  };

  player.seek = (seconds) => {
    if (duration === null || state === 'live' || state === 'loading') return;
    const play = state === 'playing';
    if (!play) state = 'paused';
    goTo(Number(seconds) || 0, play).catch(() => {});
  };

  player.takeOver = () => {
    if (!worker || state === 'live' || duration === null || (runEnded && !canTakeOver)) return;
    base = position();
    playing = false;
    seeking = false;
    clearTimeout(markerTimer);
    post({type: 'takeover'});
  };

  // The viewer's pointer, for the shell taken over.
  player.input = (x, y, buttons) => {
    if (state === 'live') post({type: 'input', x, y, buttons});
  };

  Object.defineProperties(player, {
    currentTime: {get: position},
    duration: {get: () => duration ?? 0},
    scriptText: {get: () => script},
    state: {get: () => state},
    markers: {get: () => markers},
    loop: {
      get: () => !!settings.loop,
      set: (v) => {
        settings.loop = !!v;
      },
    },
    speed: {
      get: () => speed,
      set: (v) => {
        base = position();
        since = now();
        speed = clampSpeed(v);
        post({type: 'speed', speed});
        watchMarkers();
        emit('speed', {speed});
      },
    },
  });
  return player;
}
