// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the page, drawn in SVG from what the engine's models
// give: the message chart and the two images of "Chemin d'une clé", the
// partition strip and the curves of "Graphiques" and of the experiment and
// study results. Nothing here decides where a lane, a node or a segment goes:
// the models place them, these functions only scale them to pixels.
//
// Each picture can be saved as SVG (its own text) or PNG (the SVG drawn
// into a canvas at twice its size).

const NS = 'http://www.w3.org/2000/svg';
export const Encre = '#1e2a3c';
const Avenir = '#bec4d0';
const Courant = '#2560d8';
const Marques = { ajoute: '#28aa50', modifie: '#e67e22', disparu: '#c83c46' };
const CouleursServeurs = ['#4285d6', '#e67e22', '#2ea05a', '#c83c46', '#8e5ac8', '#1eaaaa', '#d7aa1e', '#dc5aa0',
  '#78823c', '#5a6e8c'];
const Remplissage = ['#dee4ee', '#b2caf3', '#7aa2e8', '#467ad6', '#1c4aaa'];
export const CouleursOrdres = ['#2560d8', '#e67e22', '#2ea05a'];
// One colour per curve of studies (per capacity), as the window's.
export const CouleursGroupes = ['#2560d8', '#c84030', '#228b54', '#8e5ac8', '#e67e22', '#1eaaaa', '#78823c', '#dc5aa0'];
const Police = 'DejaVu Sans, Verdana, sans-serif';

export function couleurServeur(n) { return n < 0 ? '#fafafa' : CouleursServeurs[n % CouleursServeurs.length]; }

function el(nom, attributs = {}, parent = null) {
  const e = document.createElementNS(NS, nom);
  for (const [k, v] of Object.entries(attributs)) e.setAttribute(k, v);
  if (parent) parent.append(e);
  return e;
}
function texte(parent, x, y, t, attributs = {}) {
  const e = el('text', { x, y, 'font-family': Police, 'font-size': 11, fill: Encre, ...attributs }, parent);
  e.textContent = t;
  return e;
}
function svgDe(largeur, hauteur, titre) {
  const svg = el('svg', { xmlns: NS, width: largeur, height: hauteur, viewBox: `0 0 ${largeur} ${hauteur}` });
  el('rect', { x: 0, y: 0, width: largeur, height: hauteur, fill: '#ffffff' }, svg);
  if (titre) el('title', {}, svg).textContent = titre;
  return svg;
}

// ---------------------------------------------------------------------------
// The message chart: one column per lane, one row per step.

const LargeurCouloir = 150, HautEntete = 34, HauteurEtape = 34, Marge = 16;

