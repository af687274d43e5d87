// SPDX-License-Identifier: GPL-3.0-or-later
// A known experiment CSV, shared by the tests of its reader and of the
// window that draws it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests_commun.h"

namespace balsorine::test {

inline const std::string Entete =
    "cles,ordre,graine,serveurs,chargement,multicast,impasses,nils,algo_a,algo_b,transformations,"
    "noeuds_transferes,noeuds_client1,noeuds_client2,noeuds_client3,noeuds_client4,"
    "conv_transformations,conv_derniere_cle,conv_noeuds,statut\n";

// Nine cells over two key counts, three orders and two seeds: a search that
// stopped after a complete execution (its execution measures count), a stop
// text quoted with a comma and quotes, two cells stopped during the
// execution (no measure at all), and an order written before another.
inline const std::string Connu = Entete +
    "100,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n"
    "100,aleatoires,2,40,60.00,4,2,2,20,3,23,60,9,9,9,9,7,50,32,ok\n"
    "200,decroissant,1,,,,,,,,,,,,,,,,,max d'intervalles dépassé!!!\n"
    "200,aleatoires,1,50,100.00,0,0,0,30,0,30,70,9,9,9,9,9,150,40,ok\n"
    "200,aleatoires,2,70,71.43,10,5,5,40,2,42,80,9,9,9,9,,,,Débordement arbre\n"
    "100,croissant,1,25,100.00,5,0,5,50,5,55,90,9,9,9,9,11,99,20,ok\n"
    "100,croissant,2,,,,,,,,,,,,,,,,,\"texte, avec \"\"guillemets\"\"\"\n"
    "200,decroissant,2,,,,,,,,,,,,,,,,,max d'intervalles dépassé!!!\n"
    "100,decroissant,1,45,55.56,0,0,0,0,0,0,0,1,1,1,1,3,0,44,ok\n";

inline std::filesystem::path Ecrire(const DossierTemporaire& d, const char* nom, const std::string& contenu) {
  const std::filesystem::path p = d / nom;
  std::ofstream(p, std::ios::binary) << contenu;
  return p;
}

}  // namespace balsorine::test
