// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the page offers, and its event log, are those of the native
// console for the same options, seed and actions: a table of runs (each
// order, with and without every switch, 100/1000/3000 keys, the two ends of
// the seed range, a verification, a convergence, a range query, the report,
// a fatal stop), each run in a fresh engine of one page.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { cli, cliquer, evenementsPage, fichiersPage, lireMessage, navigateur, options, ouvrir, servir } from './aide.mjs';

const tous = { trace: true, arbres: true, partition: true, doubles: true };
const G0 = '0', GMax = '4294967295';

// suite: the page's actions after « Exécuter », and the console's words.
const runs = [
  { nom: '100 clés aléatoires, sans case', o: { cles: '100', ordre: 0, graine: G0 }, suite: [] },
  { nom: '100 clés croissant, toutes les cases', o: { cles: '100', ordre: 1, graine: GMax, ...tous }, suite: ['verifier'] },
  { nom: '100 clés décroissant, toutes les cases', o: { cles: '100', ordre: 2, graine: G0, ...tous }, suite: ['convergence'] },
  { nom: '1000 clés aléatoires, toutes les cases, vérifier, convergence, requête, rapport',
    o: { cles: '1000', ordre: 0, graine: GMax, ...tous }, suite: ['verifier', 'convergence', 'intervalle', 'rapport'] },
  { nom: '1000 clés croissant, sans case, requête', o: { cles: '1000', ordre: 1, graine: G0 }, suite: ['intervalle', 'rapport'] },
  { nom: '1000 clés décroissant, sans case', o: { cles: '1000', ordre: 2, graine: GMax }, suite: ['verifier'] },
  { nom: '3000 clés aléatoires, sans case, vérifier, rapport', o: { cles: '3000', ordre: 0, graine: G0 }, suite: ['verifier', 'rapport'] },
  { nom: 'arrêt fatal dans la convergence : 3000 clés aléatoires, graine 0', o: { cles: '3000', ordre: 0, graine: G0 },
    suite: ['convergence'], fatal: true },
  { nom: '3000 clés croissant, toutes les cases', o: { cles: '3000', ordre: 1, graine: GMax, ...tous }, suite: ['verifier'] },
  { nom: '3000 clés aléatoires, toutes les cases', o: { cles: '3000', ordre: 0, graine: GMax, ...tous }, suite: [] },
  { nom: 'arrêt fatal dans l\'exécution : 1000 clés décroissant, graine 9, trace', o: { cles: '1000', ordre: 2, graine: '9', trace: true },
    suite: [], fatal: true },
];

const Intervalle = { client: 3, texte: 'bcd-mno' };

let serveur, nav;
before(async () => {
  serveur = await servir();
  nav = await navigateur();
});
after(async () => {
  await nav?.fermer();
  await serveur?.fermer();
});

// The page's actions; false when one of them ended on a message box.
async function suivreSuite(page, suite) {
  for (const action of suite) {
    if (action === 'verifier') { if (!(await cliquer(page, '#BitBtn6'))) return false; }
    else if (action === 'convergence') { if (!(await cliquer(page, '#BitBtn7'))) return false; }
    else if (action === 'intervalle') {
      await page.click('#BitBtn8');
      await page.fill('#IntervalleEdit1', Intervalle.texte);
      await page.check(`#Form13 input[name=client][value="${Intervalle.client}"]`);
      if (!(await cliquer(page, '#IntervalleOk'))) return false;
    } else if (action === 'rapport') {
      await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet1'));
      await page.evaluate(() => { document.getElementById('RichEdit3').dataset.fichier = ''; window.balsorine.montrerOnglet('TabSheet4'); });
      await page.waitForFunction(() => document.getElementById('RichEdit3').dataset.fichier === 'Cl_serv.pas');
    }
  }
  return true;
}

function motsCli(suite) {
  return suite.flatMap((a) => (a === 'intervalle' ? ['intervalle', String(Intervalle.client), Intervalle.texte] : [a]));
}

