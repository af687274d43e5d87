// SPDX-License-Identifier: GPL-3.0-or-later
// The page: the window's options, run buttons, tabs and dialogs, driving the
// engine that runs in a Web Worker (travailleur.js). The page decides
// nothing of the simulator: the key count and the range text are checked by
// the engine, which also says which follow-up buttons are offered; the page
// shows what it answers and draws what its models place.

import { SourceDistante, SourceLignes, SourceOctets, VueTexte } from './vue_texte.js';
import {
  CouleursOrdres, CouleursGroupes, blobPng, dessinerArbre, dessinerCourbes, dessinerCourbesAxes, dessinerDiagramme,
  dessinerPartition, dessinerPhrase, texteSvg, xRemarquable, yEtape,
} from './dessin.js';

const $ = (id) => document.getElementById(id);

// For the tests and the measure: the number of handlers of the buttons that
// have finished, and the page's own calls to the engine (set at the end).
window.balsorine = { fait: 0 };
// A button's handler, counted when it has finished.
const compte = (f) => async (...a) => {
  try { return await f(...a); } finally { window.balsorine.fait++; }
};
const decodeur1252 = new TextDecoder('windows-1252');
// Above this size a text shown in a tab gets the offer to drop it from view.
const GrandTexte = 4 * 1024 * 1024;

// ---------------------------------------------------------------------------
// The engine's worker.

let travailleur = null;
let prochainId = 1;
const enAttente = new Map();
let surProgression = () => {};

function creerTravailleur() {
  travailleur = new Worker('travailleur.js', { type: 'module' });
  travailleur.onmessage = (e) => {
    const m = e.data;
    if (m.genre === 'progression') { surProgression(m); return; }
    const attente = enAttente.get(m.id);
    if (!attente) return;
    enAttente.delete(m.id);
    attente(m.reponse);
  };
  // A worker that cannot load or dies (its script, the module, the memory):
  // every call waiting gets a breakdown, and the page offers to start again.
  const panne = (texte) => {
    for (const [id, attente] of enAttente) { enAttente.delete(id); attente({ ok: false, panne: texte }); }
  };
  travailleur.onerror = (e) => {
    e.preventDefault();
    // A worker that has failed is not asked again: the next start makes a new one.
    etat.moteurCharge = false;
    panne(`Le moteur n'a pas pu tourner : ${e.message || 'erreur inconnue'}.`);
  };
  travailleur.onmessageerror = () => panne('Le moteur a rendu une réponse illisible.');
}

function demander(demande) {
  return new Promise((ok) => {
    const id = prochainId++;
    enAttente.set(id, ok);
    travailleur.postMessage({ id, demande });
  });
}

// ---------------------------------------------------------------------------
// State of the page.

const etat = {
  occupe: false,         // a run is under way: no second one
  arret: false,          // a fatal stop or a breakdown: only « Recommencer »
  boutons: { verifier: false, trace: false, convergence: false, requete: false },
  executee: false,       // an execution run has completed
  nbCles: 0,             // of the last completed execution
  croissance: null,
  lettres: null,
};

const boutonsRun = {
  executer: $('BitBtn2'), verifier: $('BitBtn6'), trace: $('BitBtn3'), convergence: $('BitBtn7'), requete: $('BitBtn8'),
};

function mettreBoutons() {
  const libre = !etat.occupe && !etat.arret;
  boutonsRun.executer.disabled = !libre;
  for (const nom of ['verifier', 'trace', 'convergence', 'requete']) boutonsRun[nom].disabled = !libre || !etat.boutons[nom];
  $('Recommencer').hidden = !etat.arret;
  $('ToutTelecharger').disabled = etat.occupe;
  $('TelechargerEvenements').disabled = etat.occupe;
  const chemin = libre && etat.executee;
  for (const id of ['ClientChemin', 'CleChemin', 'BoutonSuivre']) $(id).disabled = !chemin;
  document.body.classList.toggle('occupe', etat.occupe);
  document.body.dataset.etat = etat.arret ? 'arret' : etat.occupe ? 'occupe' : 'pret';
}

function statut(texte) { $('Panneau4').textContent = texte; }

// ---------------------------------------------------------------------------
// Message boxes (modal, one OK button; « Recommencer » after a fatal stop).

let finMessage = null;
async function message(texte, { recommencer = false } = {}) {
  const d = $('Message');
  // One box at a time: a second message waits for the first to be closed.
  while (d.open) await new Promise((ok) => d.addEventListener('close', ok, { once: true }));
  $('TexteMessage').textContent = texte;
  $('MessageRecommencer').hidden = !recommencer;
  // A box over an open dialog: the dialog stays under it.
  d.showModal();
  (recommencer ? $('MessageRecommencer') : $('MessageOk')).focus();
  return new Promise((ok) => { finMessage = ok; });
}
$('MessageOk').addEventListener('click', () => $('Message').close());
$('MessageRecommencer').addEventListener('click', () => { $('Message').close(); recommencer(); });
$('Message').addEventListener('close', () => { if (finMessage) { const f = finMessage; finMessage = null; f(); } });

// What every answer of a run may say beside its own fields: a refusal, an
// error, a fatal stop, a breakdown of the worker. True when it went through.
async function traiterReponse(r) {
  if (r.ok) return true;
  if (r.arret !== undefined || r.panne !== undefined) {
    etat.arret = true;
    mettreBoutons();
    statut(r.arret !== undefined ? 'Arrêt fatal du moteur.' : 'Le moteur est en panne.');
    await message(r.arret !== undefined ? r.arret : r.panne, { recommencer: true });
    return false;
  }
  await message(r.refus ?? r.erreur ?? 'Erreur inattendue.');
  return false;
}

// Runs one request of the engine with the buttons held; the answer.
async function run(demande, libelle, fait) {
  etat.occupe = true;
  mettreBoutons();
  statut(libelle);
  const debut = performance.now();
  try {
    const r = await demander(demande);
    if (r.ok) statut(`${fait} en ${((performance.now() - debut) / 1000).toFixed(2).replace('.', ',')} s.`);
    else statut('');
    return r;
  } finally {
    etat.occupe = false;
    mettreBoutons();
  }
}

// ---------------------------------------------------------------------------
// Tabs: a bar at the desk's width, a menu on a phone.

const onglets = [...document.querySelectorAll('#PageControl1 > section.onglet')];
const barre = $('Onglets');
const menu = $('MenuOnglets');
let ongletActif = null;
for (const o of onglets) {
  const b = document.createElement('button');
  b.type = 'button';
  b.role = 'tab';
  b.id = `Onglet-${o.id}`;
  b.textContent = o.dataset.titre;
  b.setAttribute('aria-controls', o.id);
  b.addEventListener('click', () => montrerOnglet(o.id));
  barre.append(b);
  menu.append(new Option(o.dataset.titre, o.id));
}
menu.addEventListener('change', () => montrerOnglet(menu.value));
barre.addEventListener('keydown', (e) => {
  if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
  const i = onglets.findIndex((o) => o.id === ongletActif);
  const j = (i + (e.key === 'ArrowRight' ? 1 : onglets.length - 1)) % onglets.length;
  montrerOnglet(onglets[j].id);
  $(`Onglet-${onglets[j].id}`).focus();
});

