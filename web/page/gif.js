// The movie of a played script, made in the browser: rovos-replay's own run
// in a worker (web/page/gif_worker.js), so the file is the one `rovos-replay
// --gif` makes and the page goes on meanwhile.
const build = new URL(import.meta.url).searchParams.get('build');
const kWorker = build ? `gif_worker.js?build=${build}` : 'gif_worker.js';

// The GIF of scriptText as a Uint8Array; onProgress(fraction) as its
// virtual time goes by. Rejects with the line rovos-replay prints of a bad
// script; name is the script's, as that line names it.
export function makeGif(scriptText, onProgress = () => {}, {name = 'recording.txt'} = {}) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL(kWorker, import.meta.url), {type: 'module'});
    const done = (settle, value) => {
      worker.terminate();
      settle(value);
    };
    worker.onmessage = ({data}) => {
      if ('progress' in data) {
        onProgress(data.progress);
      } else if (data.gif) {
        onProgress(1);
        done(resolve, data.gif);
      } else {
        done(reject, new Error(data.error));
      }
    };
    worker.onerror = (e) => {
      e.preventDefault();
      done(reject, new Error(e.message || 'GIF sa nepodarilo urobit.'));
    };
    worker.postMessage({script: scriptText, name});
  });
}
