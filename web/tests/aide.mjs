// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser tests share: a static server for build-web/ on
// 127.0.0.1, Debian's Chromium driven by playwright-core (never a
// downloaded browser), the native balsorine-cli to compare with, and the
// page's own steps (set the options, click, wait for the run).

import { createHash } from 'node:crypto';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const ici = dirname(fileURLToPath(import.meta.url));
export const racine = resolve(ici, '..', '..');

function premier(...chemins) { return chemins.find((c) => c && existsSync(c)); }

export const dossierWeb = premier(process.env.BALSORINE_WEB, join(racine, 'build-web'));
export const cheminCli = premier(process.env.BALSORINE_CLI, join(racine, 'build', 'cli', 'balsorine-cli'),
  join(racine, 'build-cli', 'cli', 'balsorine-cli'));

export function cheminChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const nom of ['chromium', 'chromium-browser']) {
    const r = spawnSync('sh', ['-c', `command -v ${nom}`], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error('Chromium introuvable sur le PATH (apt-get install chromium).');
}

// ---------------------------------------------------------------------------
// The static server. Every request is recorded, to show that the page asks
// for nothing but its own files.

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png', '.svg': 'image/svg+xml' };

export async function servir(dossier = dossierWeb) {
  if (!dossier || !existsSync(join(dossier, 'index.html')))
    throw new Error(`Pas de page construite dans ${dossier} : lancez scripts/web --construire.`);
  const demandes = [];
  const serveur = createServer((req, res) => {
    const chemin = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    demandes.push(chemin);
    const fichier = resolve(dossier, '.' + (chemin === '/' ? '/index.html' : chemin));
    if (!fichier.startsWith(resolve(dossier)) || !existsSync(fichier) || !statSync(fichier).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(fichier)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(readFileSync(fichier));
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  const adresse = `http://127.0.0.1:${serveur.address().port}/`;
  // The browser's kept-alive connections would hold the server (and the
  // tests) open.
  const fermer = () => new Promise((ok) => { serveur.close(ok); serveur.closeAllConnections(); });
  return { adresse, demandes, fermer };
}

// ---------------------------------------------------------------------------
// The browser.

export const drapeaux = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

// politique: keep the page's content security policy (the driver's waits
// for a condition evaluate text, which it forbids).
export async function navigateur({ largeur = 1280, hauteur = 800, politique = false } = {}) {
  const profil = mkdtempSync(join(tmpdir(), 'balsorine-chromium-'));
  const contexte = await chromium.launchPersistentContext(profil, {
    executablePath: cheminChromium(), headless: true, args: drapeaux, locale: 'fr-FR', acceptDownloads: true, bypassCSP: !politique,
    viewport: { width: largeur, height: hauteur },
  });
  // Anything that would leave the machine is refused and noted.
  const dehors = [];
  await contexte.route((url) => !/^(http:\/\/127\.0\.0\.1[:/]|data:|blob:)/.test(url.href), (route) => {
    dehors.push(route.request().url());
    return route.abort();
  });
  const fermer = async () => {
    await contexte.close();
    rmSync(profil, { recursive: true, force: true });
  };
  return { contexte, dehors, fermer, profil };
}

// Opens the page and waits for the engine; the time it took, in ms.
export async function ouvrir(contexte, adresse) {
  const page = contexte.pages()[0] || (await contexte.newPage());
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(String(e)));
  const debut = Date.now();
  await page.goto(adresse);
  await page.waitForFunction(() => window.balsorinePret === true || document.body.dataset.etat === 'arret', null, { timeout: 30000 });
  return { page, erreurs, pretEn: Date.now() - debut };
}

// ---------------------------------------------------------------------------
// The page's steps.

export async function options(page, { cles = '100', ordre = 0, trace = false, arbres = false, partition = false, doubles = false, graine = '' }) {
  await page.evaluate((o) => {
    const $ = (id) => document.getElementById(id);
    $('Edit1').value = o.cles;
    $('Graine').value = o.graine;
    document.querySelector(`input[name=ordre][value="${o.ordre}"]`).checked = true;
    $('CheckBox1').checked = o.trace;
    $('CheckBox2').checked = o.arbres;
    $('CheckBox3').checked = o.partition;
    $('CheckBox4').checked = o.doubles;
  }, { cles: String(cles), ordre, trace, arbres, partition, doubles, graine: String(graine) });
}

// Clicks a button and waits until its handler has finished, or shows a
// message box (a refusal, a fatal stop): true when it finished.
export async function cliquer(page, selecteur, { timeout = 180000 } = {}) {
  const avant = await page.evaluate(() => window.balsorine.fait);
  await page.click(selecteur);
  await page.waitForFunction((n) => window.balsorine.fait > n || document.getElementById('Message').open, avant, { timeout });
  return page.evaluate(() => !document.getElementById('Message').open);
}

export async function boutons(page) {
  return page.evaluate(() => Object.fromEntries(['BitBtn2', 'BitBtn6', 'BitBtn3', 'BitBtn7', 'BitBtn8']
    .map((id) => [id, !document.getElementById(id).disabled])));
}

// The message box's text, closed by its OK button.
export async function lireMessage(page, { fermer = true } = {}) {
  await page.waitForSelector('#Message[open]', { timeout: 120000 });
  const t = await page.textContent('#TexteMessage');
  if (fermer) await page.click('#MessageOk');
  return t;
}

// Clicks a button whose input is refused: the message's text, once the
// box is closed and the handler has finished.
export async function refus(page, selecteur) {
  const avant = await page.evaluate(() => window.balsorine.fait);
  await page.click(selecteur);
  const t = await lireMessage(page);
  await page.waitForFunction((n) => window.balsorine.fait > n, avant);
  return t;
}

const sha = (o) => createHash('sha256').update(o).digest('hex');

// Every file of the page's working folder: its size and the digest of the
// bytes that the worker gives for a download.
export async function fichiersPage(page) {
  return page.evaluate(async () => {
    const liste = await window.balsorine.demander({ action: 'fichiers' });
    const r = {};
    for (const f of liste.fichiers) {
      const o = await window.balsorine.demander({ action: 'octets', nom: f.nom });
      const d = await crypto.subtle.digest('SHA-256', o.octets);
      r[f.nom] = { taille: o.octets.length, sha: [...new Uint8Array(d)].map((b) => b.toString(16).padStart(2, '0')).join('') };
    }
    return r;
  });
}

export async function evenementsPage(page) {
  return page.evaluate(async () => new TextDecoder().decode((await window.balsorine.demander({ action: 'evenements' })).octets));
}

// ---------------------------------------------------------------------------
// The native console.

export function argumentsCli({ cles = '100', ordre = 0, trace = false, arbres = false, partition = false, doubles = false, graine }) {
  const a = ['--silencieux', '--graine', String(graine), '--cles', String(cles), '--ordre', ['aleatoires', 'croissant', 'decroissant'][ordre]];
  if (trace) a.push('--trace');
  if (arbres) a.push('--arbres');
  if (partition) a.push('--partition');
  if (doubles) a.push('--doubles');
  return a;
}

// Runs the console on the same options and actions in a fresh folder; its
// files (size, digest), event log, standard output and error, and status.
export function cli(opts, actions) {
  if (!cheminCli) throw new Error('balsorine-cli introuvable : scripts/build build, ou BALSORINE_CLI=chemin.');
  const travail = mkdtempSync(join(tmpdir(), 'balsorine-cli-'));
  const dossier = join(travail, 'travail');
  const journal = join(travail, 'evenements.jsonl');
  const r = spawnSync(cheminCli, [...argumentsCli(opts), '--dossier', dossier, '--evenements', journal, ...actions],
    { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  const fichiers = {};
  if (existsSync(dossier))
    for (const nom of readdirSync(dossier)) {
      // The console's lock of its working folder, not a file of a run.
      if (nom === '.balsorine.verrou') continue;
      const o = readFileSync(join(dossier, nom));
      fichiers[nom] = { taille: o.length, sha: sha(o) };
    }
  const evenements = existsSync(journal) ? readFileSync(journal, 'utf8') : '';
  rmSync(travail, { recursive: true, force: true });
  return { fichiers, evenements, sortie: r.stdout, erreur: r.stderr, statut: r.status };
}

export function version() {
  return execFileSync(cheminCli, ['--version'], { encoding: 'utf8' }).trim();
}

export { sha };
