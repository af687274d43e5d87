// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's thread: loads the WebAssembly module, passes the page's
// requests to it one at a time, and sends back its answers, the progress of
// the key generation, and the exact bytes of the working folder's files.
//
// Messages from the page: {id, demande} where demande is the module's JSON
// request, or one of the worker's own actions:
//   {action:"octets", nom}        the bytes of one file (transferred)
//   {action:"archive"}            the whole folder as one .zip (transferred)
//   {action:"evenements"}         the event log's bytes (transferred)
//   {action:"recharger"}          a fresh engine (« Recommencer »)
// Answers: {id, reponse} (reponse as the module gives it), and, during a
// run, {genre:"progression", phase, fait, total}.

import creerBalsorine from './balsorine.js';
import { zipSync } from './fflate.js';

let appeler = null;
let module = null;
let dossier = '/travail';

// The compiled module, once it has given an engine: « Recommencer » makes a
// fresh one from it without asking the server again (the page keeps
// working offline once loaded), and without compiling it again.
let compile = null;

async function compiler() {
  const url = new URL('./balsorine.wasm', import.meta.url);
  try {
    return await WebAssembly.compileStreaming(fetch(url));
  } catch (e) {
    // A host that does not serve .wasm as application/wasm.
    if (!(e instanceof TypeError)) throw e;
    return WebAssembly.compile(await (await fetch(url)).arrayBuffer());
  }
}

// An engine made from the compiled module. progression, when given,
// receives the key generation's steps; an instantiation that fails
// rejects the promise.
function instancier(compileLu, progression) {
  let echec;
  const echoue = new Promise((_, non) => { echec = non; });
  return Promise.race([echoue, creerBalsorine({
    instantiateWasm(imports, recevoir) {
      WebAssembly.instantiate(compileLu, imports).then((instance) => recevoir(instance), echec);
      return {};
    },
    progression,
    print() {},
    printErr() {},
  })]);
}

async function charger() {
  appeler = null;
  const compileLu = compile ?? await compiler();
  module = await instancier(compileLu, (phase, fait, total) => {
    postMessage({ genre: 'progression', phase, fait, total });
  });
  const brut = module.cwrap('balsorine_appeler', 'string', ['string']);
  appeler = (demande) => JSON.parse(brut(JSON.stringify(demande)));
  compile = compileLu;
  textes.clear();
}

// The browser runs the engine's code first as a quick compilation, and
// compiles each function again at full speed only once it has run a while:
// the first heavy run would pay for that (half as long again). A short run
// with every switch (1000 keys, some 30 ms), in an engine of its own that
// is then dropped, does it once the engine is ready, while the page is
// idle; the compiled code serves every engine made from the module. A run
// asked for before it starts does that work itself: the warming up is then
// left out rather than made to wait for.
let runDemande = false;
async function prechauffer() {
  if (!compile || runDemande) return;
  const m = await instancier(compile);
  if (runDemande) return;
  m.ccall('balsorine_appeler', 'string', ['string'], [JSON.stringify({
    action: 'executer', nbCles: '1000', ordre: 0, graine: '1', trace: true, arbres: true, partition: true, doubles: true,
  })]);
}

let pret = charger().then(() => { setTimeout(() => prechauffer().catch(() => {}), 50); });


// A file's bytes as the memory file system holds them, without a copy (it
// may keep a small file as a plain array).
function contenu(nom) {
  const noeud = module.FS.lookupPath(`${dossier}/${nom}`).node;
  const c = noeud.contents;
  if (!c) return new Uint8Array(0);
  return c instanceof Uint8Array ? c.subarray(0, noeud.usedBytes) : Uint8Array.from(c.slice(0, noeud.usedBytes));
}

