// Makes the movie of one played script, as `rovos-replay --scratch --gif`
// makes it: the same run, compiled for the page (rovos-replay.js), on a
// memory file system of its own with this build's font and the script's
// own config.cfg. One worker a movie, so every run starts from a fresh
// module. Nothing of the visitor's storage is read or written.
//   in:  {script, name}
//   out: {progress} (0 to 1) ..., then {gif} (the file's bytes) or {error}
//        (the line rovos-replay prints when it makes no movie)
import createReplay from './rovos-replay.js';

// The build this worker's script is of, whose files it asks for.
const build = new URL(self.location.href).searchParams.get('build');
const ofThisBuild = (file) => (build ? `${file}?build=${build}` : file);

const kFolder = '/replay';
const kMovie = '/movie/movie.gif';

// The files the run reads in its folder, found the DOS way, in any case.
const kRunFiles = new Set(['litt.chr', 'config.cfg']);

// A name of the folder the run happens in: the last part of the one given,
// and never one of the run's own files.
function fileName(name) {
  const last = String(name || '').split(/[\\/]/).pop();
  const plain = last && last !== '.' && last !== '..' && !kRunFiles.has(last.toLowerCase());
  return plain ? last : 'recording.txt';
}

async function makeMovie(script, name) {
  const font = await fetch(ofThisBuild('LITT.CHR')).then((r) => {
    if (!r.ok) throw new Error(`LITT.CHR: ${r.status}`);
    return r.arrayBuffer();
  });
  const complaints = [];
  const replay = await createReplay({
    locateFile: (file, folder) => folder + ofThisBuild(file),
    // The shell's console text is not the movie's.
    print: () => {},
    printErr: (line) => complaints.push(line),
    onProgress: (fraction) => self.postMessage({progress: fraction}),
  });
  const file = fileName(name);
  replay.FS.mkdir(kFolder);
  replay.FS.mkdir('/movie');
  replay.FS.writeFile(`${kFolder}/LITT.CHR`, new Uint8Array(font));
  replay.FS.writeFile(`${kFolder}/${file}`, script);
  replay.FS.chdir(kFolder);
  replay.callMain(['--scratch', '--gif', kMovie, file]);
  if (replay.FS.analyzePath(kMovie).exists) {
    // Made with the mode the module's umask leaves, which is none.
    replay.FS.chmod(kMovie, 0o644);
    return replay.FS.readFile(kMovie);
  }
  throw new Error(complaints[0] || `${file}: no movie came of it`);
}

self.onmessage = ({data}) => {
  makeMovie(data.script, data.name).then(
      (gif) => self.postMessage({gif}, [gif.buffer]),
      (e) => self.postMessage({error: e instanceof Error ? e.message : String(e)}));
};