const surOnglet = {};
function montrerOnglet(id) {
  const change = ongletActif !== id;
  ongletActif = id;
  for (const o of onglets) {
    o.hidden = o.id !== id;
    const b = $(`Onglet-${o.id}`);
    b.setAttribute('aria-selected', String(o.id === id));
    b.tabIndex = o.id === id ? 0 : -1;
  }
  menu.value = id;
  // As in the window, a tab's handler runs each time it becomes the active one.
  if (change && surOnglet[id]) surOnglet[id]();
}

// ---------------------------------------------------------------------------
// The text boxes.

const boites = {
  RichEdit1: new VueTexte($('RichEdit1')),
  RichEdit2: new VueTexte($('RichEdit2')),
  RichEdit3: new VueTexte($('RichEdit3')),
  RichEdit4: new VueTexte($('RichEdit4')),
  VueFichier: new VueTexte($('VueFichier')),
};
const boiteDeOnglet = { TabSheet2: 'RichEdit1', TabSheet3: 'RichEdit2', TabSheet4: 'RichEdit3', TabSheet5: 'RichEdit4', TabSheet9: 'VueFichier' };

function enMo(n) { return `${(n / 1048576).toFixed(1).replace('.', ',')} Mo`; }

// The offer to drop a large text from view: the file stays in the working
// folder (tab « Fichiers »), the page frees its copy.
function offreGrandTexte(idBoite, nom, taille) {
  const boite = $(idBoite);
  boite.parentElement.querySelector('.grand')?.remove();
  if (taille < GrandTexte) return;
  const bandeau = document.createElement('div');
  bandeau.className = 'grand';
  const t = document.createElement('span');
  t.textContent = `« ${nom} » fait ${enMo(taille)} : il est lu par morceaux et tient de la mémoire tant qu'il est en vue.`;
  const b = document.createElement('button');
  b.type = 'button';
  b.className = 'abandon';
  b.textContent = 'Ne plus montrer ce texte';
  b.title = 'Le fichier reste dans le dossier de travail : onglet « Fichiers »';
  // The text was read from the worker: the page holds only its lines in view,
  // and dropping it frees the worker's copy of the line starts.
  b.addEventListener('click', () => {
    boites[idBoite].montrer(new SourceLignes([]), `Texte de « ${nom} » retiré de la vue : le fichier reste dans l'onglet « Fichiers ».`);
    bandeau.remove();
  });
  bandeau.append(t, b);
  boite.before(bandeau);
}

async function octets(nom) {
  const r = await demander({ action: 'octets', nom });
  if (!r.ok) { await traiterReponse(r); return null; }
  return r.octets;
}

// Loads a file of the working folder into a box; false when it cannot be
// read (the box keeps its former content, as in the window). A large file
// stays in the worker, which gives the lines in view.
async function charger(idBoite, nom) {
  const taille = derniereListe.find((f) => f.nom === nom)?.taille ?? 0;
  if (taille >= GrandTexte) {
    const r = await demander({ action: 'ouvrirTexte', nom });
    if (!r.ok) { await traiterReponse(r); return false; }
    boites[idBoite].montrer(new SourceDistante(demander, r));
    $(idBoite).dataset.fichier = nom;
    offreGrandTexte(idBoite, nom, r.longueur);
    return true;
  }
  const o = await octets(nom);
  if (!o) return false;
  boites[idBoite].montrer(new SourceOctets(o));
  $(idBoite).dataset.fichier = nom;
  offreGrandTexte(idBoite, nom, o.length);
  return true;
}

function montrerLignes(idBoite, lignes) {
  boites[idBoite].montrer(new SourceLignes(lignes));
  delete $(idBoite).dataset.fichier;
  offreGrandTexte(idBoite, '', 0);
}

// ---------------------------------------------------------------------------
// Progress of the key generation and of the sort.

const barreProgression = $('BarreProgression');
let executionAcceptee = null;
surProgression = (m) => {
  window.balsorine.progressions = (window.balsorine.progressions || 0) + 1;
  if (executionAcceptee) { executionAcceptee(); executionAcceptee = null; }
  if (m.phase === 'generation' && m.fait === 0) $('Panneau2').textContent = String(m.total);
  barreProgression.max = Math.max(1, m.total);
  barreProgression.value = m.fait;
  statut(m.phase === 'tri' ? 'Tri du fichier de données…' : 'Génération des clés…');
};

// ---------------------------------------------------------------------------
// « Exécuter ».

function lireOptions() {
  return {
    action: 'executer',
    nbCles: $('Edit1').value,
    ordre: Number(document.querySelector('input[name=ordre]:checked').value),
    trace: $('CheckBox1').checked,
    arbres: $('CheckBox2').checked,
    partition: $('CheckBox3').checked,
    doubles: $('CheckBox4').checked,
    graine: $('Graine').value,
  };
}

async function executer() {
  if (etat.occupe || etat.arret) return;
  const demande = lireOptions();
  // What the window does once the options are accepted, before the run:
  // done when the engine starts generating (so a refusal changes nothing).
  let accepte = false;
  const apresAcceptation = () => {
    accepte = true;
    contexteExecution = 2;
    etat.boutons.trace = demande.trace;
    etat.boutons.requete = false;
    montrerOnglet('TabSheet2');
    for (const b of ['RichEdit1', 'RichEdit2', 'RichEdit3', 'RichEdit4']) montrerLignes(b, []);
    viderChemin();
    viderGraphiques('Croissance du fichier : exécution en cours.');
  };
  executionAcceptee = apresAcceptation;
  const r = await run(demande, 'Exécution en cours…', 'Exécution faite');
  executionAcceptee = null;
  barreProgression.value = 0;
  if (!r.ok && r.refus !== undefined) {
    await message(r.refus);
    // Back to the field that was refused, its whole text selected, when its
    // tab is the one shown: a refusal changes no tab.
    const champ = /Graine/.test(r.refus) ? $('Graine') : $('Edit1');
    if (ongletActif === 'TabSheet6') {
      champ.select();
      champ.focus();
    }
    return;
  }
  // No progress came (a module that reports none): the same steps now.
  if (!accepte && (r.ok || r.arret !== undefined)) apresAcceptation();
  if (r.lignes) montrerLignes('RichEdit1', r.lignes);
  if (r.boutons) etat.boutons = r.boutons;
  mettreBoutons();
  if (!r.ok) {
    // As the window's tab says of a run that did not complete.
    viderGraphiques('Croissance du fichier : la dernière exécution n\'a pas abouti.');
    poser('PaintBox1', dessinerPhrase('La dernière exécution n\'a pas abouti : pas de partition à montrer.', largeurCadre('PaintBox1'), 150));
  }
  if (!(await traiterReponse(r))) {
    await listerFichiers(r.fichiers);
    return;
  }
  etat.executee = true;
  etat.nbCles = Number(String(demande.nbCles).trim());
  if (r.graine !== undefined) {
    $('Panneau1').textContent = `Graine ${r.graine}`;
    $('Panneau1').title = 'La graine de cette exécution : la mettre dans « Graine » refait les mêmes clés';
  }
  etat.croissance = r.croissance || null;
  etat.lettres = r.lettres || null;
  mettreBoutons();
  await listerFichiers(r.fichiers);
  montrerPartition(r.partition || []);
  montrerCroissance();
  montrerCourbe(null);
  await preparerChemin();
}

// « &Trace complète »: the result file of the last execution or convergence.
async function traceComplete() {
  if (etat.occupe || etat.arret || !etat.boutons.trace) return;
  montrerOnglet('TabSheet2');
  contexteExecution = 4;
  etat.occupe = true;
  mettreBoutons();
  try { await charger('RichEdit1', 'd_fres.pas'); } finally { etat.occupe = false; mettreBoutons(); }
}