export function dessinerDiagramme(d, etapeCourante, surEtape) {
  const n = d.couloirs.length;
  const largeur = Marge * 2 + n * LargeurCouloir;
  const hauteur = HautEntete + d.etapes.length * HauteurEtape + Marge;
  const svg = svgDe(largeur, hauteur, 'Messages du chemin');
  const xCouloir = (i) => Marge + i * LargeurCouloir + LargeurCouloir / 2;
  el('defs', {}, svg).innerHTML =
    `<marker id="pointe-avenir" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="8" markerHeight="8" orient="auto-start-reverse"><path d="M0,0L10,5L0,10z" fill="${Avenir}"/></marker>` +
    `<marker id="pointe-passe" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="8" markerHeight="8" orient="auto-start-reverse"><path d="M0,0L10,5L0,10z" fill="${Encre}"/></marker>` +
    `<marker id="pointe-courant" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="8" markerHeight="8" orient="auto-start-reverse"><path d="M0,0L10,5L0,10z" fill="${Courant}"/></marker>`;
  d.couloirs.forEach((c, i) => {
    const x = xCouloir(i);
    const fond = c.genre === 'client' ? '#283c6e' : c.genre === 'serveur' ? couleurServeur(c.numero) : '#6e7480';
    el('line', { x1: x, y1: HautEntete, x2: x, y2: hauteur - Marge / 2, stroke: '#c8ceda', 'stroke-dasharray': '4 3' }, svg);
    el('rect', { x: x - LargeurCouloir / 2 + 6, y: 6, width: LargeurCouloir - 12, height: 22, rx: 4, fill: fond }, svg);
    texte(svg, x, 21, c.titre, { 'text-anchor': 'middle', fill: '#ffffff', 'font-weight': 'bold' });
  });
  d.etapes.forEach((e) => {
    const y = HautEntete + (e.numero - 0.5) * HauteurEtape;
    const etat = e.numero === etapeCourante ? 'courant' : e.numero < etapeCourante ? 'passe' : 'avenir';
    const couleur = etat === 'courant' ? Courant : etat === 'passe' ? Encre : Avenir;
    const g = el('g', { class: `etape ${etat}`, 'data-numero': e.numero, cursor: 'pointer' }, svg);
    el('title', {}, g).textContent = e.phrase;
    if (etat === 'courant')
      el('rect', { x: 2, y: y - HauteurEtape / 2 + 2, width: largeur - 4, height: HauteurEtape - 4, fill: 'rgba(37,96,216,0.09)', rx: 3 }, g);
    const x1 = xCouloir(e.de), x2 = xCouloir(e.vers);
    if (e.genre === 'note') {
      const w = Math.min(LargeurCouloir - 8, 12 + 6.4 * [...e.libelle].length);
      el('rect', { x: x1 - w / 2, y: y - 10, width: w, height: 20, rx: 3, fill: etat === 'avenir' ? '#fafafa' : '#fff6d2', stroke: couleur }, g);
      texte(g, x1, y + 4, e.libelle, { 'text-anchor': 'middle', fill: couleur, 'font-size': 10.5 });
      texte(g, x1 - w / 2 - 4, y + 4, String(e.numero), { 'text-anchor': 'end', fill: couleur, 'font-weight': 'bold' });
    } else {
      const sens = x2 >= x1 ? 1 : -1;
      el('line', { x1: x1 + sens * 4, y1: y + 4, x2: x2 - sens * 4, y2: y + 4, stroke: couleur, 'stroke-width': etat === 'courant' ? 2.2 : 1.4,
        'stroke-dasharray': e.genre === 'diffusion' ? '6 3' : 'none', 'marker-end': `url(#pointe-${etat})` }, g);
      const xm = (x1 + x2) / 2;
      texte(g, xm, y - 2, `${e.numero}. ${e.libelle}`, { 'text-anchor': 'middle', fill: couleur, 'font-size': 10.5 });
    }
    if (surEtape) g.addEventListener('click', () => surEtape(e.numero));
  });
  return svg;
}

// The y of a step's row, to scroll it into view.
export function yEtape(numero) { return HautEntete + (numero - 0.5) * HauteurEtape; }

// ---------------------------------------------------------------------------
// A client's image as a tree: x in leaf slots, y by depth, as placed by the
// model.

const PasFeuille = 34, PasProfondeur = 46, Rayon = 12, HautTitre = 26;

export function dessinerArbre(arbre, titre) {
  const largeur = Math.max(220, Marge * 2 + Math.max(1, arbre.nbFeuilles) * PasFeuille);
  const hauteur = HautTitre + Marge + (arbre.profondeur + 1) * PasProfondeur + 12;
  const svg = svgDe(largeur, hauteur, titre);
  texte(svg, 8, 17, titre, { 'font-weight': 'bold' });
  const centre = (n) => [Marge + PasFeuille / 2 + n.x * PasFeuille, HautTitre + Marge + n.profondeur * PasProfondeur];
  const noeuds = arbre.noeuds;
  for (const n of noeuds) {
    if (n.parent < 0) continue;
    const [x1, y1] = centre(noeuds[n.parent]), [x2, y2] = centre(n);
    el('line', { x1, y1, x2, y2, stroke: '#7887a0', 'stroke-width': 1 }, svg);
  }
  for (const n of noeuds) {
    const [x, y] = centre(n);
    const g = el('g', { class: `noeud marque-${n.marque}${n.cle ? ' cle' : ''}` }, svg);
    el('title', {}, g).textContent = n.feuille ? `Feuille ${n.chemin} -> ${n.adresse < 0 ? 'nil' : n.adresse}` : n.chemin;
    if (n.parent < 0) { el('circle', { cx: x, cy: y, r: 3, fill: Encre }, g); continue; }
    if (n.marque !== 'aucune')
      el('circle', { cx: x, cy: y, r: Rayon + 4, fill: 'none', stroke: Marques[n.marque], 'stroke-width': 3,
        'stroke-dasharray': n.marque === 'disparu' ? '2 3' : 'none', class: 'anneau' }, g);
    if (n.feuille) {
      el('rect', { x: x - Rayon, y: y - Rayon * 0.8, width: 2 * Rayon, height: 1.6 * Rayon, rx: 3, fill: couleurServeur(n.adresse),
        stroke: n.cle ? Courant : '#5a6578', 'stroke-width': n.cle ? 2 : 0.8 }, g);
      texte(g, x, y + 4, n.adresse < 0 ? 'nil' : String(n.adresse), { 'text-anchor': 'middle', 'font-weight': 'bold',
        'font-size': n.adresse < 0 ? 9 : 11, fill: n.adresse < 0 ? '#6e6e6e' : '#ffffff' });
      if (n.cle) el('path', { d: `M${x},${y + Rayon + 2}l-5,8h10z`, fill: Courant }, g);
    } else {
      el('circle', { cx: x, cy: y, r: Rayon, fill: '#fff6d2', stroke: Encre, 'stroke-width': 0.8 }, g);
      texte(g, x, y + 4.5, n.digit, { 'text-anchor': 'middle', 'font-weight': 'bold', 'font-size': 12 });
    }
  }
  return svg;
}

