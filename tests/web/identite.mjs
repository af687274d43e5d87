// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition's engine against the console: for a table of runs (each
// order, with and without every switch, 100, 1000 and 3000 keys, seeds 0
// and 4294967295, follow-up runs, range queries, the road of a key, fatal
// stops), every file the module writes in its working folder, and its event
// log, are byte-identical to those of balsorine-cli for the same options,
// seed and actions; the refusals and the stop's text are the console's.
//
//   node tests/web/identite.mjs MODULE.js BALSORINE-CLI
//
// Prints one line per run (files, bytes, times of the console and of the
// module) and exits with 1 at the first difference it reports.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

const [cheminModule, cli] = process.argv.slice(2).map((p) => resolve(p));
if (!cheminModule || !cli) {
  console.error('Utilisation : node tests/web/identite.mjs MODULE.js BALSORINE-CLI');
  process.exit(2);
}

const { default: creerBalsorine } = await import(pathToFileURL(cheminModule).href);
const compile = await WebAssembly.compile(readFileSync(cheminModule.replace(/\.js$/, '.wasm')));

// A fresh engine, as a fresh console process is.
async function nouveauMoteur() {
  const m = await creerBalsorine({
    instantiateWasm(imports, recevoir) {
      WebAssembly.instantiate(compile, imports).then((instance) => recevoir(instance));
      return {};
    },
    print() {},
    printErr() {},
  });
  const appeler = m.cwrap('balsorine_appeler', 'string', ['string']);
  return { m, appeler: (d) => JSON.parse(appeler(JSON.stringify(d))) };
}

const Ordres = ['aleatoires', 'croissant', 'decroissant'];
const Interrupteurs = ['trace', 'arbres', 'partition', 'doubles'];

// One case: the options and the actions, as the console takes them.
function cas(nom, { cles, ordre, tout = false, graine, actions = [['executer']] }) {
  return { nom, cles, ordre, tout, graine, actions };
}

const table = [];
for (const ordre of [0, 1, 2])
  for (const tout of [false, true])
    for (const cles of [100, 1000, 3000])
      for (const graine of [0, 4294967295])
        table.push(cas(`${Ordres[ordre]} ${tout ? 'tout' : 'rien'} ${cles} g${graine}`, { cles, ordre, tout, graine }));
table.push(
  cas('suite aleatoires 1000 g0', {
    cles: 1000, ordre: 0, graine: 0,
    actions: [['executer'], ['verifier'], ['convergence'], ['intervalle', 2, 'abc-mzk'], ['rapport'],
              ['suivre', 5, 'mzk'], ['suivre', 2, 'mzk']],
  }),
  cas('suite croissant tout 100 g4294967295', {
    cles: 100, ordre: 1, tout: true, graine: 4294967295,
    actions: [['executer'], ['convergence'], ['verifier'], ['intervalle', 1, 'a-b-c'], ['intervalle', 4, '-mzk'],
              ['rapport'], ['suivre', 1, 'abcdefghij']],
  }),
  cas('suite aleatoires tout 3000 g7', {
    cles: 3000, ordre: 0, tout: true, graine: 7,
    actions: [['executer'], ['verifier'], ['convergence'], ['intervalle', 3, 'f-t'], ['rapport']],
  }),
  cas('suite decroissant 1000 g4294967295', {
    cles: 1000, ordre: 2, graine: 4294967295,
    actions: [['executer'], ['intervalle', 2, 'zz-aa'], ['verifier'], ['convergence'], ['rapport']],
  }),
  cas('arret decroissant tout 2000 g1', { cles: 2000, ordre: 2, tout: true, graine: 1,
    actions: [['executer'], ['verifier']] }),
);

function console_(c, dossier, journal) {
  const args = ['--silencieux', '--dossier', dossier, '--evenements', journal, '--graine', String(c.graine),
                '--cles', String(c.cles), '--ordre', Ordres[c.ordre]];
  if (c.tout) for (const i of Interrupteurs) args.push(`--${i}`);
  // After "--" every word is an action's, a text beginning with a hyphen too.
  args.push('--');
  for (const a of c.actions) args.push(...a.map(String));
  const t0 = performance.now();
  const r = spawnSync(cli, args, { encoding: 'utf8', maxBuffer: 1 << 26 });
  return { statut: r.status, sortie: r.stdout, erreur: r.stderr.trim(), ms: performance.now() - t0 };
}

function demande(c, a) {
  switch (a[0]) {
    case 'executer': {
      const d = { action: 'executer', nbCles: String(c.cles), ordre: c.ordre, graine: String(c.graine) };
      for (const i of Interrupteurs) d[i] = c.tout;
      return d;
    }
    case 'intervalle': return { action: 'intervalle', client: a[1], texte: a[2] };
    case 'suivre': return { action: 'chemin', client: a[1], cle: a[2] };
    default: return { action: a[0] };
  }
}