async function verifier() {
  if (etat.occupe || etat.arret || !etat.boutons.verifier) return;
  montrerOnglet('TabSheet2');
  contexteExecution = 3;
  const r = await run({ action: 'verifier' }, 'Vérification en cours…', 'Vérification faite');
  if (r.lignes) montrerLignes('RichEdit1', r.lignes);
  if (r.boutons) etat.boutons = r.boutons;
  mettreBoutons();
  await listerFichiers(r.fichiers);
  if (!(await traiterReponse(r))) return;
  await charger('RichEdit1', r.fichier || 'd_frech.pas');
}

async function convergence() {
  if (etat.occupe || etat.arret || !etat.boutons.convergence) return;
  montrerOnglet('TabSheet2');
  montrerLignes('RichEdit1', []);
  const r = await run({ action: 'convergence' }, 'Convergence en cours…', 'Convergence faite');
  if (r.lignes) montrerLignes('RichEdit1', r.lignes);
  if (r.boutons) etat.boutons = r.boutons;
  mettreBoutons();
  await listerFichiers(r.fichiers);
  if (!r.ok) montrerCourbe(null, 'La dernière convergence n\'a pas abouti : pas de courbe à montrer.');
  if (!(await traiterReponse(r))) return;
  if (r.clesLues !== undefined) etat.nbCles = r.clesLues;
  montrerCourbe(r.courbe || []);
  await preparerChemin();
}

// ---------------------------------------------------------------------------
// « Requête à intervalle » and its dialog.

const dialogue = $('Form13');
function ouvrirIntervalle() {
  if (etat.occupe || etat.arret || !etat.boutons.requete) return;
  dialogue.showModal();
  $('IntervalleEdit1').select();
  $('IntervalleEdit1').focus();
}

async function intervalleOk() {
  if (etat.occupe) return;
  const texte = $('IntervalleEdit1').value;
  const client = Number(dialogue.querySelector('input[name=client]:checked').value);
  const r = await run({ action: 'intervalle', texte, client }, 'Requête à intervalle en cours…', 'Requête faite');
  if (!r.ok && r.refus !== undefined) {
    await message(r.refus);
    // The dialog stays open, its text selected.
    dialogue.showModal();
    $('IntervalleEdit1').select();
    $('IntervalleEdit1').focus();
    return;
  }
  dialogue.close();
  if (r.boutons) etat.boutons = r.boutons;
  mettreBoutons();
  await listerFichiers(r.fichiers);
  montrerOnglet('TabSheet2');
  if (!(await traiterReponse(r))) return;
  await charger('RichEdit1', r.fichier || 'd_freq.pas');
}

$('IntervalleOk').addEventListener('click', compte(intervalleOk));
$('IntervalleAnnuler').addEventListener('click', () => dialogue.close());
// Esc closes a dialog (the range query counts as cancelled), whatever has
// the focus in it.
for (const d of [dialogue, $('Message'), $('Recherche'), $('Aide')]) {
  d.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    d.close();
  });
  d.addEventListener('cancel', (e) => { e.preventDefault(); d.close(); });
}
$('FormulaireIntervalle').addEventListener('submit', (e) => { e.preventDefault(); });
$('IntervalleEdit1').addEventListener('keydown', (e) => {
  if (e.key === 'Enter') { e.preventDefault(); compte(intervalleOk)(); }
});

// ---------------------------------------------------------------------------
// Tabs that load a file each time they are shown.

surOnglet.TabSheet3 = async () => {
  if (etat.occupe) return;
  if (await chargerSiPresent('RichEdit2', 'd_fdon1.pas')) $('RichEdit2').focus();
};
surOnglet.TabSheet4 = async () => {
  if (etat.occupe || etat.arret) return;
  const r = await demander({ action: 'rapport' });
  if (r.fichiers) await listerFichiers(r.fichiers);
  if (!r.ok) { if (etat.executee || r.arret !== undefined) await traiterReponse(r); return; }
  await charger('RichEdit3', r.fichier || 'Cl_serv.pas');
  $('RichEdit3').focus();
};
surOnglet.TabSheet5 = async () => { if (!etat.occupe) await chargerSiPresent('RichEdit4', 'd_notes.pas'); };
surOnglet.TabSheet9 = () => { if (!etat.occupe) listerFichiers(); };

// Before any run the files are not there: the box stays empty, without the
// box of a failed opening that a fresh start would show at every tab.
async function chargerSiPresent(idBoite, nom) {
  const liste = await demander({ action: 'fichiers' });
  if (!liste.ok || !liste.fichiers.some((f) => f.nom === nom)) return false;
  derniereListe = liste.fichiers;
  return charger(idBoite, nom);
}

// ---------------------------------------------------------------------------
// « Fichiers »: the working folder, each file with its exact bytes.

function telecharger(blob, nom) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = nom;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 30000);
}

let derniereListe = [];
async function listerFichiers(fichiers) {
  if (!fichiers) {
    const r = await demander({ action: 'fichiers' });
    if (!r.ok) return;
    fichiers = r.fichiers;
  }
  derniereListe = fichiers;
  const corps = $('ListeFichiers').tBodies[0];
  corps.replaceChildren();
  if (!fichiers.length) {
    const tr = corps.insertRow();
    const td = tr.insertCell();
    td.colSpan = 3;
    td.textContent = 'Aucun fichier : cliquez sur « Exécuter ».';
  }
  for (const f of fichiers) {
    const tr = corps.insertRow();
    tr.dataset.nom = f.nom;
    tr.insertCell().textContent = f.nom;
    const taille = tr.insertCell();
    taille.className = 'nombre';
    taille.textContent = f.taille.toLocaleString('fr-FR');
    const actions = tr.insertCell();
    const voir = document.createElement('button');
    voir.type = 'button';
    voir.textContent = 'Voir';
    voir.className = 'voir';
    voir.addEventListener('click', async () => {
      $('TitreFichier').textContent = `${f.nom} (${f.taille.toLocaleString('fr-FR')} octets, Windows-1252)`;
      await charger('VueFichier', f.nom);
    });
    const prendre = document.createElement('button');
    prendre.type = 'button';
    prendre.textContent = 'Télécharger';
    prendre.className = 'telecharger';
    prendre.addEventListener('click', async () => {
      const o = await octets(f.nom);
      if (o) telecharger(new Blob([o], { type: 'application/octet-stream' }), f.nom);
    });
    actions.append(voir, prendre);
  }
}

$('ToutTelecharger').addEventListener('click', async () => {
  if (etat.occupe) return;
  if (!derniereListe.length) { await message('Aucun fichier à télécharger : cliquez d\'abord sur « Exécuter ».'); return; }
  statut('Archive en cours…');
  const r = await demander({ action: 'archive' });
  if (!r.ok) { await traiterReponse(r); return; }
  statut(`Archive de ${enMo(r.octets.length)}.`);
  telecharger(new Blob([r.octets], { type: 'application/zip' }), 'balsorine.zip');
});

$('TelechargerEvenements').addEventListener('click', async () => {
  const r = await demander({ action: 'evenements' });
  if (!r.ok) { await traiterReponse(r); return; }
  telecharger(new Blob([r.octets], { type: 'application/x-ndjson' }), 'evenements.jsonl');
});

// ---------------------------------------------------------------------------
// Find (Ctrl+F) and find next (F3) in the box of the active tab.

