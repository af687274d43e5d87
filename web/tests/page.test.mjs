// SPDX-License-Identifier: GPL-3.0-or-later
// The page as a user drives it: the buttons follow the window's table, bad
// inputs get the window's French messages, the range dialog, find, the road
// of a key against the console's `suivre`, the growth slider, the results
// of an experiment, a breakdown of the engine, a page that stays responsive
// during the heaviest run, and nothing asked of any other host.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { boutons, cli, cliquer, lireMessage, refus, navigateur, options, ouvrir, servir } from './aide.mjs';

let serveur, nav;
before(async () => {
  serveur = await servir();
  nav = await navigateur();
});
after(async () => {
  await nav?.fermer();
  await serveur?.fermer();
});

const rien = { BitBtn2: true, BitBtn6: false, BitBtn3: false, BitBtn7: false, BitBtn8: false };

describe('les boutons suivent le tableau de la fenêtre', () => {
  test('départ, exécution sans et avec trace, vérification, convergence, requête, refus', async () => {
    const { page } = await ouvrir(nav.contexte, serveur.adresse);
    assert.deepEqual(await boutons(page), rien);
    assert.equal(await page.getAttribute('#Onglet-TabSheet1', 'aria-selected'), 'true');

    await options(page, { cles: 'abc', graine: '0' });
    await refus(page, '#BitBtn2');
    assert.deepEqual(await boutons(page), rien, 'un refus ne change rien');

    await options(page, { cles: '100', graine: '0' });
    await cliquer(page, '#BitBtn2');
    const apres = { BitBtn2: true, BitBtn6: true, BitBtn3: false, BitBtn7: true, BitBtn8: true };
    assert.deepEqual(await boutons(page), apres);
    assert.equal(await page.getAttribute('#Onglet-TabSheet2', 'aria-selected'), 'true');

    // « Données » shows the data file each time it is shown: one line a key.
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet3'));
    await page.waitForFunction(() => document.getElementById('RichEdit2').dataset.fichier === 'd_fdon1.pas');
    assert.equal((await page.evaluate(() => window.balsorine.texte('RichEdit2'))).length, 100);
    await cliquer(page, '#BitBtn6');
    assert.deepEqual(await boutons(page), apres);
    await cliquer(page, '#BitBtn7');
    assert.deepEqual(await boutons(page), apres, 'la convergence laisse « Convergence » offert');

    await options(page, { cles: '200', graine: '5', trace: true });
    await cliquer(page, '#BitBtn2');
    assert.deepEqual(await boutons(page), { ...apres, BitBtn3: true });
    await cliquer(page, '#BitBtn3');
    const trace = await page.evaluate(() => window.balsorine.texte('RichEdit1'));
    assert.ok(trace.length > 200, 'la trace complète est montrée');

    // A refused execution leaves the trace button as it was.
    await options(page, { cles: '3001', graine: '5', trace: false });
    assert.equal(await refus(page, '#BitBtn2'), 'Donner une valeur dans l\'intervalle [1, 3000]');
    assert.deepEqual(await boutons(page), { ...apres, BitBtn3: true });
  });
});

