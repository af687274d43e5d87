// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/erreurs.h"

#include <cerrno>

#include "engine/etat.h"

namespace balsorine {

// Turns failures into French text and carries out the fatal stop. An ErreurES composes its message
// once, at construction, from the operation, the file and the text of the cause, and keeps the
// same parts as fields. The engine's negative causes share one switch with the errno values, and a
// number that is not listed is shown as it is. Arreter works on the global Etat: hook, trace and
// listener are served before the exception starts to unwind.
std::string TexteCause(int cause) {
  switch (cause) {
    case 0: return "";
    case ENOENT: return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM: return "accès refusé";
    case ENOSPC: return "plus de place sur le disque";
    case EDQUOT: return "quota de disque dépassé";
    case EFBIG: return "fichier trop grand";
    case EISDIR: return "c'est un dossier";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EROFS: return "système de fichiers en lecture seule";
    case EIO: return "erreur matérielle d'entrée-sortie";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case ENAMETOOLONG: return "nom trop long";
    case EEXIST: return "le fichier existe déjà";
    case EBUSY: return "fichier occupé";
    case ENOTEMPTY: return "dossier non vide";
    case EINVAL: return "argument invalide";
    case EBADF: return "fichier non ouvert";
    case CauseTronque: return "fichier tronqué ou incomplet";
    case CauseEndommage: return "fichier endommagé";
    case CauseLigneTropLongue: return "ligne trop longue";
    case CauseLien: return "c'est un lien symbolique, qui n'est pas suivi : rien n'est écrit hors du dossier de travail";
    case CauseLienPhysique:
      return "le fichier a d'autres noms (liens physiques) et n'est pas modifié : rien n'est écrit hors du dossier de "
             "travail";
    case CausePasFichier: return "ce n'est pas un fichier ordinaire";
    default: return "erreur système " + std::to_string(cause);
  }
}

std::string TexteVisible(std::string_view texte) {
  std::string v;
  v.reserve(texte.size());
  for (const char c : texte) {
    const auto u = static_cast<unsigned char>(c);
    // The test is made on the unsigned value: bytes from 0x80 up, such as those of a UTF-8
    // accented letter, pass unchanged, whereas as a signed char they would be negative and be
    // escaped.
    if (u >= 0x20 && u != 0x7F) {
      v += c;
      continue;
    }
    switch (c) {
      case '\0': v += "\\0"; break;
      case '\r': v += "\\r"; break;
      case '\n': v += "\\n"; break;
      case '\t': v += "\\t"; break;
      default: {
        static constexpr char chiffres[] = "0123456789ABCDEF";
        v += "\\x";
        // High half first, then low half: 0x1B gives 1 and 11, hence \x1B.
        v += chiffres[u >> 4];
        v += chiffres[u & 15];
      }
    }
  }
  return v;
}

namespace {
std::string Message(std::string_view operation, std::string_view fichier, int cause, std::string_view detail) {
  std::string m = "Erreur d'entrée-sortie : échec de l'opération « ";
  m += operation;
  m += " » sur le fichier « ";
  m += fichier;
  m += " »";
  // With cause 0 the whole parenthesis is dropped, detail included; the detail can then be read
  // from the Detail field but not in the message.
  if (cause != 0) {
    m += " (";
    m += TexteCause(cause);
    if (!detail.empty()) {
      m += " : ";
      m += detail;
    }
    m += ")";
  }
  m += ".";
  return m;
}
}  // namespace

ErreurES::ErreurES(std::string_view operation, std::string_view fichier, int cause, std::string_view detail)
    : std::runtime_error(Message(operation, fichier, cause, detail)),
      Operation(operation),
      Fichier(fichier),
      Cause(cause),
      Detail(detail) {}

void Arreter(const TArret& arret) {
  if (!arret.Message.empty() && Etat.Signaler) Etat.Signaler(std::string(arret.Message));
  if (!arret.LigneTrace.empty()) Etat.FichierTrace.Ligne(arret.LigneTrace);
  if (Etat.Evenements.Veut(TTypeEvenement::Arret)) {
    TEvenement e = NouvelEvenement(TTypeEvenement::Arret);
    e.Texte = arret.TexteBoite;
    Emettre(e);
  }
  // Closed before the throw, so the trace file no longer depends on where, or whether, the
  // exception is caught.
  Etat.FichierTrace.FermerSansErreur();
  throw ArretFatal(std::string(arret.TexteBoite));
}

}  // namespace balsorine