const recherche = $('Recherche');
function boiteActive() { return boites[boiteDeOnglet[ongletActif]] || null; }
async function chercherSuivant() {
  const boite = boiteActive();
  const t = $('TexteRecherche').value;
  if (!boite || !t) return;
  if (!(await boite.chercher(t, { casse: $('RechercheCasse').checked, motEntier: $('RechercheMot').checked })))
    await message(`Impossible de trouver "${t}" dans la suite du texte.`);
}
$('RechercheSuivant').addEventListener('click', chercherSuivant);
$('RechercheFermer').addEventListener('click', () => recherche.close());
$('FormulaireRecherche').addEventListener('submit', (e) => { e.preventDefault(); chercherSuivant(); });
document.addEventListener('keydown', (e) => {
  if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'f' && boiteActive()) {
    e.preventDefault();
    if (!recherche.open) recherche.show();
    $('TexteRecherche').select();
    $('TexteRecherche').focus();
  } else if (e.key === 'F3') {
    e.preventDefault();
    if (!$('TexteRecherche').value) { recherche.show(); $('TexteRecherche').focus(); } else chercherSuivant();
  }
});

// ---------------------------------------------------------------------------
// The boxes' context menu: « Copier » (the selection), « Chercher »,
// « Imprimer » (the whole text, under the tab's title).

const menuTexte = $('PopupMenu1');
let boiteDuMenu = null;
function fermerMenu() { menuTexte.hidden = true; }
for (const [id] of Object.entries(boites)) {
  $(id).addEventListener('contextmenu', (e) => {
    e.preventDefault();
    boiteDuMenu = id;
    menuTexte.hidden = false;
    menuTexte.style.left = `${Math.min(e.clientX, innerWidth - 140)}px`;
    menuTexte.style.top = `${Math.min(e.clientY, innerHeight - 110)}px`;
    $('Copier1').focus();
  });
}
document.addEventListener('click', (e) => { if (!menuTexte.contains(e.target)) fermerMenu(); });
menuTexte.addEventListener('keydown', (e) => { if (e.key === 'Escape') { fermerMenu(); $(boiteDuMenu)?.focus(); } });
$('Copier1').addEventListener('click', async () => {
  fermerMenu();
  const t = String(window.getSelection());
  if (t) await navigator.clipboard?.writeText(t).catch(() => {});
});
$('Chercher1').addEventListener('click', () => {
  fermerMenu();
  if (!recherche.open) recherche.show();
  $('TexteRecherche').select();
  $('TexteRecherche').focus();
});
$('Imprimer1').addEventListener('click', async () => {
  fermerMenu();
  const vue = boites[boiteDuMenu];
  if (!vue) return;
  if (vue.source instanceof SourceDistante) {
    await message('Ce texte est trop grand pour être imprimé d\'ici : téléchargez son fichier (onglet « Fichiers »).');
    return;
  }
  const titre = $(boiteDuMenu).dataset.titre;
  $('Impression').textContent = vue.texte().join('\n');
  const ancien = document.title;
  document.title = titre;
  document.body.classList.add('impression');
  window.print();
  document.body.classList.remove('impression');
  document.title = ancien;
});

// ---------------------------------------------------------------------------
// Saving a picture as SVG or PNG.

const images = {};
const nomsImages = { Chart1: 'convergence', PaintBox1: 'partition', DiagrammeChemin: 'chemin', ImageAvant: 'image_avant', ImageApres: 'image_apres' };
document.addEventListener('click', async (e) => {
  const b = e.target.closest('button.svg, button.png');
  if (!b) return;
  const id = b.dataset.image;
  const svg = images[id] || $(id).querySelector('svg');
  if (!svg) return;
  const nom = nomsImages[id] || id;
  if (b.classList.contains('svg')) telecharger(new Blob([texteSvg(svg)], { type: 'image/svg+xml' }), `${nom}.svg`);
  else telecharger(await blobPng(svg), `${nom}.png`);
});

function poser(id, svg) {
  images[id] = svg;
  $(id).replaceChildren(svg);
}

// ---------------------------------------------------------------------------
// « Graphiques »: the convergence curve, the partition and its time slider.

function pluriel(n, mot) { return `${n} ${mot}${n > 1 ? 's' : ''}`; }

// The width of a picture's frame, for a chart drawn at the size it is seen
// (at least a width where its labels stay readable: a phone scrolls it).
function largeurCadre(id, minimum = 640) {
  const l = $(id).clientWidth;
  return Math.max(minimum, l > 0 ? l - 2 : 900);
}

let derniereCourbe = { points: null, phrase: undefined };
function montrerCourbe(points, phrase) {
  derniereCourbe = { points, phrase };
  if (!points) {
    poser('Chart1', dessinerPhrase(phrase || 'Pas encore de convergence : cliquez sur « Convergence » après une exécution.', largeurCadre('Chart1')));
    return;
  }
  const lues = etat.nbCles;
  const cles = `${lues} clé${lues > 1 ? 's' : ''} lue${lues > 1 ? 's' : ''}`;
  const xy = points.map((p) => [p.cles, p.noeuds]);
  const series = [{ nom: '', couleur: '#2560d8', points: xy }];
  if (xy.length && lues > xy[xy.length - 1][0])
    series.push({ nom: '', couleur: '#2560d8', points: [xy[xy.length - 1], [lues, xy[xy.length - 1][1]]], tirets: true, epaisseur: 1.2 });
  const titre = points.length
    ? `Convergence du client 5 : ${pluriel(points.length, 'transformation')}, ${cles}, image finale de ${points[points.length - 1].noeuds} noeuds`
    : `Convergence du client 5 : aucune transformation, ${cles}`;
  poser('Chart1', dessinerCourbes({
    titre, axeX: 'Clés lues', axeY: 'Noeuds de l\'image', series, legende: false, largeur: largeurCadre('Chart1'), hauteur: 300,
    phrase: points.length ? '' : 'Un seul serveur : l\'image initiale du client 5 suffit.',
  }));
}

let dernierePartition = null;
function montrerPartition(segments, titre = 'Partition de l\'espace des clés') {
  dernierePartition = { segments, titre };
  poser('PaintBox1', dessinerPartition(segments, titre, etat.lettres, largeurCadre('PaintBox1')));
}
// Drawn again at the frame's width when the tab is shown, and when the
// window's width changes.
function redessinerGraphiques() {
  montrerCourbe(derniereCourbe.points, derniereCourbe.phrase);
  if (dernierePartition) montrerPartition(dernierePartition.segments, dernierePartition.titre);
}
surOnglet.TabSheet7 = redessinerGraphiques;
let largeurVue = $('Chart1').clientWidth;
new ResizeObserver(() => {
  const l = $('Chart1').clientWidth;
  if (l > 0 && Math.abs(l - largeurVue) > 8) { largeurVue = l; redessinerGraphiques(); }
}).observe($('Chart1'));

const curseur = $('CurseurCroissance');
let minuterieCroissance = null;
function viderGraphiques(phrase) {
  arreterCroissance();
  etat.croissance = null;
  curseur.min = 0; curseur.max = 0; curseur.value = 0;
  curseur.disabled = true;
  $('LectureCroissance').disabled = true;
  $('MarquesCroissance').replaceChildren();
  $('FiguresCroissance').textContent = phrase;
  dernierePartition = null;
  poser('PaintBox1', dessinerPhrase('Pas encore de partition : cliquez sur « Exécuter ».', largeurCadre('PaintBox1'), 150));
  montrerCourbe(null);
}

