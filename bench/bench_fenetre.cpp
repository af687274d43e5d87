// Timing of the window: the search run from "&Vérifier" against the same
// run without the window (as the console front end makes it, its lines
// written out), and the loading of the largest result file, the trace of a
// 3000-key execution, into its tab.
//
// The search uses 2500 keys: with 3000 keys a client image passes its 2000
// nodes during the search and the engine stops.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_fenetre
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QCheckBox>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/services_console.h"
#include "engine/etat.h"
#include "runs/execution.h"
#include "runs/recherche.h"
#include "ui/boite_texte.h"
#include "ui/fenetre_principale.h"

using namespace balsorine;

namespace {

// A control of the main window, by its object name.
template <typename T>
T* Controle(TForm1& f, const char* nom) {
  return dynamic_cast<T*>(f.centralWidget()->findChild<QObject*>(QString::fromLatin1(nom)));
}

constexpr uint32_t Graine = 4242;
constexpr int ClesRecherche = 2500;

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// A figure of /proc/self/status, in MB (-1 when it cannot be read).
double Memoire(const char* champ) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char ligne[256];
  double mo = -1;
  const size_t n = std::strlen(champ);
  while (std::fgets(ligne, sizeof ligne, f))
    if (std::strncmp(ligne, champ, n) == 0 && ligne[n] == ':') mo = std::atof(ligne + n + 1) / 1024.0;
  std::fclose(f);
  return mo;
}

// Starts a new peak of the resident memory at the present figure.
bool RemettrePic() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

void Dossier(const QTemporaryDir& d) {
  Etat.Dossier = d.path().toStdString();
  ReinitialiserEtat();
}

// The search run as the console front end makes it: its lines go to a file.
double RechercheConsole(std::FILE* sortie) {
  QTemporaryDir d;
  Dossier(d);
  InstallerServicesConsole();
  Etat.Reglages.NbClesGenerees = ClesRecherche;
  Etat.Reglages.OrdreInsertion = 0;
  FixerGraine(Graine);
  Executer();
  Etat.Signaler = [sortie](const std::string& l) {
    std::fputs(l.c_str(), sortie);
    std::fputc('\n', sortie);
  };
  QElapsedTimer t;
  t.start();
  Verifier();
  const double ms = Ms(t);
  Etat.Signaler = nullptr;
  ReinitialiserEtat();
  return ms;
}

struct Temps {
  double handler = 1e300;  // until "&Vérifier" returns, the result file in the box
  double complet = 1e300;  // and painted
};

Temps RechercheFenetre() {
  QTemporaryDir d;
  Dossier(d);
  TForm1 f;
  f.DelaiFinProgression = 0;
  f.show();
  QCoreApplication::processEvents();
  Controle<QLineEdit>(f, "Edit1")->setText(QString::number(ClesRecherche));
  FixerGraine(Graine);
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  QElapsedTimer t;
  t.start();
  f.BitBtn6Click();
  Temps r;
  r.handler = Ms(t);
  QCoreApplication::processEvents();
  r.complet = Ms(t);
  ReinitialiserEtat();
  return r;
}

// "&Trace complète" after a traced execution of 3000 keys, and the traced
// search of 2500 keys: the two largest files a box is given.
void Chargements() {
  QTemporaryDir d;
  Dossier(d);
  TForm1 f;
  f.DelaiFinProgression = 0;
  f.show();
  QCoreApplication::processEvents();
  Controle<QCheckBox>(f, "CheckBox1")->setChecked(true);
  FixerGraine(Graine);
  auto mesurer = [&](const char* quoi, const char* fichier, void (TForm1::*handler)()) {
    const bool pic = RemettrePic();
    const double avant = Memoire("VmRSS");
    QElapsedTimer t;
    t.start();
    (f.*handler)();
    const double charge = Ms(t);
    QCoreApplication::processEvents();
    const double affiche = Ms(t);
    const double crete = Memoire("VmHWM"), apres = Memoire("VmRSS");
    // A text found nowhere: the find goes through the whole file.
    t.restart();
    const qsizetype trouve = Controle<BoiteTexte>(f, "RichEdit1")->Chercher(QStringLiteral("introuvable"), 1, false, true);
    const double recherche = Ms(t);
    std::printf("%s : %s de %.1f Mo, %lld lignes ; tout le fichier dans la boîte %.0f ms, affiché %.0f ms ;"
                " recherche sur tout le texte %.0f ms%s\n",
                quoi, fichier, std::filesystem::file_size(CheminDe(fichier)) / 1e6,
                static_cast<long long>(Controle<BoiteTexte>(f, "RichEdit1")->NombreLignes()), charge, affiche, recherche,
                trouve >= 0 ? " (trouvé ?)" : "");
    if (pic && avant >= 0 && crete >= 0)
      std::printf("  mémoire du processus : %.0f Mo avant, pic %.0f Mo pendant le chargement (+%.0f), %.0f Mo après\n",
                  avant, crete, crete - avant, apres);
  };
  Controle<QLineEdit>(f, "Edit1")->setText(QStringLiteral("3000"));
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  mesurer("« Trace complète » après 3000 clés tracées", "d_fres.pas", &TForm1::BitBtn3Click);
  // With the checks "Arbres" and "Partition" the trace is ten times larger:
  // every split lists the whole partition.
  Controle<QCheckBox>(f, "CheckBox2")->setChecked(true);
  Controle<QCheckBox>(f, "CheckBox3")->setChecked(true);
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  mesurer("« Trace complète » après 3000 clés tracées, Arbres et Partition", "d_fres.pas", &TForm1::BitBtn3Click);
  Controle<QCheckBox>(f, "CheckBox2")->setChecked(false);
  Controle<QCheckBox>(f, "CheckBox3")->setChecked(false);
  Controle<QLineEdit>(f, "Edit1")->setText(QString::number(ClesRecherche));
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  mesurer("« Vérifier » tracé de 2500 clés (run compris)", "d_frech.pas", &TForm1::BitBtn6Click);
  ReinitialiserEtat();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::FILE* nul = std::fopen("/dev/null", "w");
  double console = 1e300;
  Temps fenetre;
  for (int i = 0; i < 5; ++i) {
    console = std::min(console, RechercheConsole(nul));
    const Temps t = RechercheFenetre();
    fenetre.handler = std::min(fenetre.handler, t.handler);
    fenetre.complet = std::min(fenetre.complet, t.complet);
  }
  std::fclose(nul);
  std::printf("Recherche de %d clés par 4 clients (meilleur de 5) : sans fenêtre %.1f ms ;"
              " fenêtre %.1f ms (rapport %.2f), résultat chargé et affiché %.1f ms (rapport %.2f)\n",
              ClesRecherche, console, fenetre.handler, fenetre.handler / console, fenetre.complet,
              fenetre.complet / console);
  Chargements();
  return 0;
}
