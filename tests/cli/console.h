// SPDX-License-Identifier: GPL-3.0-or-later
// Running balsorine-cli as a process from the console tests: the command
// goes through the shell in a folder, with standard input closed, and its
// status, standard output and standard error come back.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests_commun.h"

namespace balsorine::test {

struct Resultat {
  int statut = -1;  // exit status, -1 when the process did not exit
  std::string sortie, erreur;
};

// A word for the shell, quoted so that nothing in it is interpreted.
inline std::string Quoter(const std::string& a) {
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the program with args in dossier; devant is shell text put before
// the program (variables such as "TMPDIR=...", or "umask 022 &&"). Its
// output goes through two files of the folder, removed afterwards.
inline Resultat LancerConsole(const std::filesystem::path& dossier, const std::vector<std::string>& args,
                              const std::string& devant = "") {
  const std::filesystem::path sortie = dossier / ".sortie", erreur = dossier / ".erreur";
  std::string cmd = "cd " + Quoter(dossier.string()) + " && " + devant + " " + Quoter(BALSORINE_CLI);
  for (const std::string& a : args) cmd += " " + Quoter(a);
  cmd += " >" + Quoter(sortie.string()) + " 2>" + Quoter(erreur.string()) + " </dev/null";
  const int st = std::system(cmd.c_str());
  Resultat r;
  r.statut = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.sortie = LireOctets(sortie);
  r.erreur = LireOctets(erreur);
  std::filesystem::remove(sortie);
  std::filesystem::remove(erreur);
  return r;
}

// Every file of a folder and its bytes.
inline std::map<std::string, std::string> Contenu(const std::filesystem::path& d) {
  std::map<std::string, std::string> m;
  for (const auto& e : std::filesystem::directory_iterator(d)) m[e.path().filename().string()] = LireOctets(e.path());
  return m;
}

// The lines of a text, each without its LF (a last line without one is
// left out).
inline std::vector<std::string> LignesDe(const std::string& t) {
  std::vector<std::string> l;
  size_t debut = 0;
  for (size_t fin; (fin = t.find('\n', debut)) != std::string::npos; debut = fin + 1) l.push_back(t.substr(debut, fin - debut));
  return l;
}

// A command refused before it ran: status 1, nothing on standard output,
// the message holding `partie`, and the folder's files as they were.
inline void VerifierRefus(const Resultat& r, const std::string& partie, const std::filesystem::path& dossier,
                          const std::map<std::string, std::string>& avant) {
  EXPECT_EQ(r.statut, 1);
  EXPECT_EQ(r.sortie, "");
  EXPECT_NE(r.erreur.find(partie), std::string::npos) << r.erreur;
  EXPECT_EQ(Contenu(dossier), avant);
}

}  // namespace balsorine::test