function montrerCroissance() {
  const c = etat.croissance;
  if (!c || !c.nbLignes) {
    $('FiguresCroissance').textContent = 'Croissance du fichier : aucune ligne lue.';
    return;
  }
  curseur.min = 1;
  curseur.max = c.nbLignes;
  curseur.value = c.nbLignes;
  curseur.step = 1;
  curseur.disabled = false;
  $('LectureCroissance').disabled = false;
  // The split marks under the slider.
  const marques = $('MarquesCroissance');
  const traits = [];
  for (const l of c.marques || []) {
    const t = document.createElement('span');
    t.style.left = `${c.nbLignes > 1 ? ((l - 1) / (c.nbLignes - 1)) * 100 : 0}%`;
    traits.push(t);
  }
  marques.replaceChildren(...traits);
  ligneCroissance(c.nbLignes, false);
}

let ligneDemandee = 0, ligneEnCours = false;
// Shows the partition after a line; the slider may move faster than the
// worker answers: only the last line asked is drawn.
async function ligneCroissance(ligne, titre = true) {
  ligneDemandee = ligne;
  if (ligneEnCours) return;
  ligneEnCours = true;
  try {
    while (true) {
      const l = ligneDemandee;
      const r = await demander({ action: 'croissance', ligne: l });
      if (!r.ok) break;
      if (r.lettres) etat.lettres = r.lettres;
      montrerPartition(r.segments, titre || l !== etat.croissance?.nbLignes ? `Partition après la ligne ${l}` : undefined);
      $('FiguresCroissance').textContent =
        `Ligne ${l} sur ${etat.croissance.nbLignes} : ${pluriel(r.nbServeurs, 'serveur')}, chargement ${Number(r.chargement).toFixed(0)} %`;
      if (ligneDemandee === l) break;
    }
  } finally {
    ligneEnCours = false;
  }
}

curseur.addEventListener('input', () => ligneCroissance(Number(curseur.value)));
function arreterCroissance() {
  if (minuterieCroissance) clearInterval(minuterieCroissance);
  minuterieCroissance = null;
  $('LectureCroissance').textContent = 'Lecture';
  $('LectureCroissance').title = 'Lire la croissance du fichier';
}
$('LectureCroissance').addEventListener('click', () => {
  const c = etat.croissance;
  if (!c) return;
  if (minuterieCroissance) { arreterCroissance(); return; }
  if (Number(curseur.value) >= c.nbLignes) curseur.value = 1;
  // About six seconds for the whole file, one line a beat for short ones.
  const pas = Math.max(1, Math.floor(c.nbLignes / 150));
  $('LectureCroissance').textContent = 'Pause';
  $('LectureCroissance').title = 'Arrêter la croissance';
  minuterieCroissance = setInterval(() => {
    const suivante = Math.min(c.nbLignes, Number(curseur.value) + pas);
    curseur.value = suivante;
    ligneCroissance(suivante);
    if (suivante >= c.nbLignes) arreterCroissance();
  }, 40);
});

// ---------------------------------------------------------------------------
// « Chemin d'une clé ».

const chemin = { diagramme: null, etape: 0, minuterie: null };

function viderChemin(phrase = 'Le chemin d\'une clé se suit sur le fichier que laisse une exécution : lancez d\'abord « Exécuter ».') {
  arreterLecture();
  chemin.diagramme = null;
  chemin.etape = 0;
  $('ClientChemin').replaceChildren();
  $('ClesChemin').replaceChildren();
  $('CleChemin').value = '';
  poser('DiagrammeChemin', dessinerPhrase(phrase, 640, 60));
  $('ImageAvant').replaceChildren();
  $('ImageApres').replaceChildren();
  $('TitreAvant').textContent = 'Image avant';
  $('TitreApres').textContent = 'Image après';
  $('ServeursVisites').tBodies[0].replaceChildren();
  $('PhraseEtape').textContent = '';
  $('NumeroEtape').textContent = '';
  $('PhrasesChemin').replaceChildren();
  activerEtapes();
}

async function preparerChemin() {
  const r = await demander({ action: 'cles' });
  if (!r.ok) return;
  const choisi = $('ClientChemin').value;
  $('ClientChemin').replaceChildren(...r.clients.map((c) => new Option(String(c), String(c))));
  if (choisi && r.clients.includes(Number(choisi))) $('ClientChemin').value = choisi;
  const liste = $('ClesChemin');
  if (!liste.childElementCount) {
    liste.replaceChildren(...r.cles.map((k) => new Option(k)));
    if (!$('CleChemin').value && r.cles.length) $('CleChemin').value = r.cles[0];
  }
  if (!chemin.diagramme) poser('DiagrammeChemin', dessinerPhrase('Choisissez un client et une clé, puis « Suivre ».', 640, 60));
  mettreBoutons();
}

function activerEtapes() {
  const n = chemin.diagramme ? chemin.diagramme.etapes.length : 0;
  $('PremiereEtape').disabled = !(n > 0 && chemin.etape > 1);
  $('EtapePrecedente').disabled = !(n > 0 && chemin.etape > 1);
  $('EtapeSuivante').disabled = !(n > 0 && chemin.etape < n);
  $('LectureChemin').disabled = !(n > 1);
}

function texteIntervalles(s) {
  return s.intervalles.map((i, k) => `]${i.inf}, ${i.sup}]${k === 0 ? '' : ' (gardé)'}`).join('  ');
}

function compter(arbre, marque) { return arbre.noeuds.filter((n) => n.marque === marque).length; }

async function suivre() {
  if (etat.occupe || etat.arret || !etat.executee) return;
  const client = Number($('ClientChemin').value);
  const cle = $('CleChemin').value;
  arreterLecture();
  const r = await run({ action: 'chemin', client, cle }, 'Chemin de la clé…', 'Chemin suivi');
  if (!(await traiterReponse(r))) return;
  chemin.diagramme = r.diagramme;
  const nAvant = r.avant.noeuds.length - 1, nApres = r.apres.noeuds.length - 1;
  const ajoutes = compter(r.apres, 'ajoute'), modifies = compter(r.apres, 'modifie'), disparus = compter(r.avant, 'disparu');
  const titreAvant = `Image du client ${client} avant : ${nAvant} noeuds`;
  const titreApres = ajoutes + modifies + disparus === 0
    ? `Image après : ${nApres} noeuds, inchangée`
    : `Image après : ${nApres} noeuds (${ajoutes} ajoutés, ${modifies} modifiés, ${disparus} disparus)`;
  $('TitreAvant').textContent = titreAvant;
  $('TitreApres').textContent = titreApres;
  for (const [id, arbre, titre] of [['ImageAvant', r.avant, titreAvant], ['ImageApres', r.apres, titreApres]]) {
    poser(id, dessinerArbre(arbre, titre));
    const cadre = $(id);
    cadre.scrollLeft = Math.max(0, xRemarquable(arbre) - cadre.clientWidth / 2);
  }
  const responsable = r.serveurs.length ? r.responsable ?? null : null;
  const corps = $('ServeursVisites').tBodies[0];
  corps.replaceChildren();
  r.serveurs.forEach((s) => {
    const tr = corps.insertRow();
    const estResponsable = responsable !== null ? s.numero === responsable : false;
    tr.insertCell().textContent = estResponsable ? `${s.numero} (responsable)` : String(s.numero);
    const i = tr.insertCell();
    i.textContent = texteIntervalles(s);
    i.title = texteIntervalles(s);
    tr.insertCell().textContent = s.cles.join(', ');
    if (estResponsable) tr.className = 'responsable';
  });
  $('PhrasesChemin').replaceChildren(...r.phrases.map((p, k) => {
    const li = document.createElement('li');
    li.textContent = p;
    li.dataset.numero = String(k + 1);
    li.addEventListener('click', () => { arreterLecture(); allerA(k + 1); });
    return li;
  }));
  chemin.etape = 0;
  allerA(1);
}

