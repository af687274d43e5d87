// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots of the page at a desk's and a phone's size, each tab after a
// run, a convergence and a road: `node tests/ecrans.mjs [DOSSIER]` writes
// them into DOSSIER (/tmp/ecrans by default) to be looked at.
//
// `node tests/ecrans.mjs --captures` makes instead the pictures of the page
// that docs/premiers-pas.md shows (docs/images/web-*.png, 1280×800), from
// the same seeds as its text, so that they can be made again when the page
// changes.

import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { cheminCli, cliquer, navigateur, options, ouvrir, servir } from './aide.mjs';

if (process.argv[2] === '--captures') {
  const images = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'docs', 'images');
  const serveur = await servir();
  const nav = await navigateur({ largeur: 1280, hauteur: 800 });
  try {
    const { page } = await ouvrir(nav.contexte, serveur.adresse);
    const ecran = (n) => page.screenshot({ path: join(images, `web-${n}.png`) });
    // Activity a): 300 keys, seed 5, random insertions, then the file's
    // growth at line 150 of the data file.
    await options(page, { cles: '300', graine: '5' });
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet6'));
    await cliquer(page, '#BitBtn2');
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet7'));
    await page.evaluate(() => {
      const c = document.getElementById('CurseurCroissance');
      c.value = '150';
      c.dispatchEvent(new Event('input'));
    });
    await page.waitForFunction(() => /150/.test(document.getElementById('FiguresCroissance').textContent));
    await page.waitForTimeout(300);
    await ecran('graphiques');
    // Activities a) and d): client 2's road to the key amm, at its last step.
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet8'));
    await page.selectOption('#ClientChemin', '2');
    await page.fill('#CleChemin', 'amm');
    await cliquer(page, '#BoutonSuivre');
    await page.waitForTimeout(300);
    await ecran('chemin');
    // The working folder's files, to download one by one or all at once.
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet9'));
    await page.waitForSelector('#ListeFichiers tr[data-nom="d_notes.pas"]');
    await page.click('#ListeFichiers tr[data-nom="d_notes.pas"] button.voir');
    await page.waitForTimeout(300);
    await ecran('fichiers');
  } finally {
    await nav.fermer();
    await serveur.fermer();
  }
  console.log(`Images de la page dans ${images}`);
  process.exit(0);
}

const dossier = process.argv[2] || '/tmp/ecrans';
mkdirSync(dossier, { recursive: true });
// An experiment's results, with a few stopped cells (the descending order
// of 1000 keys stops for some seeds).
const csv = join(dossier, 'grille.csv');
spawnSync(cheminCli, ['experience', '--cles', '100,500,1000', '--ordre', 'aleatoires,croissant,decroissant', '--graines', '8-13',
  '--etapes', 'executer,convergence', '--sortie', csv]);
const serveur = await servir();
for (const [nom, largeur, hauteur] of [['bureau', 1280, 800], ['telephone', 390, 844]]) {
  const nav = await navigateur({ largeur, hauteur });
  const { page } = await ouvrir(nav.contexte, serveur.adresse);
  const ecran = (n) => page.screenshot({ path: join(dossier, `${nom}-${n}.png`) });
  await ecran('01-presentation');
  await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet6'));
  await ecran('02-options');
  await options(page, { cles: '300', graine: '3', trace: true });
  await cliquer(page, '#BitBtn2');
  await ecran('03-execution');
  await cliquer(page, '#BitBtn7');
  await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet7'));
  await page.waitForTimeout(300);
  await ecran('04-graphiques');
  await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet8'));
  await page.selectOption('#ClientChemin', '3');
  await page.fill('#CleChemin', 'mzk');
  await cliquer(page, '#BoutonSuivre');
  await page.click('#EtapeSuivante');
  await ecran('05-chemin');
  await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet9'));
  await page.waitForSelector('#ListeFichiers tr[data-nom="d_fres.pas"]');
  await page.click('#ListeFichiers tr[data-nom="d_fres.pas"] button.voir');
  await page.waitForTimeout(300);
  await ecran('06-fichiers');
  await page.click('#BitBtn8');
  await page.fill('#IntervalleEdit1', 'abc-mzz');
  await ecran('07-requete');
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet4'));
  await page.waitForTimeout(300);
  await ecran('08-clients-serveurs');
  await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet6'));
  await page.fill('#Edit1', 'abc');
  await page.click('#BitBtn2');
  await page.waitForSelector('#Message[open]');
  await ecran('09-refus');
  await page.click('#MessageOk');
  await page.setInputFiles('#ChoixResultats', csv);
  await page.waitForFunction(() => document.getElementById('GraphiquesResultats').childElementCount >= 5);
  await ecran('10-resultats');
  await page.evaluate(() => document.getElementById('TitreArrets').scrollIntoView());
  await ecran('11-resultats-arrets');
  await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet7'));
  await page.keyboard.press('F1');
  await ecran('12-aide');
  await page.keyboard.press('Escape');
  await nav.fermer();
}
await serveur.fermer();
console.log(`Écrans dans ${dossier}`);
