// SPDX-License-Identifier: GPL-3.0-or-later
// Working folders set up by an adversary, run as real processes: a link in
// a working file's place (to a file, a folder, nowhere), a second name of a
// file outside, a folder or a pipe in a file's place, and whatever lies
// where older versions kept their lock file. Nothing outside the working
// folder changes (a sentinel folder, its names, kinds and bytes compared
// before and after), and the status is the documented one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/console.h"
#include "engine/noms_fichiers.h"
#include "runs/verrou.h"
#include "tests_commun.h"

using namespace balsorine;
namespace fs = std::filesystem;

namespace {

using test::Resultat;

void Ecrire(const fs::path& p, const std::string& octets) { std::ofstream(p, std::ios::binary) << octets; }

// Every entry under a folder: its kind, and the bytes of a file or the
// target of a link.
std::map<std::string, std::string> Empreinte(const fs::path& d) {
  std::map<std::string, std::string> m;
  for (auto i = fs::recursive_directory_iterator(d); i != fs::recursive_directory_iterator(); ++i) {
    const fs::path& p = i->path();
    const std::string nom = fs::relative(p, d).string();
    if (i->is_symlink())
      m[nom] = "lien " + fs::read_symlink(p).string();
    else if (i->is_regular_file())
      m[nom] = "fichier " + test::LireOctets(p);
    else
      m[nom] = i->is_directory() ? "dossier" : "autre";
  }
  return m;
}

class DossiersHostiles : public ::testing::Test {
 protected:
  test::DossierTemporaire racine;
  fs::path Dans(const std::string& nom) const { return racine.Chemin() / nom; }

  void SetUp() override {
    const fs::path s = Dans("sentinelle");
    fs::create_directories(s / "sous");
    Ecrire(s / "victime", "à garder\r\n");
    Ecrire(s / "victime2", "à garder aussi\r\n");
    Ecrire(s / "sous" / "fichier.pas", "x");
  }