// The x (in pixels) of the node the eye should go to: the first marked one,
// else the key's leaf, else the root.
export function xRemarquable(arbre) {
  const n = arbre.noeuds.find((m) => m.marque !== 'aucune') || arbre.noeuds.find((m) => m.cle) || arbre.noeuds[0];
  return n ? Marge + PasFeuille / 2 + n.x * PasFeuille : 0;
}

// ---------------------------------------------------------------------------
// The partition strip: the segments on the key axis 0..1, each as high as
// its bucket is full; the ranges kept without keys hatched.

export function dessinerPartition(segments, titre, lettres, largeur = 900) {
  const hauteur = 150, gauche = 34, droite = largeur - 12, haut = 30, bas = 118, h = bas - haut;
  const svg = svgDe(largeur, hauteur, titre);
  el('defs', {}, svg).innerHTML =
    '<pattern id="hachure" width="6" height="6" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">' +
    '<rect width="6" height="6" fill="#f3ead8"/><line x1="0" y1="0" x2="0" y2="6" stroke="#b49b6e" stroke-width="2"/></pattern>';
  texte(svg, 8, 18, titre, { 'font-weight': 'bold', 'font-size': 12 });
  const col = (t) => gauche + t * (droite - gauche);
  const niveau = (k) => bas - (h * k) / 4;
  el('rect', { x: gauche, y: haut, width: droite - gauche, height: h, fill: '#fbfcfe' }, svg);
  for (let k = 0; k <= 4; k++) {
    if (k > 0) el('line', { x1: gauche, y1: niveau(k), x2: droite, y2: niveau(k), stroke: '#e2e7f0', 'stroke-dasharray': '1 2' }, svg);
    texte(svg, gauche - 5, niveau(k) + 3, String(k), { 'text-anchor': 'end', 'font-size': 9, fill: '#646e82' });
  }
  const limites = segments.length * 4 <= droite - gauche;
  for (const s of segments) {
    const x0 = col(s.debut), x1 = col(s.fin);
    const g = el('g', { class: s.intervalle > 1 ? 'garde' : 'segment' }, svg);
    el('title', {}, g).textContent = `Serveur ${s.serveur}, intervalle ${s.intervalle} : ]${s.inf} , ${s.sup}]` +
      (s.intervalle > 1 ? '\ngardé sans clé' : s.cles.length ? `\n${s.cles.length} clé${s.cles.length > 1 ? 's' : ''} : ${s.cles.join(', ')}` : '\ncase vide');
    if (s.intervalle > 1) {
      let a = x0, b = x1;
      if (b - a < 3) { a = Math.min(Math.max((a + b) / 2 - 1.5, gauche), droite - 3); b = a + 3; }
      el('rect', { x: a, y: haut, width: b - a, height: h, fill: 'url(#hachure)', stroke: '#a08a64', 'stroke-width': 0.6 }, g);
      continue;
    }
    if (x1 <= x0) continue;
    const k = Math.min(4, s.cles.length);
    el('rect', { x: x0, y: haut, width: x1 - x0, height: h, fill: Remplissage[k], 'fill-opacity': 0.22 }, g);
    const y = k === 0 ? bas - 2 : niveau(k);
    el('rect', { x: x0, y, width: x1 - x0, height: bas - y, fill: Remplissage[k] }, g);
    if (x0 > gauche && (limites || x1 - x0 >= 4)) el('line', { x1: x0, y1: haut, x2: x0, y2: bas, stroke: '#ffffff' }, g);
    const numero = String(s.serveur);
    if (x1 - x0 >= numero.length * 6.5 + 4)
      texte(g, (x0 + x1) / 2, haut + 11, numero, { 'text-anchor': 'middle', 'font-size': 9.5, 'font-weight': 'bold',
        fill: niveau(k) < haut + 12 ? '#ffffff' : Encre });
  }
  el('rect', { x: gauche, y: haut, width: droite - gauche, height: h, fill: 'none', stroke: '#96a0b4' }, svg);
  for (const l of lettres || []) {
    const x0 = col(l.debut), x1 = col(l.fin);
    el('line', { x1: x0, y1: bas, x2: x0, y2: bas + 3, stroke: '#465064' }, svg);
    texte(svg, (x0 + x1) / 2, bas + 14, l.lettre, { 'text-anchor': 'middle', 'font-size': 10, fill: '#465064' });
  }
  return svg;
}

