// Memory of a whole process tree: the proportional set size (shared pages
// split among the processes that share them) of a process and every
// descendant, from the kernel's /proc/<pid>/smaps_rollup.
import { readdirSync, readFileSync } from 'node:fs';

function parentOf(pid) {
  try {
    // The name in parentheses may hold blanks; the fields after it do not.
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return null;
  }
}

export function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const parent = parentOf(entry);
    if (parent === null) continue;
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const tree = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

function pssKiB(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0; // ended meanwhile
  }
}

/** The PSS of `root` and all its descendants, in MiB, and how many processes that was. */
export function treePssMiB(root) {
  const tree = processTree(root);
  const kib = tree.reduce((sum, pid) => sum + pssKiB(pid), 0);
  return { mib: kib / 1024, processes: tree.length };
}