async function moteur(c) {
  const { m, appeler } = await nouveauMoteur();
  const t0 = performance.now();
  const phrases = [];
  let arret = null;
  for (const a of c.actions) {
    const r = appeler(demande(c, a));
    if (r.arret) {
      arret = r.arret;
      break;
    }
    if (!r.ok) throw new Error(`${a[0]} : ${r.erreur || r.refus}`);
    if (a[0] === 'suivre') phrases.push(...r.phrases);
  }
  const ms = performance.now() - t0;
  const fichiers = new Map();
  for (const f of appeler({ action: 'fichiers' }).fichiers) fichiers.set(f.nom, m.FS.readFile(`/travail/${f.nom}`));
  return { arret, phrases, fichiers, journal: appeler({ action: 'evenements' }).texte, ms };
}

// The first byte where two contents differ, or -1.
function difference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; ++i) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : n;
}

const echecs = [];
function verifier(nom, condition, message) {
  if (!condition) echecs.push(`${nom} : ${message}`);
  return condition;
}

// The refusals of the window's fields, word for word.
{
  const { appeler } = await nouveauMoteur();
  const refus = [
    [{ action: 'executer', nbCles: '' }, "Donnez une valeur entière dans l'intervalle [1, 3000]"],
    [{ action: 'executer', nbCles: '12a' }, "Donnez une valeur entière dans l'intervalle [1, 3000]"],
    [{ action: 'executer', nbCles: '3001' }, "Donner une valeur dans l'intervalle [1, 3000]"],
    [{ action: 'executer', nbCles: '0' }, "Donner une valeur dans l'intervalle [1, 3000]"],
    [{ action: 'executer', nbCles: '10', graine: '4294967296' },
     'Donnez une graine entière de 0 à 4294967295, ou laissez le champ vide pour tirer la graine de l\'horloge.'],
    [{ action: 'verifier' }, "Lancez d'abord une exécution."],
  ];
  for (const [d, attendu] of refus) {
    const r = appeler(d);
    verifier(`refus ${JSON.stringify(d)}`, r.refus === attendu, `« ${r.refus} » au lieu de « ${attendu} »`);
  }
  appeler({ action: 'executer', nbCles: '50', graine: '3' });
  for (const [texte, attendu] of [['', 'Entrez un deux clés separées par "-"'], ['abc', 'Erreur de syntaxe']]) {
    const r = appeler({ action: 'intervalle', client: 1, texte });
    verifier(`refus intervalle « ${texte} »`, r.refus === attendu, `« ${r.refus} »`);
  }
  const r = appeler({ action: 'chemin', client: 1, cle: '  ' });
  verifier('refus chemin vide', r.refus?.startsWith('Donnez une clé'), `« ${r.refus} »`);
}