// ---------------------------------------------------------------------------
// A line chart with value axes from 0: the convergence curve and the charts
// of an experiment's results.
//   series: [{nom, couleur, points: [[x, y]...], tirets, bande: [[x, min, max]...]}]

function pasRond(max, cible) {
  const brut = max / cible;
  const p = Math.pow(10, Math.floor(Math.log10(brut)));
  for (const f of [1, 2, 5, 10]) if (brut <= f * p) return f * p;
  return 10 * p;
}

export function dessinerCourbes({ titre, axeX, axeY, series, phrase, largeur = 560, hauteur = 300, legende = true }) {
  const svg = svgDe(largeur, hauteur, titre);
  const g0 = 56, d0 = largeur - (legende ? 150 : 16), h0 = 30, b0 = hauteur - 44;
  texte(svg, largeur / 2, 18, titre, { 'text-anchor': 'middle', 'font-weight': 'bold', 'font-size': 12.5 });
  let xMax = 0, yMax = 0;
  for (const s of series) {
    for (const [x, y] of s.points) { xMax = Math.max(xMax, x); yMax = Math.max(yMax, y); }
    for (const [x, , y] of s.bande || []) { xMax = Math.max(xMax, x); yMax = Math.max(yMax, y); }
  }
  if (xMax === 0) xMax = 100;
  if (yMax === 0) yMax = 10;
  const pasX = Math.max(1, pasRond(xMax, 6)), pasY = pasRond(yMax * 1.08, 5);
  const xFin = xMax * 1.04, yFin = Math.ceil((yMax * 1.08) / pasY) * pasY;
  const X = (x) => g0 + (x / xFin) * (d0 - g0), Y = (y) => b0 - (y / yFin) * (b0 - h0);
  el('rect', { x: g0, y: h0, width: d0 - g0, height: b0 - h0, fill: '#ffffff', stroke: '#96a0b4' }, svg);
  const decimales = yFin >= 10 ? 0 : 1;
  for (let y = 0; y <= yFin + 1e-9; y += pasY) {
    el('line', { x1: g0, y1: Y(y), x2: d0, y2: Y(y), stroke: '#e4e8f0' }, svg);
    texte(svg, g0 - 5, Y(y) + 3.5, y.toFixed(decimales).replace('.', ','), { 'text-anchor': 'end', 'font-size': 10, fill: '#505a6e' });
  }
  for (let x = 0; x <= xFin; x += pasX) {
    el('line', { x1: X(x), y1: h0, x2: X(x), y2: b0, stroke: '#e4e8f0' }, svg);
    texte(svg, X(x), b0 + 14, String(Math.round(x)), { 'text-anchor': 'middle', 'font-size': 10, fill: '#505a6e' });
  }
  texte(svg, (g0 + d0) / 2, hauteur - 10, axeX, { 'text-anchor': 'middle', 'font-size': 11 });
  texte(svg, 14, (h0 + b0) / 2, axeY, { 'text-anchor': 'middle', 'font-size': 11, transform: `rotate(-90 14 ${(h0 + b0) / 2})` });
  let ligneLegende = 0;
  for (const s of series) {
    if (s.bande && s.bande.length) {
      const haut = s.bande.map(([x, , max]) => `${X(x)},${Y(max)}`);
      const bas = s.bande.slice().reverse().map(([x, min]) => `${X(x)},${Y(min)}`);
      el('polygon', { points: [...haut, ...bas].join(' '), fill: s.couleur, 'fill-opacity': 0.2, stroke: s.couleur, 'stroke-opacity': 0.5 }, svg);
    }
    if (!s.points.length) continue;
    el('polyline', { points: s.points.map(([x, y]) => `${X(x)},${Y(y)}`).join(' '), fill: 'none', stroke: s.couleur,
      'stroke-width': s.epaisseur || 2, 'stroke-dasharray': s.tirets ? '6 4' : 'none', class: 'courbe' }, svg);
    if (s.points.length < 40)
      for (const [x, y] of s.points) el('circle', { cx: X(x), cy: Y(y), r: 2.5, fill: s.couleur }, svg).append(
        Object.assign(el('title'), { textContent: s.infobulle ? s.infobulle(x, y) : `${x} ; ${y}` }));
    if (legende && s.nom) {
      const y = h0 + 10 + ligneLegende++ * 18;
      el('line', { x1: d0 + 10, y1: y, x2: d0 + 30, y2: y, stroke: s.couleur, 'stroke-width': 2, 'stroke-dasharray': s.tirets ? '6 4' : 'none' }, svg);
      texte(svg, d0 + 35, y + 4, s.nom, { 'font-size': 10.5 });
    }
  }
  if (phrase) texte(svg, g0 + 8, h0 + 16, phrase, { 'font-size': 11, fill: '#465064' });
  return svg;
}

