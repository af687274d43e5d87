// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only text box that shows a text of any size by drawing only the
// lines in view: a run's trace can be tens of megabytes, and the page keeps
// it as the file's bytes (one byte per character, Windows-1252) with the
// start of each line, decoding a line only when it is shown.
//
// Positions count characters from 0 over the whole text, line ends
// included, as the window's boxes count them; the find moves a selection
// (start, length) through the text.

const decodeur1252 = new TextDecoder('windows-1252');

// The character of each byte, and the byte of each character that the code
// page has: a search text is turned into bytes to be found in the file.
const caracteres = decodeur1252.decode(Uint8Array.from({ length: 256 }, (_, i) => i));
const octetDe = new Map();
for (let i = 0; i < 256; i++) if (!octetDe.has(caracteres[i])) octetDe.set(caracteres[i], i);
// Lower case of each byte, for a search that ignores case.
const minuscule = Uint8Array.from({ length: 256 }, (_, i) => {
  const c = caracteres[i].toLowerCase();
  return c.length === 1 && octetDe.has(c) ? octetDe.get(c) : i;
});
const estMot = (c) => /[\p{L}\p{N}_]/u.test(c);

// Cuts the line ends (LF, with the CR before it) out of a text held as
// bytes or as a string.
function debutsDeLignes(longueur, code) {
  const debuts = [0];
  for (let i = 0; i < longueur; i++) if (code(i) === 10) debuts.push(i + 1);
  // A text that ends with its line end has no empty last line.
  if (debuts.length > 1 && debuts[debuts.length - 1] === longueur) debuts.pop();
  return Uint32Array.from(debuts);
}

export class SourceOctets {
  constructor(octets) {
    this.octets = octets;
    this.debuts = debutsDeLignes(octets.length, (i) => octets[i]);
  }
  get longueur() { return this.octets.length; }
  get nbLignes() { return this.octets.length === 0 ? 0 : this.debuts.length; }
  ligne(i) {
    let fin = i + 1 < this.debuts.length ? this.debuts[i + 1] : this.octets.length;
    const debut = this.debuts[i];
    if (fin > debut && this.octets[fin - 1] === 10) fin--;
    if (fin > debut && this.octets[fin - 1] === 13) fin--;
    return decodeur1252.decode(this.octets.subarray(debut, fin));
  }
  caractere(p) { return caracteres[this.octets[p]]; }
  chercher(texte, depuis, casse) {
    const aiguille = [];
    for (const c of texte) {
      if (!octetDe.has(c)) return -1;
      aiguille.push(octetDe.get(c));
    }
    const a = casse ? aiguille : aiguille.map((b) => minuscule[b]);
    const o = this.octets, n = a.length, fin = o.length - n;
    const premier = a[0];
    for (let i = depuis; i <= fin; i++) {
      if ((casse ? o[i] : minuscule[o[i]]) !== premier) continue;
      let j = 1;
      if (casse) { while (j < n && o[i + j] === a[j]) j++; }
      else { while (j < n && minuscule[o[i + j]] === a[j]) j++; }
      if (j === n) return i;
    }
    return -1;
  }
}

export class SourceLignes {
  constructor(lignes) {
    this.texte = lignes.length ? lignes.join('\n') + '\n' : '';
    this.debuts = debutsDeLignes(this.texte.length, (i) => this.texte.charCodeAt(i));
    this.basse = null;
  }
  get longueur() { return this.texte.length; }
  get nbLignes() { return this.texte.length === 0 ? 0 : this.debuts.length; }
  ligne(i) {
    const fin = i + 1 < this.debuts.length ? this.debuts[i + 1] - 1 : this.texte.length;
    return this.texte.slice(this.debuts[i], fin).replace(/\r$/, '');
  }
  caractere(p) { return this.texte[p]; }
  chercher(texte, depuis, casse) {
    if (casse) return this.texte.indexOf(texte, depuis);
    this.basse ??= this.texte.toLowerCase();
    return this.basse.indexOf(texte.toLowerCase(), depuis);
  }
}

// A large file of the working folder, read in the worker: the lines in
// view are asked for in blocks and kept for a while; the find runs there.
const Bloc = 256;
export class SourceDistante {
  constructor(demander, { poignee, nbLignes, longueur }) {
    this.demander = demander;
    this.poignee = poignee;
    this.nbLignesTexte = nbLignes;
    this.longueur = longueur;
    this.blocs = new Map();
    this.debutsConnus = new Map();
    this.surArrivee = null;
  }
  get nbLignes() { return this.nbLignesTexte; }
  ligne(i) {
    const b = Math.floor(i / Bloc);
    const bloc = this.blocs.get(b);
    if (bloc && bloc !== 'attente') return bloc[i - b * Bloc] ?? '';
    if (!bloc) {
      this.blocs.set(b, 'attente');
      this.demander({ action: 'lignesTexte', poignee: this.poignee, debut: b * Bloc, fin: (b + 1) * Bloc }).then((r) => {
        if (!r.ok) return;
        this.blocs.set(b, r.lignes);
        // Only the blocks near the view are kept.
        if (this.blocs.size > 16) for (const k of this.blocs.keys()) if (Math.abs(k - b) > 4) this.blocs.delete(k);
        this.surArrivee?.();
      });
    }
    return '';
  }
  async chercher(texte, depuis, casse, motEntier) {
    const r = await this.demander({ action: 'chercherTexte', poignee: this.poignee, texte, depuis, casse, motEntier });
    return r.ok ? r : { position: -1 };
  }
  fermer() { this.demander({ action: 'fermerTexte', poignee: this.poignee }); }
}

