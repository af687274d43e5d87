// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition beside the native console, on the same runs, in one go:
// the time of each run in the page (headless Chromium, the engine in its
// worker) and in balsorine-cli, their ratio, and the time from opening the
// page on the local server until the engine is ready for a first run.
//
//   scripts/web --construire && scripts/build build    (once)
//   cd web && npm ci && npm run bench                  [-- --fois 11]
//   npm run bench -- --avant AUTRE/build-web           another build beside
//
// BALSORINE_WEB and BALSORINE_CLI choose the built page and the console
// (build-web/ and build/cli/balsorine-cli by default). With --avant, a
// second built page (another commit's) runs in a browser of its own, run
// for run beside the first: each series times every run once in each page
// and in the console, so that the machine's load weighs on all of them
// alike. The page's time is taken around the engine's call in the page
// (the request posted to the worker until its answer is back, the
// answer's text and lines included); the console's is the whole process,
// its files written to a fresh folder, with and without --evenements (the
// page's engine keeps the events of the runs and writes its log only when
// asked). The threshold is checked against the console without its log,
// the stricter of the two. The first series of a page is its first run of
// each kind, shown apart (the browser has not yet compiled the engine's
// code at its full speed, the memory of the files is new); the medians are
// over the series after it. For the heaviest runs, the peak memory of the
// page's process (its renderer, the worker's engine and files included)
// while they run, in the first series and over all of them.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { argumentsCli, cheminCli, dossierWeb, navigateur, ouvrir, servir } from '../../web/tests/aide.mjs';
import { memoireChromium } from '../../web/tests/memoire.mjs';

function option(nom) {
  const i = process.argv.indexOf(nom);
  return i > 0 ? process.argv[i + 1] : undefined;
}
const fois = Number(option('--fois') ?? 7);
const avant = option('--avant');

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
  const dossier = mkdtempSync(join(tmpdir(), 'balsorine-banc-'));
  const journal = evenements ? ['--evenements', join(dossier, 'evenements.jsonl')] : [];
  const debut = process.hrtime.bigint();
  const p = spawnSync(cheminCli, [...argumentsCli(r.o), '--dossier', join(dossier, 'travail'), ...journal, ...r.actions]);
  const t = Number(process.hrtime.bigint() - debut) / 1e6;
  rmSync(dossier, { recursive: true, force: true });
  if (p.status !== 0) throw new Error(`${r.nom} : la console a fini sur le statut ${p.status}`);
  return t;
}

// One run in the page, once; its time in ms.
async function dansLaPage(page, r) {
  return page.evaluate(async (r) => {
    const demande = (action) => (action === 'executer'
      ? { action, nbCles: r.o.cles, ordre: r.o.ordre, trace: !!r.o.trace, arbres: !!r.o.arbres, partition: !!r.o.partition,
        doubles: !!r.o.doubles, graine: String(r.o.graine) }
      : { action });
    const debut = performance.now();
    for (const a of r.actions) {
      const reponse = await window.balsorine.demander(demande(a));
      if (!reponse.ok) throw new Error(`${r.nom} : ${JSON.stringify(reponse).slice(0, 200)}`);
    }
    return performance.now() - debut;
  }, r);
}

// A page in a browser of its own (its memory is measured apart): the time
// from opening until ready, fois times, then the page kept for the runs.
async function ouvrirEdition(nom, dossier) {
  const serveur = await servir(dossier);
  const nav = await navigateur();
  const prets = [];
  for (let k = 0; k < fois; k++) prets.push((await ouvrir(nav.contexte, serveur.adresse)).pretEn);
  const { page } = await ouvrir(nav.contexte, serveur.adresse);
  const fermer = async () => { await nav.fermer(); await serveur.fermer(); };
  return { nom, dossier, nav, page, pret: mediane(prets), fermer, temps: runs.map(() => []), pics: runs.map(() => []) };
}

async function mesurer(e, n, r, k) {
  let pic = 0;
  const sonde = r.lourd ? setInterval(() => { pic = Math.max(pic, memoireChromium(e.nav.profil).rendu); }, 20) : null;
  try {
    e.temps[n].push(await dansLaPage(e.page, r));
  } finally {
    clearInterval(sonde);
  }
  e.pics[n][k] = pic;
}

const editions = [await ouvrirEdition('page', dossierWeb)];
if (avant) editions.push(await ouvrirEdition('avant', avant));
try {
  const console_ = runs.map(() => []), journal = runs.map(() => []);
  // Series 0 is the first run of each kind in each page; the medians take
  // the series after it.
  for (let k = 0; k <= fois; k++)
    for (const [n, r] of runs.entries()) {
      for (const e of editions) await mesurer(e, n, r, k);
      console_[n].push(natif(r, false));
      journal[n].push(natif(r, true));
    }
  const [page, av] = editions;
  console.log(`Médianes sur ${fois} séries ; page : Chromium sans écran, moteur dans son worker (${page.dossier})` +
              (av ? ` ; avant : ${av.dossier}` : '') + ` ; console : ${cheminCli}`);
  for (const e of editions) console.log(`${e.nom.padEnd(6)} : page ouverte jusqu'au moteur prêt : ${ms(e.pret)} (seuil 1000 ms)`);
  console.log('');
  const colonnes = ['page', ...(av ? ['avant'] : []), 'console', '+journal'];
  console.log(`${'run'.padEnd(58)}${colonnes.map((c) => c.padStart(11)).join('')}  page/console  page/+journal` +
              `${av ? '  avant/console' : ''}  seuil  1re fois page${av ? '  avant' : ''}`);
  for (const [n, r] of runs.entries()) {
    const suite = (t) => t.slice(1);
    const p = mediane(suite(page.temps[n])), c = mediane(suite(console_[n])), j = mediane(suite(journal[n]));
    const a = av ? mediane(suite(av.temps[n])) : 0;
    const seuil = r.lourd ? 2 : 2.5;
    console.log(`${r.nom.padEnd(58)}${ms(p)}${av ? ms(a) : ''}${ms(c)}${ms(j)}  ${(p / c).toFixed(2).padStart(11)}×` +
                `  ${(p / j).toFixed(2).padStart(12)}×${av ? `  ${(a / c).toFixed(2).padStart(12)}×` : ''}  ${String(seuil).padStart(4)}×` +
                `${ms(page.temps[n][0])}${av ? ms(av.temps[n][0]) : ''}${p / c <= seuil ? '' : '  (au-dessus)'}`);
  }
  // The engine keeps the events of every run for the page's log: the
  // memory grows with the runs made in the page, some 10 MB a series.
  const mo = (o) => `${Math.round(o / 1048576)} Mo`;
  console.log('\nMémoire de la page au plus, pendant les runs lourds (1re série, page neuve / toutes les séries) :');
  for (const [n, r] of runs.entries())
    if (r.lourd) console.log(`  ${r.nom} : ${editions.map((e) => `${e.nom} ${mo(e.pics[n][0])} / ${mo(Math.max(...e.pics[n]))}`).join(', ')}`);
} finally {
  for (const e of editions) await e.fermer();
}