// A line chart on axes laid out by a model (the charts of studies): each
// axis {titre, log, min, max, graduations}, linear or logarithmic (base
// 10); the marks are the model's, the 2 to 9 of each decade drawn fainter
// on a logarithmic axis. Series as for dessinerCourbes, plus enLegende
// (false: drawn, not named in the legend).

function nombreAxe(v) {
  if (Number.isInteger(v)) return String(v);
  const decimales = Math.min(6, Math.max(1, -Math.floor(Math.log10(Math.abs(v)))));
  return v.toFixed(decimales).replace('.', ',');
}

function echelle(axe, debut, fin) {
  if (axe.log) {
    const a = Math.log10(axe.min), b = Math.log10(axe.max);
    return (v) => debut + ((Math.log10(v) - a) / (b - a)) * (fin - debut);
  }
  return (v) => debut + ((v - axe.min) / (axe.max - axe.min)) * (fin - debut);
}

// The 2 to 9 of each decade inside the axis.
function intermediaires(axe) {
  const r = [];
  if (!axe.log) return r;
  for (let p = axe.min; p < axe.max; p *= 10)
    for (let k = 2; k <= 9; k++) if (p * k < axe.max) r.push(p * k);
  return r;
}

export function dessinerCourbesAxes({ titre, x, y, series, largeur = 600, hauteur = 320 }) {
  const legende = series.some((s) => s.nom && s.enLegende !== false);
  const svg = svgDe(largeur, hauteur, titre);
  const g0 = 62, d0 = largeur - (legende ? 150 : 16), h0 = 30, b0 = hauteur - 44;
  texte(svg, largeur / 2, 18, titre, { 'text-anchor': 'middle', 'font-weight': 'bold', 'font-size': 12.5 });
  const X = echelle(x, g0, d0), Y = echelle(y, b0, h0);
  el('rect', { x: g0, y: h0, width: d0 - g0, height: b0 - h0, fill: '#ffffff', stroke: '#96a0b4' }, svg);
  for (const v of intermediaires(x)) el('line', { x1: X(v), y1: h0, x2: X(v), y2: b0, stroke: '#f2f4f8', class: 'intermediaire' }, svg);
  for (const v of intermediaires(y)) el('line', { x1: g0, y1: Y(v), x2: d0, y2: Y(v), stroke: '#f2f4f8', class: 'intermediaire' }, svg);
  for (const v of y.graduations) {
    el('line', { x1: g0, y1: Y(v), x2: d0, y2: Y(v), stroke: '#e4e8f0' }, svg);
    texte(svg, g0 - 5, Y(v) + 3.5, nombreAxe(v), { 'text-anchor': 'end', 'font-size': 10, fill: '#505a6e', class: 'graduation-y' });
  }
  for (const v of x.graduations) {
    el('line', { x1: X(v), y1: h0, x2: X(v), y2: b0, stroke: '#e4e8f0' }, svg);
    texte(svg, X(v), b0 + 14, nombreAxe(v), { 'text-anchor': 'middle', 'font-size': 10, fill: '#505a6e', class: 'graduation-x' });
  }
  texte(svg, (g0 + d0) / 2, hauteur - 10, x.titre, { 'text-anchor': 'middle', 'font-size': 11 });
  texte(svg, 14, (h0 + b0) / 2, y.titre, { 'text-anchor': 'middle', 'font-size': 11, transform: `rotate(-90 14 ${(h0 + b0) / 2})` });
  let ligneLegende = 0;
  for (const s of series) {
    if (s.bande && s.bande.length) {
      const haut = s.bande.map(([px, , max]) => `${X(px)},${Y(max)}`);
      const bas = s.bande.slice().reverse().map(([px, min]) => `${X(px)},${Y(min)}`);
      el('polygon', { points: [...haut, ...bas].join(' '), fill: s.couleur, 'fill-opacity': 0.2, stroke: s.couleur, 'stroke-opacity': 0.5, class: 'bande' }, svg);
    }
    if (!s.points.length) continue;
    el('polyline', { points: s.points.map(([px, py]) => `${X(px)},${Y(py)}`).join(' '), fill: 'none', stroke: s.couleur,
      'stroke-width': 2, 'stroke-dasharray': s.tirets ? '6 4' : 'none', class: 'courbe', 'data-nom': s.nom }, svg);
    // A point for each row: a mark when they are few, else an invisible
    // target for its text under the mouse (up to a thousand).
    const peu = s.points.length < 40;
    if (s.points.length <= 1000) for (const [px, py] of s.points)
      el('circle', { cx: X(px), cy: Y(py), r: peu ? 2.5 : 3, fill: s.couleur, 'fill-opacity': peu ? 1 : 0 }, svg).append(
        Object.assign(el('title'), { textContent: s.infobulle ? s.infobulle(px, py) : `${px} ; ${py}` }));
    if (legende && s.nom && s.enLegende !== false) {
      const ly = h0 + 10 + ligneLegende++ * 18;
      el('line', { x1: d0 + 10, y1: ly, x2: d0 + 30, y2: ly, stroke: s.couleur, 'stroke-width': 2, 'stroke-dasharray': s.tirets ? '6 4' : 'none' }, svg);
      texte(svg, d0 + 35, ly + 4, s.nom, { 'font-size': 10.5, class: 'legende' });
    }
  }
  return svg;
}

// A picture with only a sentence (no data yet, or why there is none).
export function dessinerPhrase(phrase, largeur = 560, hauteur = 120) {
  const svg = svgDe(largeur, hauteur, phrase);
  texte(svg, 12, 30, phrase, { 'font-size': 12, fill: '#465064' });
  return svg;
}

// ---------------------------------------------------------------------------
// Saving.

export function texteSvg(svg) {
  return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(svg);
}

export async function blobPng(svg) {
  const largeur = Number(svg.getAttribute('width')), hauteur = Number(svg.getAttribute('height'));
  const url = URL.createObjectURL(new Blob([texteSvg(svg)], { type: 'image/svg+xml' }));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = largeur * 2;
    canvas.height = hauteur * 2;
    const c = canvas.getContext('2d');
    c.scale(2, 2);
    c.drawImage(image, 0, 0, largeur, hauteur);
    return await new Promise((ok) => canvas.toBlob(ok, 'image/png'));
  } finally {
    URL.revokeObjectURL(url);
  }
}
