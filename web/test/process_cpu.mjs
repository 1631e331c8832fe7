// The CPU time of a browser's processes, from /proc: every process below
// this one, which are the browser's where this process started only it.
import fs from 'node:fs';

// The kernel counts CPU time in ticks of 1/100 s on Linux.
export const kTicksPerSecond = 100;

function readStat(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
    // The command name is in parentheses and may hold spaces.
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return {ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12])};
  } catch (e) {
    if (e.code === 'ENOENT' || e.code === 'ESRCH') return null;
    throw e;
  }
}

// What chromium says a process is: --type=renderer, gpu-process and so on;
// the browser process has none.
function processType(pid) {
  try {
    // Chromium writes its processes' titles over their arguments, with spaces.
    const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split(/[\0 ]/);
    const type = args.find((a) => a.startsWith('--type='));
    return type ? type.slice('--type='.length) : 'browser';
  } catch (e) {
    return 'gone';
  }
}

// The pids of every process below this one.
export function browserProcesses() {
  const root = process.pid;
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readStat(name);
    if (stat) parents.set(Number(name), stat.ppid);
  }
  const found = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parents) {
      if (found.has(ppid) && !found.has(pid)) {
        found.add(pid);
        grew = true;
      }
    }
  }
  found.delete(root);
  return [...found];
}

// pid -> {ticks, type} of those still running.
export function cpuTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    const stat = readStat(pid);
    if (stat) ticks.set(pid, {ticks: stat.ticks, type: processType(pid)});
  }
  return ticks;
}