function octets(nom) {
  // Only names that the folder lists: nothing outside it is read.
  const liste = appeler({ action: 'fichiers' });
  if (!liste.ok) return liste;
  dossier = liste.dossier || dossier;
  if (!liste.fichiers.some((f) => f.nom === nom))
    return { ok: false, erreur: `Le fichier « ${nom} » n'est pas dans le dossier de travail.` };
  return { ok: true, nom, octets: module.FS.readFile(`${dossier}/${nom}`) };
}

function archive() {
  const liste = appeler({ action: 'fichiers' });
  if (!liste.ok) return liste;
  dossier = liste.dossier || dossier;
  // The files as the file system holds them, without a copy: the archive
  // only reads them.
  const fichiers = {};
  for (const f of liste.fichiers) fichiers[f.nom] = contenu(f.nom);
  // The traces compress well; a quick level keeps the wait short.
  return { ok: true, octets: zipSync(fichiers, { level: 1 }) };
}

// A large text is read where it lies: the page asks for the lines it shows
// and for the next match of a find, and never holds the whole file. The
// worker keeps the file's bytes as they were when opened (a later run that
// rewrites the file does not change the text in view) and the start of
// each line.
const decodeur1252 = new TextDecoder('windows-1252');
const caracteres = decodeur1252.decode(Uint8Array.from({ length: 256 }, (_, i) => i));
const octetDe = new Map();
for (let i = 0; i < 256; i++) if (!octetDe.has(caracteres[i])) octetDe.set(caracteres[i], i);
const minuscule = Uint8Array.from({ length: 256 }, (_, i) => {
  const c = caracteres[i].toLowerCase();
  return c.length === 1 && octetDe.has(c) ? octetDe.get(c) : i;
});
const estMot = (b) => /[\p{L}\p{N}_]/u.test(caracteres[b]);
const textes = new Map();
let prochainTexte = 1;

function ouvrirTexte(nom) {
  const liste = appeler({ action: 'fichiers' });
  if (!liste.ok) return liste;
  dossier = liste.dossier || dossier;
  if (!liste.fichiers.some((f) => f.nom === nom))
    return { ok: false, erreur: `Le fichier « ${nom} » n'est pas dans le dossier de travail.` };
  // Held in place: the next run writes this file into new room, and the
  // text in view stays the one opened.
  const o = module.vueFichier(`${dossier}/${nom}`);
  let n = 1;
  for (let i = 0; i < o.length; i++) if (o[i] === 10) n++;
  const debuts = new Uint32Array(n);
  for (let i = 0, k = 1; i < o.length; i++) if (o[i] === 10) debuts[k++] = i + 1;
  let nbLignes = o.length === 0 ? 0 : n;
  if (nbLignes > 1 && debuts[nbLignes - 1] === o.length) nbLignes--;
  const poignee = prochainTexte++;
  textes.set(poignee, { o, debuts, nbLignes });
  return { ok: true, poignee, nbLignes, longueur: o.length };
}

function fermerTexte(poignee) {
  const t = textes.get(poignee);
  if (!t) return;
  module.lacherVue(t.o);
  textes.delete(poignee);
}

function lignesTexte(poignee, debut, fin) {
  const t = textes.get(poignee);
  if (!t) return { ok: false, erreur: 'Texte fermé.' };
  const lignes = [];
  for (let i = debut; i < Math.min(fin, t.nbLignes); i++) {
    let f = i + 1 < t.debuts.length ? t.debuts[i + 1] : t.o.length;
    if (f > t.debuts[i] && t.o[f - 1] === 10) f--;
    if (f > t.debuts[i] && t.o[f - 1] === 13) f--;
    // A copy of the line: the decoder takes no view of a resizable buffer.
    lignes.push(decodeur1252.decode(t.o.slice(t.debuts[i], f)));
  }
  return { ok: true, debut, lignes, debuts: Array.from(t.debuts.subarray(debut, debut + lignes.length)) };
}