function allerA(n) {
  const d = chemin.diagramme;
  if (!d || !d.etapes.length) return;
  chemin.etape = Math.min(Math.max(n, 1), d.etapes.length);
  const svg = dessinerDiagramme(d, chemin.etape, (k) => { arreterLecture(); allerA(k); });
  poser('DiagrammeChemin', svg);
  const e = d.etapes[chemin.etape - 1];
  $('PhraseEtape').textContent = e.phrase;
  $('NumeroEtape').textContent = `Étape ${chemin.etape} / ${d.etapes.length}`;
  for (const li of $('PhrasesChemin').children) li.classList.toggle('courante', Number(li.dataset.numero) === chemin.etape);
  const cadre = $('DiagrammeChemin');
  const y = yEtape(chemin.etape);
  if (y < cadre.scrollTop + 30 || y > cadre.scrollTop + cadre.clientHeight - 30) cadre.scrollTop = y - cadre.clientHeight / 2;
  activerEtapes();
}

function arreterLecture() {
  if (chemin.minuterie) clearInterval(chemin.minuterie);
  chemin.minuterie = null;
  $('LectureChemin').textContent = 'Lecture';
}

$('BoutonSuivre').addEventListener('click', compte(suivre));
$('CleChemin').addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); compte(suivre)(); } });
$('PremiereEtape').addEventListener('click', () => { arreterLecture(); allerA(1); });
$('EtapePrecedente').addEventListener('click', () => { arreterLecture(); allerA(chemin.etape - 1); });
$('EtapeSuivante').addEventListener('click', () => { arreterLecture(); allerA(chemin.etape + 1); });
$('LectureChemin').addEventListener('click', () => {
  const d = chemin.diagramme;
  if (chemin.minuterie) { arreterLecture(); return; }
  if (!d || !d.etapes.length) return;
  if (chemin.etape >= d.etapes.length) allerA(1);
  $('LectureChemin').textContent = 'Pause';
  chemin.minuterie = setInterval(() => {
    if (chemin.etape < d.etapes.length) allerA(chemin.etape + 1);
    if (chemin.etape >= d.etapes.length) arreterLecture();
  }, 1200);
});

// ---------------------------------------------------------------------------
// « Résultats d'expérience »: a CSV of balsorine-cli experience / fusionner,
// or of studies (balsorine-cli etude), told apart by the engine.

const mesures = [
  { cle: 'chargement', titre: 'Chargement des serveurs', axe: 'Chargement (%)', bande: true },
  { cle: 'serveurs', titre: 'Nombre de serveurs', axe: 'Serveurs' },
  { cle: 'multicastsParMille', titre: 'Multicasts pour mille clés', axe: 'Multicasts / 1000 clés' },
  { cle: 'corrections', titre: 'Corrections d\'image pour mille clés', axe: 'Appels à A et B / 1000 clés' },
  { cle: 'convTransformations', titre: 'Transformations du client qui converge', axe: 'Transformations', convergence: true },
];

function nombreFr(x) { return x.toFixed(2).replace('.', ','); }

function infobulle(p, nom, m) {
  const r = p.mesures[m];
  let t = `${p.cles} clés, ${nom}\nmoyenne ${nombreFr(r.moyenne)} sur ${pluriel(r.n, 'graine')}`;
  if (r.n > 1) t += ` (de ${nombreFr(r.min)} à ${nombreFr(r.max)})`;
  if (p.arretees > 0) t += `\n${p.arretees} cellule${p.arretees > 1 ? 's' : ''} arrêtée${p.arretees > 1 ? 's' : ''} sur ${p.cellules}`;
  return t;
}

function seriesDe(r, m) {
  const series = [];
  const courbe = (s, cle, nom, tirets) => {
    const pts = s.points.filter((p) => p.mesures[cle] && p.mesures[cle].n > 0);
    if (!pts.length) return;
    const parX = new Map(pts.map((p) => [p.cles, p]));
    series.push({ nom, couleur: CouleursOrdres[s.ordre], tirets, points: pts.map((p) => [p.cles, p.mesures[cle].moyenne]),
      bande: m.bande ? pts.map((p) => [p.cles, p.mesures[cle].min, p.mesures[cle].max]) : null,
      infobulle: (x) => infobulle(parX.get(x), nom, cle) });
  };
  for (const s of r.series) {
    if (m.cle === 'corrections') {
      courbe(s, 'algoAParMille', `${s.libelle}, A`, false);
      courbe(s, 'algoBParMille', `${s.libelle}, B`, true);
    } else {
      courbe(s, m.cle, s.libelle, false);
    }
  }
  return series;
}

// A chart's frame in the results' grid: its title, its SVG and PNG
// buttons (the files named nomFichier.svg/.png), the place of its picture.
function cadreResultat(grille, id, titre, nomFichier) {
  const cadre = document.createElement('div');
  cadre.className = 'image-titree';
  cadre.innerHTML = `<div class="barre-image"><span class="titre-image"></span>
    <button type="button" class="svg" data-image="${id}">SVG</button><button type="button" class="png" data-image="${id}">PNG</button></div>
    <div id="${id}" class="dessin defile"></div>`;
  cadre.querySelector('.titre-image').textContent = titre;
  grille.append(cadre);
  nomsImages[id] = nomFichier;
}

function grouperGraines(graines) {
  const g = [...graines].sort((a, b) => a - b);
  const parts = [];
  for (let i = 0; i < g.length;) {
    let j = i;
    while (j + 1 < g.length && g[j + 1] === g[j] + 1) j++;
    parts.push(j === i ? String(g[i]) : `${g[i]}-${g[j]}`);
    i = j + 1;
  }
  return parts.join(', ');
}

