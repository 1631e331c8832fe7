// The player's controls under the picture: "Prehrat" opens a recording, and
// while one plays, play and pause, the timeline with its markers, the time,
// the speed, the loop, full screen and "Prevziat". Space plays and pauses,
// the arrow keys step (Shift: the short step), + and - change the speed.
import {formatTime, kShortStepSeconds, kSpeeds, kStepSeconds, stepSpeed, timeAt, untilShownChanges} from './player_time.js';

const openButton = document.getElementById('open-recording');
const fileInput = document.getElementById('recording-file');
const bar = document.getElementById('playbar');
const playButton = document.getElementById('play');
const timeline = document.getElementById('timeline');
const done = document.getElementById('timeline-done');
const marks = document.getElementById('timeline-marks');
const timeText = document.getElementById('play-time');
const speedChoice = document.getElementById('play-speed');
const loopChoice = document.getElementById('play-loop');
const takeOverButton = document.getElementById('take-over');

// player: createPlayer's; say(text): a line under the picture.
export function listenForPlayer(player, say) {
  for (const speed of kSpeeds) speedChoice.add(new Option(`${speed}x`, String(speed)));

  openButton.addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    if (!file) return;
    file.text().then((text) => player.load(text, {name: file.name}))
        .catch((e) => say(String(e.message || e)));
  });

  const live = () => player.state === 'live';
  // Each is written only when it changes: a write costs the page a layout
  // and a paint, and while a recording plays they change seldom.
  const shown = {};
  const put = (key, value, write) => {
    if (shown[key] === value) return;
    shown[key] = value;
    write(value);
  };
  // The timeline's width in whole pixels, so the bar moves a pixel at a time.
  const barPixels = () => Math.max(1, Math.round(timeline.getBoundingClientRect().width));
  const update = () => {
    const duration = player.duration;
    const at = player.currentTime;
    const text = `${formatTime(at)} / ${formatTime(duration)}`;
    put('text', text, (v) => {
      timeText.textContent = v;
      timeline.setAttribute('aria-valuetext', v);
    });
    const pixels = barPixels();
    put('done', duration > 0 ? Math.floor((pixels * at) / duration) / pixels : 0,
        (v) => (done.style.width = `${100 * v}%`));
    put('now', String(Math.floor(at)), (v) => timeline.setAttribute('aria-valuenow', v));
    const playing = player.state === 'playing';
    put('playing', playing, (v) => {
      playButton.textContent = v ? 'Pauza' : 'Hrat';
      playButton.setAttribute('aria-pressed', String(v));
    });
  };
  // While it plays, the controls are looked at again when the time shown
  // next changes: its next whole second, or the bar's next pixel.
  let ticking = 0;
  const tick = () => {
    clearTimeout(ticking);
    ticking = 0;
    update();
    if (player.state !== 'playing') return;
    ticking = setTimeout(tick, untilShownChanges(player.currentTime, player.duration, barPixels(), player.speed));
  };
  const keepTicking = tick;

  player.addEventListener('load', () => {
    bar.hidden = false;
    takeOverButton.disabled = false;
    timeline.setAttribute('aria-valuemax', String(player.duration));
    speedChoice.value = String(player.speed);
    loopChoice.checked = player.loop;
    marks.replaceChildren(...player.markers.map((m) => {
      const mark = document.createElement('span');
      mark.className = 'mark';
      mark.title = `${formatTime(m.time)} ${m.text}`;
      mark.style.left = `${player.duration > 0 ? (100 * m.time) / player.duration : 0}%`;
      return mark;
    }));
    update();
  });
  for (const type of ['play', 'pause', 'end', 'reached', 'speed']) player.addEventListener(type, keepTicking);
  player.addEventListener('takeover', () => {
    takeOverButton.disabled = true;
    playButton.disabled = true;
    update();
  });

  const playOrPause = () => (player.state === 'playing' ? player.pause() : player.play());
  playButton.addEventListener('click', playOrPause);
  speedChoice.addEventListener('change', () => (player.speed = Number(speedChoice.value)));
  loopChoice.addEventListener('change', () => (player.loop = loopChoice.checked));
  takeOverButton.addEventListener('click', () => player.takeOver());

  // A click or a drag on the timeline seeks, by pointer and by finger.
  let dragging = false;
  const seekTo = (e) => {
    const box = timeline.getBoundingClientRect();
    player.seek(timeAt(e.clientX, box.left, box.width, player.duration));
    update();
  };
  timeline.addEventListener('pointerdown', (e) => {
    if (live()) return;
    dragging = true;
    timeline.setPointerCapture(e.pointerId);
    seekTo(e);
  });
  timeline.addEventListener('pointermove', (e) => dragging && seekTo(e));
  for (const type of ['pointerup', 'pointercancel']) timeline.addEventListener(type, () => (dragging = false));

  window.addEventListener('keydown', (e) => {
    if (bar.hidden || live() || e.altKey || e.ctrlKey || e.metaKey) return;
    const target = e.target;
    if (target instanceof HTMLSelectElement || target instanceof HTMLInputElement) return;
    let step = 0;
    if (e.key === ' ') {
      e.preventDefault();
      if (!e.repeat) playOrPause();
    } else if (e.key === 'ArrowRight') {
      step = 1;
    } else if (e.key === 'ArrowLeft') {
      step = -1;
    } else if (e.key === '+' || e.key === '-') {
      player.speed = stepSpeed(player.speed, e.key === '+');
      speedChoice.value = String(player.speed);
    } else {
      return;
    }
    if (step) {
      e.preventDefault();
      player.seek(player.currentTime + step * (e.shiftKey ? kShortStepSeconds : kStepSeconds));
    }
    update();
  });
  player.addEventListener('speed', () => (speedChoice.value = String(player.speed)));
}