// The next match at or after depuis; its position and line, or -1.
function chercherTexte(poignee, texte, depuis, casse, motEntier) {
  const t = textes.get(poignee);
  if (!t) return { ok: false, erreur: 'Texte fermé.' };
  const a = [];
  for (const c of texte) {
    if (!octetDe.has(c)) return { ok: true, position: -1 };
    a.push(casse ? octetDe.get(c) : minuscule[octetDe.get(c)]);
  }
  const o = t.o, n = a.length, fin = o.length - n;
  for (let i = depuis; i <= fin; i++) {
    let j = 0;
    if (casse) { while (j < n && o[i + j] === a[j]) j++; }
    else { while (j < n && minuscule[o[i + j]] === a[j]) j++; }
    if (j < n) continue;
    if (motEntier && ((i > 0 && estMot(o[i - 1])) || (i + n < o.length && estMot(o[i + n])))) continue;
    let bas = 0, haut = t.nbLignes - 1;
    while (bas < haut) {
      const m = (bas + haut + 1) >> 1;
      if (t.debuts[m] <= i) bas = m; else haut = m - 1;
    }
    return { ok: true, position: i, ligne: bas, colonne: i - t.debuts[bas] };
  }
  return { ok: true, position: -1 };
}

// The event log's bytes (transferred), through a file of the memory file
// system rather than the answer's text: a long life's log weighs a hundred
// megabytes.
function evenements() {
  const chemin = '/evenements.jsonl';
  const r = appeler({ action: 'evenements', fichier: chemin });
  if (!r.ok) return r;
  const octets = module.FS.readFile(chemin);
  module.FS.unlink(chemin);
  return { ok: true, octets };
}

// What the engine holds: its WebAssembly memory and the room of the files.
function memoire() {
  const liste = appeler({ action: 'fichiers' });
  let fichiers = 0;
  if (liste.ok)
    for (const f of liste.fichiers) fichiers += module.FS.lookupPath(`${liste.dossier || dossier}/${f.nom}`).node.contents?.length ?? 0;
  return { ok: true, wasm: module.HEAP8.length, fichiers };
}

const runs = new Set(['executer', 'verifier', 'convergence', 'intervalle', 'rapport']);

function traiter(demande) {
  switch (demande.action) {
    case 'octets': return octets(demande.nom);
    case 'archive': return archive();
    case 'ouvrirTexte': return ouvrirTexte(demande.nom);
    case 'lignesTexte': return lignesTexte(demande.poignee, demande.debut, demande.fin);
    case 'chercherTexte':
      return chercherTexte(demande.poignee, demande.texte, demande.depuis, demande.casse, demande.motEntier);
    case 'fermerTexte': fermerTexte(demande.poignee); return { ok: true };
    case 'memoire': return memoire();
    case 'evenements': return evenements();
    default: return appeler(demande);
  }
}

onmessage = async (e) => {
  const { id, demande } = e.data;
  if (runs.has(demande.action)) runDemande = true;
  let reponse;
  try {
    if (demande.action === 'recharger') {
      pret = charger();
      await pret;
      reponse = { ok: true };
    } else {
      await pret;
      reponse = traiter(demande);
    }
  } catch (err) {
    // An exception that the module did not turn into an answer (out of
    // memory, an abort of the runtime): the engine cannot be trusted any
    // more and must be reloaded.
    const texte = err && err.message ? err.message : String(err);
    const memoire = err instanceof RangeError || /memory|mémoire|OOM|Cannot enlarge/i.test(texte);
    reponse = {
      ok: false,
      panne: memoire
        ? 'La mémoire du moteur est épuisée : le run ne peut pas aller plus loin.'
        : `Le moteur s'est arrêté sur une erreur inattendue : ${texte}`,
    };
  }
  const transfert = reponse && reponse.octets ? [reponse.octets.buffer] : [];
  postMessage({ id, reponse }, transfert);
  // Once the page has the run's answer, the files are trimmed (the next
  // request waits for it, the page does not).
  if (runs.has(demande.action) && appeler) try { module.rendrePlace(dossier); } catch { /* a dead engine: the next request says so */ }
};
