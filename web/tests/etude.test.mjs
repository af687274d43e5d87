// SPDX-License-Identifier: GPL-3.0-or-later
// The results tab on the CSV of studies made by the console: the page draws
// the engine's study model as it is (a curve per capacity, the axes and
// their marks, logarithmic where the model says, the band of the load, the
// convergence table), saves each chart as SVG and PNG, goes back to an
// experiment's charts, takes the file dropped on the page, and refuses a
// malformed one with the reader's message.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { cheminCli, lireMessage, navigateur, ouvrir, servir } from './aide.mjs';

let serveur, nav, dossier, etude;
before(async () => {
  serveur = await servir();
  nav = await navigateur();
  dossier = mkdtempSync(join(tmpdir(), 'balsorine-etude-'));
  // Capacity 4 over two seeds and capacity 50 over one, each with the
  // convergence of a new client, gathered in one file as many studies are.
  const lignes = [];
  for (const [capacite, graine] of [[4, 1], [4, 2], [50, 1]]) {
    const sortie = join(dossier, `c${capacite}_${graine}.csv`);
    const r = spawnSync(cheminCli, ['etude', '--capacite', String(capacite), '--cles', '3000', '--echantillon', '50',
      '--graine', String(graine), '--convergence', '--sortie', sortie], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const texte = readFileSync(sortie, 'utf8').trimEnd().split('\n');
    if (!lignes.length) lignes.push(texte[0]);
    lignes.push(...texte.slice(1));
  }
  etude = join(dossier, 'etudes.csv');
  writeFileSync(etude, lignes.join('\n') + '\n');
});
after(async () => {
  await nav?.fermer();
  await serveur?.fermer();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

// What the page drew in a chart: its curves (name, points), bands, marks,
// legend.
function lireGraphique(page, id) {
  return page.$eval(`#${id} svg`, (svg) => ({
    courbes: [...svg.querySelectorAll('polyline.courbe')].map((p) => ({
      nom: p.dataset.nom, points: p.getAttribute('points').trim().split(/\s+/).length, tirets: p.getAttribute('stroke-dasharray') !== 'none',
    })),
    bandes: svg.querySelectorAll('polygon.bande').length,
    x: [...svg.querySelectorAll('text.graduation-x')].map((t) => t.textContent),
    y: [...svg.querySelectorAll('text.graduation-y')].map((t) => t.textContent),
    legende: [...svg.querySelectorAll('text.legende')].map((t) => t.textContent),
    intermediaires: svg.querySelectorAll('line.intermediaire').length,
    infobulles: [...svg.querySelectorAll('circle > title')].map((t) => t.textContent),
  }));
}

const enFrancais = (v) => (Number.isInteger(v) ? String(v) : String(v).replace('.', ','));

describe('les résultats d\'études dans la page', () => {
  test('les graphiques du modèle, tels quels ; images SVG et PNG ; retour à une expérience ; dépôt ; refus', async () => {
    const { page } = await ouvrir(nav.contexte, serveur.adresse);
    await page.setInputFiles('#ChoixResultats', etude);
    await page.waitForFunction(() => document.getElementById('GraphiquesResultats').childElementCount === 4);
    assert.equal(await page.getAttribute('#Onglet-TabSheet10', 'aria-selected'), 'true');
    assert.match(await page.textContent('#Resume'),
      /^« etudes\.csv » : 3 études \(2 capacités, 2 graines\), 183 lignes\.\nUne courbe par capacité ;.*Échelle logarithmique pour les clés insérées, et pour l'axe vertical de « Taille des images des clients »\.$/s);

    // The engine's own answer for the same file: the page draws it as it is.
    const modele = await page.evaluate((contenu) => window.balsorine.demander({ action: 'etude', nom: 'etudes.csv', contenu }),
      readFileSync(etude, 'utf8'));
    assert.equal(modele.ok, true);
    assert.deepEqual(modele.graphiques.map((g) => g.nom), ['chargement', 'messages', 'corrections', 'images']);
    for (const g of modele.graphiques) {
      const vu = await lireGraphique(page, `Etude-${g.nom}`);
      assert.deepEqual(vu.courbes, g.courbes.map((c) => ({ nom: c.nom, points: c.points.length, tirets: c.tirets })), g.nom);
      assert.deepEqual(vu.x, g.x.graduations.map(enFrancais), g.nom);
      assert.deepEqual(vu.y, g.y.graduations.map(enFrancais), g.nom);
      assert.deepEqual(vu.legende, g.courbes.filter((c) => c.enLegende).map((c) => c.nom), g.nom);
      assert.equal(vu.bandes, g.courbes.filter((c) => c.bande).length, g.nom);
      assert.equal(vu.intermediaires > 0, g.x.log || g.y.log, g.nom);
      assert.equal(g.x.log, true, g.nom);
    }
    assert.deepEqual((await lireGraphique(page, 'Etude-images')).legende, ['capacité 4', 'capacité 50']);
    // Images from a few nodes to a thousand: a logarithmic axis; the
    // corrections of capacities 4 and 50 stay within a factor of 20: linear.
    assert.deepEqual(modele.graphiques.map((g) => g.y.log), [false, false, false, true]);
    // Each point tells what it stands for, in French numbers.
    const messages = await lireGraphique(page, 'Etude-messages');
    assert.match(messages.infobulles[0], /^50 clés insérées, capacité 4\nmoyenne \d+,\d\d sur 2 graines \(de \d+,\d\d à \d+,\d\d\)\nlectures \d+,\d\d, écritures \d+,\d\d$/);
    // The new client's convergence, per capacity.
    assert.equal(await page.isVisible('#Convergence'), true);
    const convergence = await page.$$eval('#Convergence tbody tr', (l) => l.map((tr) => [...tr.cells].map((c) => c.textContent)));
    assert.equal(convergence.length, 2);
    assert.deepEqual(convergence.map((l) => [l[0], l[1], l[3]]), [['capacité 4', '2', '3000'], ['capacité 50', '1', '3000']]);

    // Each chart saved as SVG (its own text) and as PNG at twice its size.
    for (const g of modele.graphiques) {
      const id = `Etude-${g.nom}`;
      const [svg] = await Promise.all([page.waitForEvent('download'), page.click(`button.svg[data-image="${id}"]`)]);
      assert.equal(svg.suggestedFilename(), `etudes_${g.nom}.svg`);
      const texte = readFileSync(await svg.path(), 'utf8');
      assert.match(texte, /^<\?xml[^]*<svg [^]*<\/svg>$/);
      assert.ok(texte.includes(`<title>${g.titre.replace(/'/g, '&apos;')}</title>`) || texte.includes(`<title>${g.titre}</title>`));
      const [png] = await Promise.all([page.waitForEvent('download'), page.click(`button.png[data-image="${id}"]`)]);
      assert.equal(png.suggestedFilename(), `etudes_${g.nom}.png`);
      const octets = readFileSync(await png.path());
      assert.deepEqual([...octets.subarray(1, 4)], [0x50, 0x4e, 0x47]);
      assert.equal(octets.readUInt32BE(16), 2 * Number(/width="(\d+)"/.exec(texte)[1]));
    }

    // An experiment's CSV after it: its five charts, no convergence table.
    const grille = join(dossier, 'grille.csv');
    const r = spawnSync(cheminCli, ['experience', '--cles', '100,300', '--ordre', 'aleatoires', '--graines', '0-1',
      '--etapes', 'executer,convergence', '--sortie', grille], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    await page.setInputFiles('#ChoixResultats', grille);
    await page.waitForFunction(() => document.getElementById('GraphiquesResultats').childElementCount === 5);
    assert.match(await page.textContent('#Resume'), /^« grille\.csv » : 4 cellules/);
    assert.equal(await page.isVisible('#Convergence'), false);

    // The study dropped on the page.
    const avant = await page.evaluate(() => window.balsorine.fait);
    await page.evaluate((texte) => {
      const dt = new DataTransfer();
      dt.items.add(new File([texte], 'deposee.csv', { type: 'text/csv' }));
      document.getElementById('TabSheet1').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, readFileSync(etude, 'utf8'));
    await page.waitForFunction((n) => window.balsorine.fait > n, avant);
    assert.match(await page.textContent('#Resume'), /^« deposee\.csv » : 3 études/);
    assert.equal(await page.$$eval('#GraphiquesResultats > div', (d) => d.length), 4);

    // A study's line cut in its middle, then a file of neither kind.
    const abimee = join(dossier, 'abimee.csv');
    writeFileSync(abimee, readFileSync(etude, 'utf8').split('\n')[0] + '\ninsertion,4,aleatoires\n');
    await page.setInputFiles('#ChoixResultats', abimee);
    assert.equal(await lireMessage(page), 'Fichier « abimee.csv », ligne 2 : 3 champs au lieu de 30.');
    const notes = join(dossier, 'notes.csv');
    writeFileSync(notes, 'nom,valeur\nabc,1\n');
    await page.setInputFiles('#ChoixResultats', notes);
    assert.match(await lireMessage(page), /^Le fichier « notes\.csv » n'est ni un fichier de résultats d'expérience \(balsorine-cli experience\) ni celui d'une étude \(balsorine-cli etude\)/);
  });
});