async function ouvrirResultats(fichier) {
  if (!fichier) return;
  if (etat.arret) { await message('Le moteur est arrêté : cliquez sur « Recommencer ».', { recommencer: true }); return; }
  montrerOnglet('TabSheet10');
  let contenu;
  try {
    contenu = await fichier.text();
  } catch (e) {
    await message(`Le fichier « ${fichier.name} » ne peut pas être lu : ${e.message}`);
    return;
  }
  const r = await demander({ action: 'resultats', nom: fichier.name, contenu });
  if (!r.ok) {
    if (r.panne !== undefined || r.arret !== undefined) { await traiterReponse(r); return; }
    await message(r.erreur ?? r.refus ?? `Le fichier « ${fichier.name} » n'est pas un fichier de résultats d'expérience.`);
    return;
  }
  const nom = fichier.name;
  $('Convergence').hidden = true;
  if (r.sorte === 'etude') { montrerEtude(r, nom); return; }
  $('Resume').textContent = r.nbCellules === 0 ? `« ${nom} » : aucune cellule.`
    : `« ${nom} » : ${pluriel(r.nbCellules, 'cellule')} (${pluriel(r.nbValeursCles, 'nombre')} de clés × ${pluriel(r.nbOrdres, 'ordre')} × ${pluriel(r.nbGraines, 'graine')}) ; ${pluriel(r.nbCellules - r.nbArretees, 'aboutie')}, ${pluriel(r.nbArretees, 'arrêtée')}.\n` +
      'Chaque point est la moyenne sur les graines dont l\'étape a abouti ; le chargement montre aussi l\'écart du plus petit au plus grand.';
  const grille = $('GraphiquesResultats');
  grille.replaceChildren();
  const base = nom.replace(/\.[^.]*$/, '');
  for (const m of mesures) {
    if (m.convergence && !r.avecConvergence) continue;
    const id = `Resultats-${m.cle}`;
    cadreResultat(grille, id, m.titre, `${base}_${m.cle === 'multicastsParMille' ? 'multicasts' : m.cle === 'convTransformations' ? 'convergence' : m.cle}`);
    const series = seriesDe(r, m);
    // The band of the load: drawn under its curve, not in the legend.
    poser(id, dessinerCourbes({ titre: m.titre, axeX: 'Nombre de clés', axeY: m.axe, series, largeur: 600, hauteur: 320 }));
  }
  const arrets = $('Arrets');
  const corps = arrets.tBodies[0];
  corps.replaceChildren();
  if (r.nbArretees === 0) {
    $('TitreArrets').textContent = r.nbCellules === 0 ? 'Aucune cellule dans ce fichier.' : 'Aucune cellule arrêtée.';
  } else {
    $('TitreArrets').textContent = `Cellules arrêtées : ${r.nbArretees} sur ${r.nbCellules}, ${pluriel(r.arrets.length, 'arrêt')} différent${r.arrets.length > 1 ? 's' : ''}`;
  }
  const libelles = ['aléatoires', 'croissant', 'décroissant'];
  for (const a of r.arrets) {
    const tr = corps.insertRow();
    tr.className = 'arret';
    tr.insertCell().textContent = a.statut;
    const n = tr.insertCell();
    n.className = 'nombre';
    n.textContent = String(a.cellules.length);
    tr.insertCell();
    const groupes = new Map();
    for (const c of a.cellules) {
      const k = `${c.ordre}|${String(c.cles).padStart(6, '0')}`;
      if (!groupes.has(k)) groupes.set(k, { ordre: c.ordre, cles: c.cles, graines: [] });
      groupes.get(k).graines.push(c.graine);
    }
    for (const k of [...groupes.keys()].sort()) {
      const g = groupes.get(k);
      const sous = corps.insertRow();
      sous.insertCell().textContent = `\u2003${g.cles} clés, ${libelles[g.ordre]}`;
      const m = sous.insertCell();
      m.className = 'nombre';
      m.textContent = String(g.graines.length);
      sous.insertCell().textContent = grouperGraines(g.graines);
    }
  }
  arrets.hidden = r.arrets.length === 0;
}

// A whole number as such, else 2 decimals with a comma.
function nombreEntierOuFr(x) { return Number.isInteger(x) ? String(x) : nombreFr(x); }

// What a point of a study's curve stands for, as the window says it.
function infobulleEtude(groupe, courbe, [x, y, min, max, n, indice]) {
  let t = `${x} clés insérées, ${courbe.nom}\nmoyenne ${nombreFr(y)} sur ${pluriel(n, 'graine')}`;
  if (n > 1) t += ` (de ${nombreFr(min)} à ${nombreFr(max)})`;
  if (courbe.mesure === 'messages') {
    const m = groupe.points[indice].mesures;
    t += `\nlectures ${nombreFr(m.lectures.moyenne)}, écritures ${nombreFr(m.ecritures.moyenne)}`;
  }
  return t;
}

// The charts of studies, as the engine's model lays them out: axes, marks,
// curves and points are its own; the page only scales them.
function montrerEtude(r, nom) {
  const cleLog = r.graphiques.some((g) => g.x.log);
  const logs = r.graphiques.filter((g) => g.y.log).map((g) => `« ${g.titre} »`);
  const echelles = cleLog && logs.length ? ` Échelle logarithmique pour les clés insérées, et pour l'axe vertical de ${logs.join(' et de ')}.`
    : cleLog ? ' Échelle logarithmique pour les clés insérées.' : '';
  const parCapacite = r.groupes.length > r.nbCapacites ? 'capacité, ordre et nombre de clients' : 'capacité';
  $('Resume').textContent = r.nbLignes === 0 ? `« ${nom} » : l'en-tête seul, aucune ligne d'étude.`
    : `« ${nom} »${r.coupe ? ' est incomplet (sa dernière ligne est coupée)' : ''} : ${pluriel(r.nbEtudes, 'étude')} (${pluriel(r.nbCapacites, 'capacité')}, ${pluriel(r.nbGraines, 'graine')}), ${pluriel(r.nbLignes, 'ligne')}.\n` +
      `Une courbe par ${parCapacite} ; chaque point est la moyenne sur les graines, le chargement montre aussi l'écart du plus petit au plus grand.${echelles}`;
  if (r.arrets && r.arrets.length) {
    const combien = r.arrets.length > 1 ? `${r.arrets.length} études arrêtées` : 'Une étude arrêtée';
    $('Resume').textContent += `\n${combien} en chemin (leurs lignes d'avant l'arrêt sont tracées) : ${r.arrets.join(' ; ')}.`;
  }
  const grille = $('GraphiquesResultats');
  grille.replaceChildren();
  const base = nom.replace(/\.[^.]*$/, '');
  for (const g of r.graphiques) {
    const id = `Etude-${g.nom}`;
    cadreResultat(grille, id, g.titre, `${base}_${g.nom}`);
    const series = g.courbes.map((c) => ({
      nom: c.nom, couleur: CouleursGroupes[c.groupe % CouleursGroupes.length], tirets: c.tirets, enLegende: c.enLegende,
      points: c.points.map(([x, y]) => [x, y]),
      bande: c.bande ? c.points.map(([x, , min, max]) => [x, min, max]) : null,
      infobulle: ((parX) => (x) => infobulleEtude(r.groupes[c.groupe], c, parX.get(x)))(new Map(c.points.map((p) => [p[0], p]))),
    }));
    poser(id, dessinerCourbesAxes({ titre: g.titre, x: g.x, y: g.y, series, largeur: 600, hauteur: 320 }));
  }
  $('TitreArrets').textContent = '';
  $('Arrets').hidden = true;
  const convergences = r.groupes.filter((g) => g.convergence);
  const corps = $('Convergence').tBodies[0];
  corps.replaceChildren();
  if (convergences.length) $('TitreArrets').textContent = 'Convergence d\'un nouveau client (moyennes sur les graines)';
  for (const g of convergences) {
    const v = g.convergence;
    const tr = corps.insertRow();
    tr.insertCell().textContent = g.libelle;
    for (const x of [v.cles.n, v.serveurs.moyenne, v.cles.moyenne, v.derniereCorrection.moyenne, v.corrections.moyenne, v.noeuds.moyenne]) {
      const td = tr.insertCell();
      td.className = 'nombre';
      td.textContent = nombreEntierOuFr(x);
    }
  }
  $('Convergence').hidden = convergences.length === 0;
}

$('ChoixResultats').addEventListener('change', async (e) => {
  const f = e.target.files[0];
  e.target.value = '';
  await compte(ouvrirResultats)(f);
});
document.addEventListener('dragover', (e) => { if (e.dataTransfer?.types.includes('Files')) { e.preventDefault(); document.body.classList.add('depot'); } });
document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) document.body.classList.remove('depot'); });
document.addEventListener('drop', (e) => {
  if (!e.dataTransfer?.files.length) return;
  e.preventDefault();
  document.body.classList.remove('depot');
  compte(ouvrirResultats)(e.dataTransfer.files[0]);
});