// The line holding a position (binary search over the line starts).
function ligneDe(debuts, p) {
  let bas = 0, haut = debuts.length - 1;
  while (bas < haut) {
    const m = (bas + haut + 1) >> 1;
    if (debuts[m] <= p) bas = m; else haut = m - 1;
  }
  return bas;
}

const HauteurLigne = 16;
// Chromium does not lay out a box much higher than this; a longer text
// scrolls in proportion.
const HauteurMax = 8_000_000;

export class VueTexte {
  constructor(element) {
    this.element = element;
    this.element.classList.add('vue-texte');
    this.espace = document.createElement('div');
    this.espace.className = 'espace';
    this.lignes = document.createElement('div');
    this.lignes.className = 'lignes';
    this.element.replaceChildren(this.espace, this.lignes);
    this.source = new SourceLignes([]);
    this.selection = { debut: 0, longueur: 0 };
    this.annonce = '';
    this.element.addEventListener('scroll', () => this.dessiner());
    new ResizeObserver(() => this.dessiner()).observe(this.element);
  }

  montrer(source, annonce = '') {
    if (this.source !== source) this.source.fermer?.();
    this.source = source;
    if (source.surArrivee !== undefined) source.surArrivee = () => { if (this.source === source) this.dessiner(); };
    this.annonce = annonce;
    this.selection = { debut: 0, longueur: 0 };
    this.element.scrollTop = 0;
    this.dessiner();
  }
  vider() { this.montrer(new SourceLignes([])); }

  // The whole text, for the tests and for a copy of a short text.
  texte() {
    const t = [];
    for (let i = 0; i < this.source.nbLignes; i++) t.push(this.source.ligne(i));
    return t;
  }

  hauteurs() {
    const pleine = this.source.nbLignes * HauteurLigne + 8;
    return { pleine, posee: Math.min(pleine, HauteurMax) };
  }

  dessiner() {
    const { pleine, posee } = this.hauteurs();
    this.espace.style.height = `${posee}px`;
    const vue = this.element.clientHeight || 300;
    const rapport = posee > vue && pleine > posee ? (pleine - vue) / (posee - vue) : 1;
    const haut = this.element.scrollTop * rapport;
    const premiere = Math.max(0, Math.floor(haut / HauteurLigne) - 2);
    const nombre = Math.ceil(vue / HauteurLigne) + 5;
    const derniere = Math.min(this.source.nbLignes, premiere + nombre);
    this.lignes.style.top = `${this.element.scrollTop + premiere * HauteurLigne - haut + 4}px`;
    const sel = this.selection;
    const ligneSel = sel.longueur > 0 ? sel.ligne : -1;
    const morceaux = [];
    for (let i = premiere; i < derniere; i++) {
      const div = document.createElement('div');
      const t = this.source.ligne(i);
      if (i === ligneSel) {
        const col = sel.colonne;
        const mark = document.createElement('mark');
        mark.textContent = t.slice(col, col + sel.longueur);
        div.append(t.slice(0, col), mark, t.slice(col + sel.longueur));
      } else {
        div.textContent = t || '\u200b';
      }
      morceaux.push(div);
    }
    if (this.annonce && premiere === 0) {
      const a = document.createElement('div');
      a.className = 'annonce';
      a.textContent = this.annonce;
      morceaux.unshift(a);
    }
    this.lignes.replaceChildren(...morceaux);
  }

  // Find next, downward: from the character after the selection start, so
  // that a match at the selection start is passed over. True when found.
  async chercher(texte, { casse = false, motEntier = false } = {}) {
    if (!texte) return false;
    const source = this.source;
    let depuis = this.selection.debut + 1;
    if (source instanceof SourceDistante) {
      const r = await source.chercher(texte, depuis, casse, motEntier);
      if (r.position < 0 || this.source !== source) return false;
      this.selection = { debut: r.position, longueur: texte.length, ligne: r.ligne, colonne: r.colonne };
      this.montrerSelection();
      return true;
    }
    for (;;) {
      const p = source.chercher(texte, depuis, casse);
      if (p < 0) return false;
      if (motEntier) {
        const avant = p > 0 ? source.caractere(p - 1) : ' ';
        const apres = p + texte.length < source.longueur ? source.caractere(p + texte.length) : ' ';
        if (estMot(avant) || estMot(apres)) { depuis = p + 1; continue; }
      }
      const ligne = ligneDe(source.debuts, p);
      this.selection = { debut: p, longueur: texte.length, ligne, colonne: p - source.debuts[ligne] };
      this.montrerSelection();
      return true;
    }
  }

  montrerSelection() {
    const ligne = this.selection.ligne;
    const { pleine, posee } = this.hauteurs();
    const vue = this.element.clientHeight || 300;
    const rapport = posee > vue && pleine > posee ? (pleine - vue) / (posee - vue) : 1;
    const haut = this.element.scrollTop * rapport;
    const y = ligne * HauteurLigne;
    if (y < haut || y > haut + vue - 2 * HauteurLigne)
      this.element.scrollTop = Math.max(0, (y - vue / 3) / rapport);
    this.dessiner();
    this.element.focus();
  }
}
