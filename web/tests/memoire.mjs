// SPDX-License-Identifier: GPL-3.0-or-later
// The memory that the browser started by the tests takes: the processes
// that descend from the one whose profile is ours, each counted by its
// proportional share (Pss) so that shared pages are not counted twice.

import { readFileSync, readdirSync } from 'node:fs';

function lire(chemin) {
  try { return readFileSync(chemin, 'utf8'); } catch { return ''; }
}

export function memoireChromium(profil) {
  const parents = new Map(), lignes = new Map();
  for (const n of readdirSync('/proc')) {
    if (!/^\d+$/.test(n)) continue;
    const stat = lire(`/proc/${n}/stat`);
    const m = stat.match(/\) \S (\d+)/);
    if (!m) continue;
    parents.set(Number(n), Number(m[1]));
    lignes.set(Number(n), lire(`/proc/${n}/cmdline`).split('\0').join(' '));
  }
  const racines = [...lignes].filter(([, l]) => l.includes(profil) && !l.includes('--type=')).map(([p]) => p);
  const dedans = (p) => { for (let q = p; q > 1; q = parents.get(q) ?? 0) if (racines.includes(q)) return true; return false; };
  let total = 0, rendu = 0;
  for (const [p, l] of lignes) {
    if (!dedans(p)) continue;
    const m = lire(`/proc/${p}/smaps_rollup`).match(/^Pss:\s+(\d+) kB/m);
    const octets = m ? Number(m[1]) * 1024 : 0;
    total += octets;
    if (l.includes('--type=renderer')) rendu = Math.max(rendu, octets);
  }
  const mo = (o) => `${(o / 1048576).toFixed(0)} Mo`;
  return { total, rendu, texte: `page ${mo(rendu)}, tous les processus ${mo(total)}` };
}