describe('au clavier', () => {
  test('Tab atteint chaque bouton offert, les onglets se suivent aux flèches, Entrée lance, Échap ferme', async () => {
    const { page } = await ouvrir(nav.contexte, serveur.adresse);
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet6'));
    const atteints = async () => {
      await page.evaluate(() => document.activeElement?.blur());
      const vus = new Set();
      for (let k = 0; k < 40; k++) {
        await page.keyboard.press('Tab');
        vus.add(await page.evaluate(() => document.activeElement.id || document.activeElement.name || document.activeElement.tagName));
      }
      return vus;
    };
    let vus = await atteints();
    for (const id of ['BitBtn2', 'Onglet-TabSheet6', 'Edit1', 'CheckBox1', 'Graine', 'ordre', 'CheckBox2', 'CheckBox3', 'CheckBox4'])
      assert.ok(vus.has(id), `${id} n'est pas atteint au clavier`);
    // Arrows move along the tabs.
    await page.focus('#Onglet-TabSheet6');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.getAttribute('#Onglet-TabSheet7', 'aria-selected'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Onglet-TabSheet7');
    // Enter in the key count runs; then the follow-up buttons are reached too.
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet6'));
    await options(page, { cles: '100', graine: '2', trace: true });
    await page.focus('#Edit1');
    const avant = await page.evaluate(() => window.balsorine.fait);
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.balsorine.fait > n, avant);
    vus = await atteints();
    for (const id of ['BitBtn2', 'BitBtn6', 'BitBtn3', 'BitBtn7', 'BitBtn8']) assert.ok(vus.has(id), `${id} n'est pas atteint au clavier`);
    // The range dialog opens from the keyboard and Esc closes it.
    await page.focus('#BitBtn8');
    await page.keyboard.press('Enter');
    assert.equal(await page.isVisible('#Form13'), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'IntervalleEdit1');
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#Form13'), false);
    // F1: the topic of the active tab, as the window's help; the box of
    // « Exécution » after « Vérifier » has the search's topic.
    const { existsSync } = await import('node:fs');
    const { dossierWeb } = await import('./aide.mjs');
    if (!existsSync(join(dossierWeb, 'balsorine.hlp'))) {
      // A page published without the help file: the help says so.
      await page.keyboard.press('F1');
      assert.match(await page.textContent('#PageAide'), /balsorine\.hlp/);
      return;
    }
    const rubriques = [['TabSheet6', 'La fenêtre de Distributed Balsorine'], ['TabSheet8', 'L\'onglet Chemin d\'une clé'],
      ['TabSheet3', 'L\'onglet Données']];
    for (const [onglet, titre] of rubriques) {
      await page.evaluate((o) => window.balsorine.montrerOnglet(o), onglet);
      await page.keyboard.press('F1');
      assert.equal(await page.textContent('#TitreAide'), titre);
      await page.keyboard.press('Escape');
      assert.equal(await page.isVisible('#Aide'), false);
    }
    await cliquer(page, '#BitBtn6');
    await page.keyboard.press('F1');
    assert.equal(await page.textContent('#TitreAide'), 'La recherche de toutes les clés (Vérifier)');
    await page.click('#SommaireAide a:first-child');
    assert.equal(await page.textContent('#TitreAide'), 'Aide de Distributed Balsorine');
    await page.click('#FermerAide');
  });
});

