// SPDX-License-Identifier: GPL-3.0-or-later
// The range query on a fixed file. The file is built once, by an execution
// run of 300 keys from a fixed seed; then each input is the dialog's text
// (all bytes but the first) and the client (first byte, 1..4):
//  - the text is refused with the dialog's message for it (empty text, no
//    hyphen), or
//  - the query ends with an answer in "d_freq.pas" that lists, in ascending
//    order, exactly the keys of the file from the lower key to the upper key,
//    or with ErreurCle (a lower key that no server can hold);
//  - no other file changes ("fichier.pas", "d_fdon1.pas", "d_fres.pas",
//    "d_notes.pas" keep their bytes). The client images may be corrected by
//    the addressing; they are put back before each input so that an input
//    always meets the same state.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/services_console.h"
#include "commun.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/noms_fichiers.h"
#include "runs/execution.h"
#include "runs/intervalle.h"

using namespace balsorine;

namespace {

const char* const Fichiers[] = {"fichier.pas", "d_fdon1.pas", "d_fres.pas", "d_notes.pas"};

struct Fixe {
  std::vector<std::string> octets;  // content of each file of Fichiers
  std::set<std::string> cles;       // the keys of the file
  Tab1Variable<TImage> images{MaxClients};
};

const Fixe& Preparer() {
  static const Fixe fixe = [] {
    fuzz::DossierTravail("requete");
    InstallerServicesConsole();
    FixerGraine(20240611u);
    Etat.Reglages.NbClesGenerees = 300;
    Etat.Reglages.OrdreInsertion = 0;
    Etat.Reglages.Trace = false;
    Etat.Reglages.VerifArbres = Etat.Reglages.VerifPartition = false;
    Etat.Reglages.VerifDoubles = false;
    Executer();
    Fixe f;
    for (const char* nom : Fichiers) f.octets.push_back(fuzz::LireOctets(CheminDe(nom)));
    const std::string donnees = f.octets[1];
    size_t d = 0;
    while (d < donnees.size()) {
      size_t e = donnees.find("\r\n", d);
      if (e == std::string::npos) e = donnees.size();
      const std::string ligne = donnees.substr(d, e - d);
      const size_t blanc = ligne.find(' ');
      if (blanc != std::string::npos) f.cles.insert(ligne.substr(blanc + 1, LongueurCle));
      d = e + 2;
    }
    fuzz::Exiger(f.cles.size() > 200, "fichier de départ incomplet");
    fuzz::Exiger(Etat.DernierServeur > 50, "fichier de départ trop petit");
    f.images = Etat.Clients;
    return f;
  }();
  return fixe;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Fixe& fixe = Preparer();
  if (size == 0) return 0;
  const int client = 1 + data[0] % 4;
  const std::string_view texte(reinterpret_cast<const char*>(data) + 1, size - 1);
  Etat.Clients = fixe.images;

  std::string CleDebut = "inchangée", CleFin = "inchangée";
  const auto refus = DecouperRequete(texte, CleDebut, CleFin);
  if (refus) {
    if (texte.empty())
      fuzz::Exiger(*refus == MessageRequeteVide, "texte vide refusé avec « " + *refus + " »");
    else
      fuzz::Exiger(*refus == MessageSyntaxe && texte.find('-') == std::string_view::npos,
                   "texte refusé avec « " + *refus + " »");
    fuzz::Exiger(CleDebut == "inchangée" && CleFin == "inchangée", "clés changées par un refus");
    return 0;
  }
  const size_t tiret = texte.find('-');
  fuzz::Exiger(tiret != std::string_view::npos && CleDebut == texte.substr(0, tiret) &&
                   CleFin == texte.substr(tiret + 1),
               "texte mal coupé au premier tiret");

  std::error_code ec;
  std::filesystem::remove(CheminDe(NomRequete), ec);
  bool repondu = true;
  try {
    RequeteIntervalle(client, CleDebut, CleFin);
  } catch (const ErreurCle&) {
    repondu = false;  // a lower key outside the key space: a clean refusal
  } catch (const ArretFatal& e) {
    fuzz::Defaut("arrêt fatal d'une requête : " + e.TexteBoite);
  } catch (const std::exception& e) {
    fuzz::Defaut(std::string("erreur d'une requête : ") + e.what());
  }

  for (size_t i = 0; i < std::size(Fichiers); ++i)
    fuzz::Exiger(fuzz::MemeOctets(CheminDe(Fichiers[i]), fixe.octets[i]),
                 std::string("fichier changé par une requête : ") + Fichiers[i]);
  fuzz::Exiger(!Etat.FichierTrace.Ouvert(), "fichier de trace laissé ouvert par une requête");
  if (!repondu) return 0;

  fuzz::Exiger(std::filesystem::exists(CheminDe(NomRequete)), "pas de réponse dans d_freq.pas");
  const std::vector<std::string> listees = fuzz::ClesListees(fuzz::LireOctets(CheminDe(NomRequete)));
  std::vector<std::string> attendues;
  if (CleDebut <= CleFin)
    for (auto it = fixe.cles.lower_bound(CleDebut); it != fixe.cles.end() && *it <= CleFin; ++it)
      attendues.push_back(*it);
  if (listees != attendues) {
    std::string r = "réponse de " + std::to_string(listees.size()) + " clés au lieu de " +
                    std::to_string(attendues.size()) + " pour [" + CleDebut + ", " + CleFin + "], client " +
                    std::to_string(client);
    fuzz::Defaut(r);
  }
  return 0;
}