describe('les fichiers de la page sont ceux de balsorine-cli, octet pour octet', () => {
  for (const r of runs) {
    test(r.nom, async () => {
      const { page, erreurs } = await ouvrir(nav.contexte, serveur.adresse);
      await options(page, r.o);
      // The console first: the page must stop where it stops.
      const natif = cli(r.o, ['executer', ...motsCli(r.suite)]);
      const fatal = natif.statut === 3;
      if (r.fatal) assert.equal(fatal, true, 'ce run doit finir sur un arrêt fatal');
      let fini = await cliquer(page, '#BitBtn2');
      for (const action of r.suite) if (fini) fini = await suivreSuite(page, [action]);
      if (fatal) {
        assert.equal(fini, false, 'la page doit montrer l\'arrêt');
        assert.equal(await page.textContent('#TexteMessage'), natif.erreur.trim());
        assert.equal(await page.isVisible('#MessageRecommencer'), true);
        await page.click('#MessageOk');
        assert.equal(await page.isVisible('#Recommencer'), true);
        assert.equal(await page.isDisabled('#BitBtn2'), true);
      } else {
        assert.equal(fini, true, await page.textContent('#TexteMessage'));
        assert.equal(natif.statut, 0, natif.erreur);
      }
      const dansLaPage = await fichiersPage(page);
      assert.deepEqual(Object.keys(dansLaPage).sort(), Object.keys(natif.fichiers).sort());
      for (const nom of Object.keys(natif.fichiers)) assert.deepEqual(dansLaPage[nom], natif.fichiers[nom], nom);
      assert.equal(await evenementsPage(page), natif.evenements);
      if (fatal) {
        // « Recommencer » reloads the engine: a run goes through again.
        await page.click('#Recommencer');
        await page.waitForFunction(() => window.balsorinePret && document.body.dataset.etat === 'pret');
        await options(page, { cles: '100', ordre: 0, graine: G0 });
        assert.equal(await cliquer(page, '#BitBtn2'), true);
        assert.deepEqual(await fichiersPage(page), cli({ cles: '100', ordre: 0, graine: G0 }, ['executer']).fichiers);
      }
      assert.deepEqual(erreurs, []);
    });
  }
});

describe('ce que la page télécharge', () => {
  test('chaque fichier par son bouton, et « Tout télécharger » en une archive, aux octets du dossier', async () => {
    const { page } = await ouvrir(nav.contexte, serveur.adresse);
    const o = { cles: '1000', ordre: 1, graine: G0, trace: true };
    await options(page, o);
    await cliquer(page, '#BitBtn2');
    await page.evaluate(() => window.balsorine.montrerOnglet('TabSheet9'));
    const natif = cli(o, ['executer']);
    const { createHash } = await import('node:crypto');
    const { readFileSync } = await import('node:fs');
    for (const nom of ['d_fres.pas', 'fichier.pas', 'd_fdon1.pas']) {
      const [telechargement] = await Promise.all([
        page.waitForEvent('download'),
        page.click(`#ListeFichiers tr[data-nom="${nom}"] button.telecharger`),
      ]);
      assert.equal(telechargement.suggestedFilename(), nom);
      const octets = readFileSync(await telechargement.path());
      assert.equal(createHash('sha256').update(octets).digest('hex'), natif.fichiers[nom].sha, nom);
    }
    const [archive] = await Promise.all([page.waitForEvent('download'), page.click('#ToutTelecharger')]);
    assert.equal(archive.suggestedFilename(), 'balsorine.zip');
    const { unzipSync } = await import('fflate');
    const contenu = unzipSync(new Uint8Array(readFileSync(await archive.path())));
    assert.deepEqual(Object.keys(contenu).sort(), Object.keys(natif.fichiers).sort());
    for (const [nom, octets] of Object.entries(contenu))
      assert.equal(createHash('sha256').update(octets).digest('hex'), natif.fichiers[nom].sha, nom);
    const [journal] = await Promise.all([page.waitForEvent('download'), page.click('#TelechargerEvenements')]);
    assert.equal(readFileSync(await journal.path(), 'utf8'), natif.evenements);
  });
});