const largeur = Math.max(...table.map((c) => c.nom.length));
console.log(`${'run'.padEnd(largeur)}  fichiers        octets  console  module  rapport`);
let totalConsole = 0, totalModule = 0;
for (const c of table) {
  const dossier = mkdtempSync(join(tmpdir(), 'balsorine-identite-'));
  try {
    const journal = join(dossier, 'journal.jsonl');
    const travail = join(dossier, 'travail');
    const attendu = console_(c, travail, journal);
    const obtenu = await moteur(c);
    if (attendu.statut === 3) {
      verifier(c.nom, obtenu.arret === attendu.erreur, `arrêt « ${obtenu.arret} » au lieu de « ${attendu.erreur} »`);
    } else {
      verifier(c.nom, attendu.statut === 0, `la console sort avec ${attendu.statut} : ${attendu.erreur}`);
      verifier(c.nom, obtenu.arret === null, `arrêt du module « ${obtenu.arret} »`);
    }
    const noms = readdirSync(travail).filter((n) => n !== '.balsorine.verrou').sort();
    verifier(c.nom, JSON.stringify(noms) === JSON.stringify([...obtenu.fichiers.keys()]),
             `fichiers ${[...obtenu.fichiers.keys()]} au lieu de ${noms}`);
    let octets = 0;
    for (const n of noms) {
      const a = readFileSync(join(travail, n));
      const b = obtenu.fichiers.get(n) ?? new Uint8Array();
      octets += a.length;
      const i = difference(a, b);
      verifier(c.nom, i < 0, `« ${n} » diffère à l'octet ${i} (${a.length} / ${b.length} octets)`);
    }
    const j = readFileSync(journal, 'utf8');
    const i = difference(j, obtenu.journal);
    verifier(c.nom, i < 0, `le journal diffère au caractère ${i} : ${JSON.stringify(j.slice(i, i + 80))}` +
                           ` / ${JSON.stringify(obtenu.journal.slice(i, i + 80))}`);
    if (c.actions.some((a) => a[0] === 'suivre')) {
      const lignes = attendu.sortie.split('\n').filter((l) => l !== '');
      verifier(c.nom, JSON.stringify(lignes) === JSON.stringify(obtenu.phrases),
               `phrases du chemin : ${JSON.stringify(obtenu.phrases)} au lieu de ${JSON.stringify(lignes)}`);
    }
    totalConsole += attendu.ms;
    totalModule += obtenu.ms;
    console.log(`${c.nom.padEnd(largeur)}  ${String(noms.length).padStart(8)}  ${String(octets).padStart(12)}` +
                `  ${attendu.ms.toFixed(0).padStart(5)} ms  ${obtenu.ms.toFixed(0).padStart(4)} ms` +
                `  ${(obtenu.ms / attendu.ms).toFixed(2).padStart(5)}` +
                (attendu.statut === 3 ? `  arrêt : ${attendu.erreur}` : ''));
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
}
console.log(`total : console ${totalConsole.toFixed(0)} ms, module ${totalModule.toFixed(0)} ms`);

// One engine for runs one after another, as the page keeps it. A file that
// a run creates again keeps the room of the larger one before it, and the
// page holds the files of a run in view while the next one runs, then lets
// them go: each run's files are still the console's for that run alone,
// and the views held through the next run still show the bytes they were
// taken with.
{
  const suite = [
    cas('aleatoires tout 3000 g4294967295', { cles: 3000, ordre: 0, tout: true, graine: 4294967295 }),
    cas('croissant rien 100 g0', { cles: 100, ordre: 1, graine: 0 }),
    cas('decroissant tout 1000 g4294967295', { cles: 1000, ordre: 2, tout: true, graine: 4294967295 }),
    cas('croissant tout 3000 g0', { cles: 3000, ordre: 1, tout: true, graine: 0 }),
    cas('aleatoires rien 1000 g0', { cles: 1000, ordre: 0, graine: 0,
                                     actions: [['executer'], ['verifier'], ['convergence']] }),
    cas('aleatoires tout 3000 g0', { cles: 3000, ordre: 0, tout: true, graine: 0 }),
    // Last: after a fatal stop the engine runs nothing more.
    cas('decroissant tout 3000 g0', { cles: 3000, ordre: 2, tout: true, graine: 0 }),
  ];
  const { m, appeler } = await nouveauMoteur();
  let vues = [];
  for (const c of suite) {
    const nom = `à la suite : ${c.nom}`;
    const dossier = mkdtempSync(join(tmpdir(), 'balsorine-identite-'));
    try {
      const travail = join(dossier, 'travail');
      const attendu = console_(c, travail, join(dossier, 'journal.jsonl'));
      let arret = null;
      for (const a of c.actions) {
        const r = appeler(demande(c, a));
        arret ??= r.arret ?? null;
        if (!r.arret) verifier(nom, r.ok, `${a[0]} : ${r.erreur || r.refus}`);
        // As the worker does after each run.
        m.rendrePlace('/travail');
      }
      if (attendu.statut === 3) verifier(nom, arret === attendu.erreur, `arrêt « ${arret} » au lieu de « ${attendu.erreur} »`);
      else verifier(nom, attendu.statut === 0 && arret === null, `console : ${attendu.statut} ${attendu.erreur}, module : ${arret}`);
      for (const v of vues) {
        verifier(nom, difference(v.attendu, v.vue) < 0, `la vue de « ${v.nom} » prise avant ce run a changé`);
        m.lacherVue(v.vue);
      }
      vues = [];
      const presents = new Set(appeler({ action: 'fichiers' }).fichiers.map((f) => f.nom));
      for (const n of readdirSync(travail).filter((n) => n !== '.balsorine.verrou')) {
        if (!verifier(nom, presents.has(n), `« ${n} » manque`)) continue;
        const a = readFileSync(join(travail, n));
        const b = m.FS.readFile(`/travail/${n}`);
        const i = difference(a, b);
        verifier(nom, i < 0, `« ${n} » diffère à l'octet ${i} (${a.length} / ${b.length} octets)`);
        vues.push({ nom: n, attendu: a, vue: m.vueFichier(`/travail/${n}`) });
      }
    } finally {
      rmSync(dossier, { recursive: true, force: true });
    }
  }
  console.log(`${suite.length} runs à la suite dans un même moteur, vues tenues pendant le run suivant.`);
}

// The room a file keeps from a larger one before it reads as zeros once
// the file grows over it again: by a write past the end, by truncation to
// a larger size, by reserving room; small files and those past a megabyte.
{
  const { m } = await nouveauMoteur();
  const FS = m.FS;
  for (const taille of [4000, 3 << 20]) {
    const chemin = `/tmp/reprise-${taille}`;
    FS.writeFile(chemin, new Uint8Array(taille).fill(0xab));
    const f = FS.open(chemin, 'w');
    FS.write(f, Uint8Array.of(1, 2), 0, 2, 100);
    FS.close(f);
    FS.truncate(chemin, 300);
    const g = FS.open(chemin, 'r+');
    FS.allocate(g, 0, 500);
    FS.close(g);
    const attendu = new Uint8Array(500);
    attendu.set([1, 2], 100);
    const obtenu = FS.readFile(chemin);
    const i = difference(attendu, obtenu);
    verifier(`reprise de la place (${taille} octets)`, i < 0, `l'octet ${i} vaut ${obtenu[i]} (${obtenu.length} octets)`);
  }
}

if (echecs.length) {
  for (const e of echecs) console.error(`ÉCHEC ${e}`);
  process.exit(1);
}
console.log(`Identiques octet pour octet : ${table.length} runs, leurs fichiers et leurs journaux.`);