// ---------------------------------------------------------------------------
// Help: the window's help file (balsorine.hlp, beside the page), its
// contents and its numbered topics; F1 opens the topic of the active tab.
// In a page: paragraphs apart by a blank line, « - » for a list item,
// *bold*, [N] a link to topic N.

const aide = { pages: new Map(), sommaire: null };
// The topic of the « Exécution » box follows the last action, as in the
// window: 2 after « Exécuter », 3 after « Vérifier », 4 after the trace.
let contexteExecution = 2;
const rubriqueOnglet = { TabSheet1: 9, TabSheet3: 5, TabSheet4: 6, TabSheet5: 7, TabSheet6: 8, TabSheet7: 10, TabSheet8: 14 };

async function chargerAide() {
  try {
    const r = await fetch('balsorine.hlp');
    if (!r.ok) return;
    let page = null;
    for (const ligne of (await r.text()).split(/\r?\n/)) {
      if (ligne.startsWith('#') && !page) continue;
      const m = /^@(sommaire|rubrique)\s*(\d*)\s+(.*)$/.exec(ligne);
      if (m) {
        page = { numero: m[1] === 'sommaire' ? 0 : Number(m[2]), titre: m[3], lignes: [] };
        aide.pages.set(page.numero, page);
        continue;
      }
      page?.lignes.push(ligne);
    }
  } catch {
    // No help file beside the page: the help says so.
  }
}

function enLigne(parent, texte) {
  for (const morceau of texte.split(/(\*[^*]+\*|\[\d+\])/)) {
    if (!morceau) continue;
    const gras = /^\*([^*]+)\*$/.exec(morceau), lien = /^\[(\d+)\]$/.exec(morceau);
    if (gras) { const b = document.createElement('b'); b.textContent = gras[1]; parent.append(b); }
    else if (lien && aide.pages.has(Number(lien[1]))) {
      const a = document.createElement('a');
      a.href = '#';
      a.textContent = `« ${aide.pages.get(Number(lien[1])).titre} »`;
      a.addEventListener('click', (e) => { e.preventDefault(); montrerAide(Number(lien[1])); });
      parent.append(a);
    } else parent.append(morceau);
  }
}

function montrerAide(numero) {
  const d = $('Aide');
  const page = aide.pages.get(numero) ?? aide.pages.get(0);
  const article = $('PageAide');
  const titre = document.createElement('h2');
  titre.id = 'TitreAide';
  article.replaceChildren(titre);
  if (!page) {
    titre.textContent = 'Aide';
    article.append(Object.assign(document.createElement('p'), { textContent: 'Le fichier d\'aide « balsorine.hlp » n\'est pas à côté de la page.' }));
  } else {
    titre.textContent = page.titre;
    let liste = null;
    for (const bloc of page.lignes.join('\n').split(/\n\s*\n/)) {
      for (const l of bloc.split('\n')) {
        if (!l.trim()) continue;
        if (l.startsWith('- ')) {
          if (!liste) { liste = document.createElement('ul'); article.append(liste); }
          const li = document.createElement('li');
          enLigne(li, l.slice(2));
          liste.append(li);
        } else {
          liste = null;
          const p = document.createElement('p');
          enLigne(p, l);
          article.append(p);
        }
      }
      liste = null;
    }
  }
  const sommaire = $('SommaireAide');
  sommaire.replaceChildren(...[...aide.pages.values()].map((p) => {
    const a = document.createElement('a');
    a.href = '#';
    a.textContent = p.numero === 0 ? 'Sommaire' : p.titre;
    if (page && p.numero === page.numero) a.setAttribute('aria-current', 'true');
    a.addEventListener('click', (e) => { e.preventDefault(); montrerAide(p.numero); });
    return a;
  }));
  if (!d.open) d.showModal();
  article.scrollTop = 0;
  $('FermerAide').focus();
}

$('SpeedButton2').addEventListener('click', () => montrerAide(0));
$('FermerAide').addEventListener('click', () => $('Aide').close());
document.addEventListener('keydown', (e) => {
  if (e.key !== 'F1') return;
  e.preventDefault();
  if (ongletActif === 'TabSheet2') montrerAide(contexteExecution);
  else montrerAide(rubriqueOnglet[ongletActif] ?? 8);
});

// ---------------------------------------------------------------------------
// Start and start again.

function recommencer() {
  window.balsorinePret = false;
  Object.assign(etat, { occupe: false, arret: false, executee: false, nbCles: 0, croissance: null,
    boutons: { verifier: false, trace: false, convergence: false, requete: false } });
  for (const b of Object.keys(boites)) montrerLignes(b, []);
  for (const id of ['Panneau1', 'Panneau2']) $(id).textContent = '';
  barreProgression.value = 0;
  viderChemin();
  viderGraphiques('Croissance du fichier : après une exécution.');
  listerFichiers([]);
  $('TitreFichier').textContent = '';
  demarrer();
}
$('Recommencer').addEventListener('click', recommencer);

// A fresh engine: in the same worker, from the module it has already
// compiled (nothing is asked of the server), unless the worker itself has
// failed or has never given an engine; then a new worker.
async function demarrer() {
  const debut = performance.now();
  let r = null;
  if (travailleur && etat.moteurCharge) {
    mettreBoutons();
    statut('Chargement du moteur…');
    const recharge = await demander({ action: 'recharger' });
    if (recharge.ok) r = await demander({ action: 'boutons' });
  }
  if (!r || !r.ok) {
    for (const [id, attente] of enAttente) { enAttente.delete(id); attente({ ok: false, panne: 'Moteur rechargé.' }); }
    travailleur?.terminate();
    creerTravailleur();
    mettreBoutons();
    statut('Chargement du moteur…');
    r = await demander({ action: 'boutons' });
  }
  if (!r.ok) {
    etat.arret = true;
    etat.moteurCharge = false;
    mettreBoutons();
    $('EtatMoteur').textContent = r.panne || r.erreur || 'Le moteur n\'a pas pu être chargé.';
    await message(r.panne || r.erreur || 'Le moteur n\'a pas pu être chargé.', { recommencer: true });
    return;
  }
  etat.boutons = r.boutons;
  etat.moteurCharge = true;
  mettreBoutons();
  const ms = Math.round(performance.now() - debut);
  $('EtatMoteur').textContent = `Moteur prêt (chargé en ${ms} ms).`;
  statut('Prêt.');
  document.body.dataset.pretEn = String(ms);
  window.balsorinePret = true;
}

$('BitBtn2').addEventListener('click', compte(executer));
$('BitBtn6').addEventListener('click', compte(verifier));
$('BitBtn3').addEventListener('click', compte(traceComplete));
$('BitBtn7').addEventListener('click', compte(convergence));
$('BitBtn8').addEventListener('click', ouvrirIntervalle);
$('Options').addEventListener('submit', (e) => { e.preventDefault(); });
for (const id of ['Edit1', 'Graine'])
  $(id).addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); compte(executer)(); } });
// Alt+E, Alt+V, Alt+T: the buttons' accesskey, as the window's accelerators.
Object.assign(window.balsorine, {
  demander, etat, montrerOnglet, texte: (id) => boites[id].texte(), selection: (id) => boites[id].selection,
});

viderChemin();
viderGraphiques('Croissance du fichier : après une exécution.');
montrerOnglet('TabSheet1');
chargerAide();
demarrer();