describe('les saisies refusées ont les messages de la fenêtre', () => {
  const entier = 'Donnez une valeur entière dans l\'intervalle [1, 3000]';
  const intervalle = 'Donner une valeur dans l\'intervalle [1, 3000]';
  const cas = [
    ['abc', entier], ['', entier], ['12a', entier], ['0', intervalle], ['-5', intervalle], ['3001', intervalle],
  ];
  test('le nombre de clés, la graine, le texte de la requête, la clé à suivre', async () => {
    const { page } = await ouvrir(nav.contexte, serveur.adresse);
    // From another tab: the refusal changes no tab.
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet7'));
    await options(page, { cles: '0', graine: '1' });
    assert.equal(await refus(page, '#BitBtn2'), intervalle);
    assert.equal(await page.getAttribute('#Onglet-TabSheet7', 'aria-selected'), 'true');
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet6'));
    for (const [texte, attendu] of cas) {
      await options(page, { cles: texte, graine: '1' });
      assert.equal(await refus(page, '#BitBtn2'), attendu, `« ${texte} »`);
      // The field is given back, its whole text selected.
      assert.equal(await page.evaluate(() => document.activeElement.id), 'Edit1');
      assert.deepEqual(await page.evaluate(() => [document.activeElement.selectionStart, document.activeElement.selectionEnd]),
        [0, texte.length]);
    }
    await options(page, { cles: '100', graine: 'x' });
    assert.equal(await refus(page, '#BitBtn2'), 'Donnez une graine entière de 0 à 4294967295, ou laissez le champ vide pour tirer la graine de l\'horloge.');

    // Enter in the key count runs; a blank before the count is accepted.
    await options(page, { cles: ' 100', graine: '7' });
    await page.focus('#Edit1');
    const avant = await page.evaluate(() => window.balsorine.fait);
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.balsorine.fait > n, avant);
    assert.equal(await page.isEnabled('#BitBtn8'), true);

    // The range dialog: its two refusals keep it open; Esc closes it.
    await page.click('#BitBtn8');
    assert.equal(await page.isVisible('#Form13'), true);
    await page.fill('#IntervalleEdit1', '');
    assert.equal(await refus(page, '#IntervalleOk'), 'Entrez un deux clés separées par "-"');
    assert.equal(await page.isVisible('#Form13'), true);
    await page.fill('#IntervalleEdit1', 'abc');
    const k0 = await page.evaluate(() => window.balsorine.fait);
    await page.press('#IntervalleEdit1', 'Enter');
    assert.equal(await lireMessage(page), 'Erreur de syntaxe');
    await page.waitForFunction((k) => window.balsorine.fait > k, k0);
    assert.equal(await page.isVisible('#Form13'), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'IntervalleEdit1');
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#Form13'), false);
    // Shown again, it keeps its text; Enter runs the query.
    await page.click('#BitBtn8');
    assert.equal(await page.inputValue('#IntervalleEdit1'), 'abc');
    await page.fill('#IntervalleEdit1', 'b-m');
    const n = await page.evaluate(() => window.balsorine.fait);
    await page.press('#IntervalleEdit1', 'Enter');
    await page.waitForFunction((k) => window.balsorine.fait > k, n);
    assert.equal(await page.isVisible('#Form13'), false);
    await page.waitForFunction(() => document.getElementById('RichEdit1').dataset.fichier === 'd_freq.pas');

    // The key to follow.
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet8'));
    await page.fill('#CleChemin', '   ');
    await page.click('#BoutonSuivre');
    assert.equal(await lireMessage(page), 'Donnez une clé : des lettres minuscules (a à z), tapées ou choisies dans la liste.');
    await page.fill('#CleChemin', 'AB1');
    await page.click('#BoutonSuivre');
    assert.match(await lireMessage(page), /\S/);
  });
});

