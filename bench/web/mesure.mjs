// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition beside the native console, on the same runs, in one go:
// the time of each run in the page (headless Chromium, the engine in its
// worker) and in balsorine-cli, their ratio, and the time from opening the
// page on the local server until the engine is ready for a first run.
//
//   scripts/web --construire && scripts/build build    (once)
//   cd web && npm ci && npm run bench                  [-- --fois 9]
//
// BALSORINE_WEB and BALSORINE_CLI choose the built page and the console
// (build-web/ and build/cli/balsorine-cli by default). The page's time is
// taken around the engine's call in the page (the request posted to the
// worker until its answer is back, the answer's text and lines included);
// the console's is the whole process, its files written to a fresh folder,
// with and without --evenements (the page's engine keeps the events of the
// runs and writes its log only when asked). The threshold is checked
// against the console without its log, the stricter of the two. For the
// heaviest runs, the peak memory of the page's process (its renderer, the
// worker's engine and files included) while they run.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { argumentsCli, cheminCli, navigateur, ouvrir, servir } from '../../web/tests/aide.mjs';
import { memoireChromium } from '../../web/tests/memoire.mjs';

const i = process.argv.indexOf('--fois');
const fois = i > 0 ? Number(process.argv[i + 1]) : 7;

const tous = { trace: true, arbres: true, partition: true, doubles: true };
const runs = [
  { nom: '3000 clés aléatoires, toutes les cases (le plus lourd)', o: { cles: '3000', ordre: 0, graine: 4294967295, ...tous }, actions: ['executer'], lourd: true },
  { nom: '3000 clés croissant, toutes les cases', o: { cles: '3000', ordre: 1, graine: 0, ...tous }, actions: ['executer'], lourd: true },
  { nom: '100 clés aléatoires', o: { cles: '100', ordre: 0, graine: 0 }, actions: ['executer'] },
  { nom: '1000 clés aléatoires', o: { cles: '1000', ordre: 0, graine: 0 }, actions: ['executer'] },
  { nom: '1000 clés décroissant (tri)', o: { cles: '1000', ordre: 2, graine: 4294967295 }, actions: ['executer'] },
  { nom: '1000 clés, exécuter puis vérifier', o: { cles: '1000', ordre: 0, graine: 0 }, actions: ['executer', 'verifier'] },
  { nom: '1000 clés, exécuter puis convergence', o: { cles: '1000', ordre: 0, graine: 4294967295 }, actions: ['executer', 'convergence'] },
];

const mediane = (t) => { const s = [...t].sort((a, b) => a - b); return s[s.length >> 1]; };
const ms = (x) => `${x.toFixed(1).padStart(8)} ms`;

function natif(r, evenements) {
  const temps = [];
  for (let k = 0; k < fois; k++) {
    const dossier = mkdtempSync(join(tmpdir(), 'balsorine-banc-'));
    const journal = evenements ? ['--evenements', join(dossier, 'evenements.jsonl')] : [];
    const debut = process.hrtime.bigint();
    const p = spawnSync(cheminCli, [...argumentsCli(r.o), '--dossier', join(dossier, 'travail'), ...journal, ...r.actions]);
    temps.push(Number(process.hrtime.bigint() - debut) / 1e6);
    rmSync(dossier, { recursive: true, force: true });
    if (p.status !== 0) throw new Error(`${r.nom} : la console a fini sur le statut ${p.status}`);
  }
  return mediane(temps);
}

async function dansLaPage(page, r) {
  return page.evaluate(async ({ r, fois }) => {
    const demande = (action) => (action === 'executer'
      ? { action, nbCles: r.o.cles, ordre: r.o.ordre, trace: !!r.o.trace, arbres: !!r.o.arbres, partition: !!r.o.partition,
        doubles: !!r.o.doubles, graine: String(r.o.graine) }
      : { action });
    const temps = [];
    for (let k = 0; k < fois; k++) {
      const debut = performance.now();
      for (const a of r.actions) {
        const reponse = await window.balsorine.demander(demande(a));
        if (!reponse.ok) throw new Error(`${r.nom} : ${JSON.stringify(reponse).slice(0, 200)}`);
      }
      temps.push(performance.now() - debut);
    }
    temps.sort((a, b) => a - b);
    return temps[temps.length >> 1];
  }, { r, fois });
}

const serveur = await servir();
const nav = await navigateur();
try {
  // The first run ready: from the page's opening to the engine's answer.
  const prets = [];
  for (let k = 0; k < fois; k++) {
    const { pretEn } = await ouvrir(nav.contexte, serveur.adresse);
    prets.push(pretEn);
  }
  const { page } = await ouvrir(nav.contexte, serveur.adresse);
  console.log(`Médianes sur ${fois} fois ; page : Chromium sans écran, moteur dans son worker ; console : ${cheminCli}`);
  console.log(`Page ouverte jusqu'au moteur prêt : ${ms(mediane(prets))} (seuil 1000 ms)\n`);
  console.log(`${'run'.padEnd(58)}${'page'.padStart(11)}${'console'.padStart(11)}${'+journal'.padStart(11)}  page/console  page/+journal  seuil`);
  const pics = [];
  for (const r of runs) {
    let pic = 0;
    const sonde = r.lourd ? setInterval(() => { pic = Math.max(pic, memoireChromium(nav.profil).rendu); }, 20) : null;
    const p = await dansLaPage(page, r);
    clearInterval(sonde);
    if (r.lourd) pics.push(`${r.nom} : ${Math.round(pic / 1048576)} Mo`);
    const n = natif(r, false), j = natif(r, true);
    const seuil = r.lourd ? 2 : 2.5;
    console.log(`${r.nom.padEnd(58)}${ms(p)}${ms(n)}${ms(j)}  ${(p / n).toFixed(2).padStart(11)}×  ${(p / j).toFixed(2).padStart(12)}×  ${seuil}×${p / n <= seuil ? '' : '  (au-dessus)'}`);
  }
  console.log(`\nMémoire de la page au plus, pendant les runs lourds :\n  ${pics.join('\n  ')}`);
} finally {
  await nav.fermer();
  await serveur.fermer();
}