  // The whole command: every working file is written, the sort's included.
  // (3000 keys: the sort uses its run files 1 to 4.)
  Resultat Lancer(const fs::path& travail, const std::string& cles = "300") {
    return test::LancerConsole(racine.Chemin(), {"--dossier", travail.string(), "--graine", "5", "--cles", cles,
                                                 "--ordre", "croissant", "--silencieux", "executer", "verifier",
                                                 "intervalle", "1", "a-z", "rapport"},
                               "timeout 60");
  }
};

TEST_F(DossiersHostiles, RienNEstEcritHorsDuDossier) {
  const fs::path s = Dans("sentinelle");
  struct Genre {
    const char* nom;
    std::function<void(const fs::path&)> poser;
    const char* cause;
  };
  const Genre genres[] = {
      {"lien vers un fichier", [&](const fs::path& p) { fs::create_symlink(s / "victime", p); }, "lien symbolique"},
      {"lien relatif", [&](const fs::path& p) { fs::create_symlink("../sentinelle/victime", p); }, "lien symbolique"},
      {"lien vers un dossier", [&](const fs::path& p) { fs::create_symlink(s / "sous", p); }, "lien symbolique"},
      {"lien pendant", [&](const fs::path& p) { fs::create_symlink(s / "nouveau", p); }, "lien symbolique"},
      {"lien vers lui-même", [&](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "lien symbolique"},
      {"lien physique", [&](const fs::path& p) { fs::create_hard_link(s / "victime2", p); }, "liens physiques"},
      {"dossier", [&](const fs::path& p) { fs::create_directory(p); }, "c'est un dossier"},
      {"tube", [&](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "pas un fichier ordinaire"},
  };
  const char* noms[] = {NomFichierBlocs, NomDonnees, NomTraceExecution, NomTraceRecherche, NomNotes,
                        NomRequete,      NomRapport, NomResultatTri,    "Fichier1",        "Fichier4"};
  const auto avant = Empreinte(s);
  int n = 0;
  for (const Genre& g : genres) {
    for (const char* nom : noms) {
      SCOPED_TRACE(std::string(g.nom) + " : " + nom);
      const fs::path travail = Dans("t" + std::to_string(n++));
      fs::create_directories(travail);
      g.poser(travail / nom);
      const Resultat r = Lancer(travail, nom == std::string("Fichier4") ? "3000" : "300");
      EXPECT_EQ(r.statut, 2) << r.erreur;
      EXPECT_NE(r.erreur.find(std::string("sur le fichier « ") + nom + " »"), std::string::npos) << r.erreur;
      EXPECT_NE(r.erreur.find(g.cause), std::string::npos) << r.erreur;
      EXPECT_TRUE(Empreinte(s) == avant);
      fs::remove_all(travail);
    }
  }
}

// Where older versions kept their lock file, anything may lie: the lock is
// the folder's own, and the run goes on without touching it.
TEST_F(DossiersHostiles, LeVerrouNeDependDAucunFichier) {
  const fs::path s = Dans("sentinelle");
  const std::function<void(const fs::path&)> obstacles[] = {
      [](const fs::path& p) { fs::create_directory(p); },
      [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
      [&](const fs::path& p) { fs::create_symlink(s / "victime", p); },
      [](const fs::path& p) {
        Ecrire(p, "");
        fs::permissions(p, fs::perms::none);
      },
      [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
  };
  const auto avant = Empreinte(s);
  for (size_t i = 0; i < std::size(obstacles); ++i) {
    SCOPED_TRACE(i);
    const fs::path travail = Dans("v" + std::to_string(i));
    fs::create_directories(travail);
    obstacles[i](travail / NomFichierVerrou);
    const Resultat r = Lancer(travail);
    EXPECT_EQ(r.statut, 0) << r.erreur;
    EXPECT_TRUE(Empreinte(s) == avant);
  }
}

// A folder held by another process stays held whatever is done inside it:
// every name removed, made or replaced, the second run is refused.
TEST_F(DossiersHostiles, UnDossierTenuResteTenu) {
  const fs::path travail = Dans("tenu");
  fs::create_directories(travail);
  int pret[2], fin[2];
  ASSERT_EQ(::pipe(pret), 0);
  ASSERT_EQ(::pipe(fin), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pret[0]);
    ::close(fin[1]);
    VerrouDossier v;
    const char c = v.Prendre(travail) ? '1' : '0';
    (void)!::write(pret[1], &c, 1);
    char x;
    while (::read(fin[0], &x, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(pret[1]);
  ::close(fin[0]);
  char c = '0';
  ASSERT_EQ(::read(pret[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  const std::function<void()> gestes[] = {
      [] {},
      [&] { fs::create_directory(travail / NomFichierVerrou); },
      [&] { fs::remove_all(travail / NomFichierVerrou); },
      [&] { fs::create_symlink(NomFichierVerrou, travail / NomFichierVerrou); },
  };
  for (const auto& g : gestes) {
    g();
    const Resultat r = Lancer(travail);
    EXPECT_EQ(r.statut, 1) << r.erreur;
    EXPECT_NE(r.erreur.find("déjà utilisé par un autre programme Balsorine"), std::string::npos) << r.erreur;
    EXPECT_FALSE(fs::exists(travail / NomFichierBlocs));
  }
  ::close(fin[1]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(Lancer(travail).statut, 0);
}

// A folder whose lock cannot be taken is refused (status 1), never run
// without it: here a path the system cannot open for its length.
TEST_F(DossiersHostiles, VerrouImpossibleRefuse) {
  VerrouDossier v;
  const std::string long_(5000, 'a');
  EXPECT_FALSE(v.Prendre(Dans(long_)));
  EXPECT_FALSE(v.Occupe());
  EXPECT_NE(v.Message().find("ne peut pas être verrouillé"), std::string::npos) << v.Message();
  EXPECT_NE(v.Message().find("aucune exécution n'y est lancée sans son verrou"), std::string::npos) << v.Message();
}

}  // namespace