describe('le chemin d\'une clé est celui de suivre', () => {
  const cas = [
    { o: { cles: '1000', ordre: 0, graine: '0' }, client: 2, cle: null },
    { o: { cles: '3000', ordre: 1, graine: '4294967295' }, client: 4, cle: 'zzz' },
    { o: { cles: '100', ordre: 2, graine: '4294967295' }, client: 1, cle: 'mmm' },
  ];
  for (const c of cas) {
    test(`${c.o.cles} clés, ordre ${c.o.ordre}, client ${c.client}`, async () => {
      const { page } = await ouvrir(nav.contexte, serveur.adresse);
      await options(page, c.o);
      await cliquer(page, '#BitBtn2', { timeout: 180000 });
      await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet8'));
      await page.selectOption('#ClientChemin', String(c.client));
      // A key of the data file (the first one offered), or a typed one.
      if (c.cle) await page.fill('#CleChemin', c.cle);
      const cle = await page.inputValue('#CleChemin');
      await cliquer(page, '#BoutonSuivre');
      const phrases = await page.$$eval('#PhrasesChemin li', (l) => l.map((e) => e.textContent));
      const natif = cli(c.o, ['executer', 'suivre', String(c.client), cle]);
      assert.equal(natif.statut, 0, natif.erreur);
      const lignes = natif.sortie.split('\n').filter((l) => /^\d+\. /.test(l));
      assert.deepEqual(phrases, lignes);
      // The servers of the lanes, in the order the road meets them.
      const couloirs = await page.$$eval('#ServeursVisites tbody tr td:first-child', (l) => l.map((e) => Number.parseInt(e.textContent, 10)));
      const rencontres = [];
      for (const l of lignes) for (const m of l.matchAll(/serveur (\d+)/g)) if (!rencontres.includes(Number(m[1]))) rencontres.push(Number(m[1]));
      assert.deepEqual(couloirs, rencontres);
      // One of them is the responsible server, in bold as in the window.
      assert.equal((await page.$$('#ServeursVisites tbody tr.responsable')).length, 1);
      // Step by step, the sentence shown is the step's.
      await page.click('#EtapeSuivante');
      if (phrases.length > 1) assert.equal(await page.textContent('#PhraseEtape'), phrases[1]);
      await page.click('#PremiereEtape');
      assert.equal(await page.textContent('#PhraseEtape'), phrases[0]);
      assert.equal(await page.textContent('#NumeroEtape'), `Étape 1 / ${phrases.length}`);
      // Play steps on by itself; a second click stops it.
      if (phrases.length > 1) {
        await page.click('#LectureChemin');
        assert.equal(await page.textContent('#LectureChemin'), 'Pause');
        await page.waitForFunction(() => /^Étape 2 \//.test(document.getElementById('NumeroEtape').textContent), null, { timeout: 5000 });
        await page.click('#LectureChemin');
        assert.equal(await page.textContent('#LectureChemin'), 'Lecture');
      }
    });
  }
});

describe('les graphiques, la recherche, les résultats d\'expérience', () => {
  test('courbe, partition, curseur du temps ; Ctrl+F et F3 ; un CSV d\'expérience et un CSV qui n\'en est pas un', async (t) => {
    const { page } = await ouvrir(nav.contexte, serveur.adresse);
    await options(page, { cles: '300', graine: '3' });
    await cliquer(page, '#BitBtn2');
    await cliquer(page, '#BitBtn7');
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet7'));
    assert.match(await page.textContent('#Chart1 svg'), /Convergence du client 5/);
    assert.ok((await page.$$('#PaintBox1 svg g.segment')).length > 10);
    await page.fill('#CurseurCroissance', '20');
    await page.dispatchEvent('#CurseurCroissance', 'input');
    await page.waitForFunction(() => /^Ligne 20 sur 300 : /.test(document.getElementById('FiguresCroissance').textContent));
    assert.match(await page.textContent('#PaintBox1 svg'), /Partition après la ligne 20/);
    // Play moves the slider along the lines; a second click stops it.
    await page.click('#LectureCroissance');
    await page.waitForFunction(() => Number(document.getElementById('CurseurCroissance').value) > 25, null, { timeout: 5000 });
    await page.click('#LectureCroissance');
    assert.equal(await page.textContent('#LectureCroissance'), 'Lecture');
    // Each picture as SVG (its own text) and as PNG (drawn at twice its size).
    const { readFileSync } = await import('node:fs');
    for (const image of ['Chart1', 'PaintBox1']) {
      const [svg] = await Promise.all([page.waitForEvent('download'), page.click(`button.svg[data-image="${image}"]`)]);
      const texte = readFileSync(await svg.path(), 'utf8');
      assert.match(svg.suggestedFilename(), /\.svg$/);
      assert.match(texte, /^<\?xml[^]*<svg [^]*<\/svg>$/);
      const [png] = await Promise.all([page.waitForEvent('download'), page.click(`button.png[data-image="${image}"]`)]);
      const octets = readFileSync(await png.path());
      assert.deepEqual([...octets.subarray(1, 4)], [0x50, 0x4e, 0x47]);
      const largeur = Number(/width="(\d+)"/.exec(texte)[1]);
      assert.equal(octets.readUInt32BE(16), 2 * largeur);
    }

    // Find in the shown text: each occurrence in turn, then the message.
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet5'));
    await page.waitForFunction(() => document.getElementById('RichEdit4').dataset.fichier === 'd_notes.pas');
    await page.keyboard.press('Control+f');
    await page.fill('#TexteRecherche', 'Nombre');
    const notes = (await page.evaluate(() => window.balsorine.texte('RichEdit4'))).join('\n');
    const fois = notes.split('Nombre').length - 1 - (notes.startsWith('Nombre') ? 1 : 0);
    assert.ok(fois >= 1);
    for (let i = 0; i < fois; i++) {
      await page.keyboard.press('F3');
      assert.equal(await page.textContent('#RichEdit4 mark'), 'Nombre');
    }
    await page.keyboard.press('F3');
    assert.equal(await lireMessage(page), 'Impossible de trouver "Nombre" dans la suite du texte.');
    await page.click('#RechercheFermer');
    // The box's context menu, as the window's: « Chercher » opens the find.
    await page.click('#RichEdit4', { button: 'right' });
    assert.deepEqual(await page.$$eval('#PopupMenu1 button', (b) => b.map((e) => e.textContent)), ['Copier', 'Chercher', 'Imprimer']);
    await page.click('#Chercher1');
    assert.equal(await page.isVisible('#Recherche'), true);
    assert.equal(await page.isVisible('#PopupMenu1'), false);
    await page.click('#RechercheFermer');

    // An experiment's CSV, made by the console.
    const dossier = mkdtempSync(join(tmpdir(), 'balsorine-csv-'));
    t.after(() => rmSync(dossier, { recursive: true, force: true }));
    const csv = join(dossier, 'grille.csv');
    const { spawnSync } = await import('node:child_process');
    const { cheminCli } = await import('./aide.mjs');
    const r = spawnSync(cheminCli, ['experience', '--cles', '100,300', '--ordre', 'aleatoires,decroissant', '--graines', '0-2',
      '--etapes', 'executer,convergence', '--sortie', csv], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    await page.setInputFiles('#ChoixResultats', csv);
    await page.waitForFunction(() => document.getElementById('GraphiquesResultats').childElementCount >= 5);
    assert.match(await page.textContent('#Resume'), /« grille\.csv » : 12 cellules/);
    assert.equal(await page.getAttribute('#Onglet-TabSheet10', 'aria-selected'), 'true');
    // The same file dropped on the page.
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet1'));
    const avant = await page.evaluate(() => window.balsorine.fait);
    await page.evaluate((texte) => {
      const dt = new DataTransfer();
      dt.items.add(new File([texte], 'deposee.csv', { type: 'text/csv' }));
      document.getElementById('TabSheet1').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, readFileSync(csv, 'utf8'));
    await page.waitForFunction((n) => window.balsorine.fait > n, avant);
    assert.match(await page.textContent('#Resume'), /« deposee\.csv » : 12 cellules/);
    assert.equal(await page.getAttribute('#Onglet-TabSheet10', 'aria-selected'), 'true');
    const pasUneExperience = join(dossier, 'notes.csv');
    writeFileSync(pasUneExperience, 'nom,valeur\nabc,1\n');
    await page.setInputFiles('#ChoixResultats', pasUneExperience);
    assert.match(await lireMessage(page), /notes\.csv/);
  });
});

describe('la page reste utilisable pendant le run le plus lourd', () => {
  test('3000 clés, toutes les cases : la page répond, la barre avance, la mémoire reste sous 400 Mo', async (t) => {
    // A browser of its own, as a user who opens the page for this run.
    const nav = await navigateur();
    t.after(() => nav.fermer());
    const { memoireChromium } = await import('./memoire.mjs');
    // The browser alone, on an empty page, for comparison.
    await (nav.contexte.pages()[0] || (await nav.contexte.newPage())).goto('about:blank');
    const vide = memoireChromium(nav.profil);
    const { page } = await ouvrir(nav.contexte, serveur.adresse);
    await options(page, { cles: '3000', ordre: 0, graine: '4294967295', trace: true, arbres: true, partition: true, doubles: true });
    // The longest wait between two frames of the page while the worker runs.
    await page.evaluate(() => {
      window.attente = { max: 0, avances: new Set() };
      let avant = performance.now();
      const bar = document.getElementById('BarreProgression');
      const boucle = () => {
        const t = performance.now();
        window.attente.max = Math.max(window.attente.max, t - avant);
        window.attente.avances.add(bar.value);
        avant = t;
        if (!window.attente.fin) requestAnimationFrame(boucle);
      };
      requestAnimationFrame(boucle);
    });
    let pic = 0;
    const sonde = setInterval(() => { pic = Math.max(pic, memoireChromium(nav.profil).rendu); }, 50);
    t.after(() => clearInterval(sonde));
    const avant = await page.evaluate(() => window.balsorine.fait);
    // Clicked in the page itself, so that the run (a fraction of a second)
    // is surely under way: a tab changes while it goes on, and no second
    // run can start.
    const pendant = await page.evaluate(() => {
      document.getElementById('BitBtn2').click();
      document.getElementById('Onglet-TabSheet6').click();
      return {
        occupe: document.body.dataset.etat,
        executer: document.getElementById('BitBtn2').disabled,
        onglet: document.getElementById('Onglet-TabSheet6').getAttribute('aria-selected'),
      };
    });
    assert.deepEqual(pendant, { occupe: 'occupe', executer: true, onglet: 'true' });
    await page.waitForFunction((n) => window.balsorine.fait > n, avant, { timeout: 180000 });
    clearInterval(sonde);
    const mesure = await page.evaluate(() => { window.attente.fin = true; return { max: window.attente.max, avances: window.attente.avances.size }; });
    console.log(`# run de 3000 clés dans la page : ${Math.round(mesure.max)} ms au plus entre deux images ; mémoire de la page au plus ${Math.round(pic / 1048576)} Mo pendant le run`);
    assert.ok(pic < 400 * 1024 * 1024, 'le processus de la page reste sous 400 Mo pendant le run');
    assert.ok(mesure.max < 1000, `la page a attendu ${Math.round(mesure.max)} ms entre deux images`);
    assert.ok(await page.evaluate(() => window.balsorine.progressions) > 3, 'la barre de progression a avancé');
    // The trace in view, and the whole folder as an archive: the memory of
    // the browser's processes (page, worker, renderer) stays under 400 MB.
    await cliquer(page, '#BitBtn3');
    assert.equal(await page.isVisible('#TabSheet2 .grand button'), true, 'la trace est grande : la page offre de la retirer');
    // The find in a text that the worker holds: the next match each time,
    // far down the trace.
    await page.keyboard.press('Control+f');
    await page.fill('#TexteRecherche', 'Insertion de la clé');
    const lignes = [];
    for (let k = 0; k < 3; k++) {
      const avant = await page.evaluate(() => window.balsorine.selection('RichEdit1').debut);
      await page.keyboard.press('F3');
      await page.waitForFunction((p) => window.balsorine.selection('RichEdit1').debut > p && document.querySelector('#RichEdit1 mark'), avant);
      lignes.push(await page.evaluate(() => document.querySelector('#RichEdit1 mark').parentElement.textContent));
    }
    assert.ok(lignes.every((l) => l.startsWith('Insertion de la clé ')), lignes.join(' | '));
    assert.equal(new Set(lignes).size, 3);
    await page.fill('#TexteRecherche', 'texte absent de la trace');
    await page.keyboard.press('F3');
    assert.equal(await lireMessage(page), 'Impossible de trouver "texte absent de la trace" dans la suite du texte.');
    await page.click('#RechercheFermer');
    const vue = memoireChromium(nav.profil);
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet9'));
    const [archive] = await Promise.all([page.waitForEvent('download'), page.click('#ToutTelecharger')]);
    await archive.path();
    const apres = memoireChromium(nav.profil);
    console.log(`# mémoire de Chromium : ${vide.texte} sur une page vide ; ${vue.texte} avec la trace en vue ; ${apres.texte} après l'archive`);
    assert.ok(Math.max(vue.rendu, apres.rendu) < 400 * 1024 * 1024, 'le processus de la page reste sous 400 Mo');
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet2'));
    await page.click('#TabSheet2 .grand button');
    assert.match(await page.textContent('#RichEdit1'), /retiré de la vue/);
    assert.deepEqual(await page.evaluate(() => window.balsorine.texte('RichEdit1')), []);
  });
});

describe('un moteur en panne', () => {
  const pannes = [
    { nom: 'un module qui ne se charge pas', fichier: /balsorine\.wasm$/, type: 'application/wasm', corps: 'pas du wasm' },
    { nom: 'un worker qui lève une exception', fichier: /travailleur\.js$/, type: 'text/javascript', corps: 'throw new Error("panne simulée");' },
  ];
  for (const p of pannes) {
    test(`${p.nom} : un message et « Recommencer », qui recharge le moteur`, async () => {
      const { contexte } = nav;
      await contexte.route(p.fichier, (route) => route.fulfill({ status: 200, contentType: p.type, body: Buffer.from(p.corps) }));
      const page = contexte.pages()[0];
      await page.goto(serveur.adresse);
      const texte = await lireMessage(page, { fermer: false });
      assert.match(texte, /moteur/);
      assert.equal(await page.isVisible('#MessageRecommencer'), true);
      assert.equal(await page.isDisabled('#BitBtn2'), true);
      await contexte.unroute(p.fichier);
      await page.click('#MessageRecommencer');
      await page.waitForFunction(() => window.balsorinePret === true && document.body.dataset.etat === 'pret');
      await options(page, { cles: '50', graine: '1' });
      await cliquer(page, '#BitBtn2');
      assert.equal(await page.isEnabled('#BitBtn6'), true);
    });
  }

  test('hors ligne une fois chargée : un arrêt fatal, « Recommencer », et un run de nouveau, sans le serveur', async () => {
    const { contexte } = nav;
    const { page } = await ouvrir(contexte, serveur.adresse);
    const coupes = [];
    const couper = (route) => { coupes.push(route.request().url()); return route.abort(); };
    await contexte.route('**/*', couper);
    try {
      await options(page, { cles: '1000', ordre: 2, graine: '9' });
      assert.equal(await cliquer(page, '#BitBtn2'), false);
      assert.equal(await page.textContent('#TexteMessage'), 'max d\'intervalles dépassé!!!');
      await page.click('#MessageRecommencer');
      await page.waitForFunction(() => window.balsorinePret === true && document.body.dataset.etat === 'pret');
      await options(page, { cles: '100', ordre: 0, graine: '9' });
      assert.equal(await cliquer(page, '#BitBtn2'), true);
      assert.equal(await page.isEnabled('#BitBtn6'), true);
      assert.deepEqual(coupes, []);
    } finally {
      await contexte.unroute('**/*', couper);
    }
  });

  test('la politique de sécurité de la page (rien que ses propres fichiers) laisse tout marcher', async (t) => {
    // A browser that keeps the page's policy: the tests' other waits
    // evaluate text, which the policy forbids, so this one polls.
    const nav = await navigateur({ politique: true });
    t.after(() => nav.fermer());
    const page = nav.contexte.pages()[0] || (await nav.contexte.newPage());
    const refus = [];
    page.on('console', (m) => { if (/Content Security Policy|Refused/.test(m.text())) refus.push(m.text()); });
    const attendre = async (f) => {
      for (let k = 0; k < 300; k++) { if (await page.evaluate(f)) return; await new Promise((ok) => setTimeout(ok, 100)); }
      throw new Error('délai dépassé');
    };
    await page.goto(serveur.adresse);
    await attendre(() => window.balsorinePret === true);
    await page.click('#Onglet-TabSheet6');
    await page.fill('#Edit1', '300');
    await page.fill('#Graine', '1');
    await page.click('#BitBtn2');
    await attendre(() => window.balsorine.fait > 0);
    await page.click('#Onglet-TabSheet7');
    const [png] = await Promise.all([page.waitForEvent('download'), page.click('button.png[data-image="PaintBox1"]')]);
    assert.match(png.suggestedFilename(), /\.png$/);
    await page.click('#Onglet-TabSheet9');
    const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#ToutTelecharger')]);
    assert.equal(zip.suggestedFilename(), 'balsorine.zip');
    assert.deepEqual(refus, []);
  });

  test('rien ne part de la page vers un autre hôte', () => {
    assert.deepEqual(nav.dehors, []);
    assert.ok(serveur.demandes.every((d) => !d.includes('..')));
  });
});
