// SPDX-License-Identifier: GPL-3.0-or-later
// Known study CSVs, shared by the tests of their reader, of the window and
// of the web bridge that draw them.
#pragma once

#include <string>

namespace balsorine::test {

// The columns of balsorine-cli etude, and one more at the end that the
// reader leaves alone (a file gathered from many studies may add some).
inline const std::string EnteteEtude =
    "phase,capacite,ordre,graine,clients,cles_inserees,cles_stockees,serveurs,chargement_cles_stockees,"
    "chargement_formule_execution,cles_echantillon,lectures_echantillon,ecritures_echantillon,lectures_par_cle,"
    "ecritures_par_cle,renvois,impasses,nils,multicast,algo_a,algo_b,transformations,noeuds_transferes,"
    "image_moyenne,image_max,duree_ms,conv_cles,conv_derniere_correction,conv_corrections,conv_noeuds,tranche\n";

// Capacity 4 over two seeds, capacity 50 over one with its convergence
// row, the rows of the studies mixed and the larger capacity first: at 10
// and 20 keys, capacity 4 gives (seed 1 ; seed 2)
//   load 62.50 ; 56.25 then 71.43 ; 79.17,
//   messages (14 + 12) / 10 ; (12 + 12) / 10 then 30 / 10 ; 28 / 10,
//   corrections (3 + 0) x 1000 / 10 ; 2 x 1000 / 10 then 8000 / 20 ; 6000 / 20,
//   images 3.50 / 4 ; 3.00 / 3 then 6.00 / 7 ; 5.50 / 6.
inline const std::string EtudeConnue = EnteteEtude +
    "insertion,50,aleatoires,1,4,10,10,1,20.00,20.00,10,10,10,1.00,1.00,0,0,0,0,0,0,0,0,1.00,1,0.01,,,,,1\n"
    "insertion,4,aleatoires,1,4,10,10,4,62.50,62.50,10,14,12,1.40,1.20,3,0,0,0,3,0,3,9,3.50,4,0.02,,,,,2\n"
    "insertion,4,aleatoires,2,4,10,9,4,56.25,62.50,10,12,12,1.20,1.20,2,0,0,0,2,0,2,7,3.00,3,0.02,,,,,3\n"
    "insertion,50,aleatoires,1,4,20,20,1,40.00,40.00,10,10,10,1.00,1.00,0,0,0,0,0,0,0,0,1.00,1,0.01,,,,,1\n"
    "convergence,50,aleatoires,1,4,20,20,1,40.00,40.00,20,20,0,1.00,0.00,0,0,0,0,0,0,0,0,1.00,1,0.01,20,0,0,1,1\n"
    "insertion,4,aleatoires,1,4,20,20,7,71.43,71.43,10,16,14,1.60,1.40,7,1,0,1,7,1,8,20,6.00,7,0.02,,,,,2\n"
    "insertion,4,aleatoires,2,4,20,19,6,79.17,83.33,10,18,10,1.80,1.00,5,1,0,1,5,1,6,15,5.50,6,0.02,,,,,3\n";

}  // namespace balsorine::test
