// "Ulozit GIF": while a recording is open in the player, its movie from
// start to end saved as NAME.gif, with how far it has come under the picture.
import {makeGif} from './gif.js';

const button = document.getElementById('gif');
// One line, under the picture, of the movie being made or made.
const progress = document.getElementById('progress');

function tell(text) {
  progress.textContent = text;
  progress.hidden = false;
}

// The recording's name without its ending, for the movie's.
function movieName(name) {
  const stem = String(name || '').split(/[\\/]/).pop().replace(/\.[^.]*$/, '');
  return `${stem || 'recording'}.gif`;
}

function save(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/gif'}));
  link.download = name;
  link.click();
  // The download has its own copy once it has begun.
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

// Offers the movie of whatever player (web/page/player.js) has loaded.
export function offerGif(player) {
  let name = null;
  player.addEventListener('load', (e) => {
    name = e.detail?.name ?? null;
    button.hidden = typeof player.scriptText !== 'string';
  });
  button.addEventListener('click', async () => {
    const script = player.scriptText;
    if (typeof script !== 'string') {
      button.hidden = true;
      return;
    }
    const file = movieName(name);
    button.disabled = true;
    tell(`GIF ${file}: 0 %`);
    try {
      const gif = await makeGif(script, (fraction) => {
        tell(`GIF ${file}: ${Math.floor(fraction * 100)} %`);
      }, {name: name || 'recording.txt'});
      save(gif, file);
      tell(`GIF ${file} ulozeny.`);
    } catch (e) {
      tell(e.message);
    } finally {
      button.disabled = false;
    }
  });
}
