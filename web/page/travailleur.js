// The engine's thread: loads the WebAssembly module, passes the page's
// requests to it one at a time, and sends back its answers, the progress of
// the key generation, and the exact bytes of the working folder's files.
//
// Messages from the page: {id, demande} where demande is the module's JSON
// request, or one of the worker's own actions:
//   {action:"octets", nom}        the bytes of one file (transferred)
//   {action:"archive"}            the whole folder as one .zip (transferred)
// Answers: {id, reponse} (reponse as the module gives it), and, during a
// run, {genre:"progression", phase, fait, total}.

import creerBalsorine from './balsorine.js';
import { zipSync } from './fflate.js';

let appeler = null;
let module = null;
let dossier = '/travail';

const pret = (async () => {
  module = await creerBalsorine({
    progression(phase, fait, total) {
      postMessage({ genre: 'progression', phase, fait, total });
    },
    print() {},
    printErr() {},
  });
  const brut = module.cwrap('balsorine_appeler', 'string', ['string']);
  appeler = (demande) => JSON.parse(brut(JSON.stringify(demande)));
})();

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
  const contenu = {};
  for (const f of liste.fichiers) contenu[f.nom] = module.FS.readFile(`${dossier}/${f.nom}`);
  // The traces compress well; a quick level keeps the wait short.
  return { ok: true, octets: zipSync(contenu, { level: 1 }) };
}

function traiter(demande) {
  switch (demande.action) {
    case 'octets': return octets(demande.nom);
    case 'archive': return archive();
    default: return appeler(demande);
  }
}

onmessage = async (e) => {
  const { id, demande } = e.data;
  let reponse;
  try {
    await pret;
    reponse = traiter(demande);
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
};
