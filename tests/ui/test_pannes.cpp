// SPDX-License-Identifier: GPL-3.0-or-later
// The main window when the files of a run fail: a folder in the place of a
// file, the data or block file gone or cut short, a working folder become
// read-only, a full disk. Each time one error box with the French text that
// names the operation and the file, the cursor restored, the buttons as the
// state table says, the other files as they were, and the window goes on.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "commun_ui.h"
#include "pannes.h"
#include "engine/noms_fichiers.h"
#include "ui/dialogue_tri.h"
#include "ui/dialogue_intervalle.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

struct Boutons {
  bool verifier, trace, convergence, requete;
  bool operator==(const Boutons&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Boutons& b) {
  return o << "{Vérifier " << b.verifier << ", Trace " << b.trace << ", Convergence " << b.convergence << ", Requête "
           << b.requete << "}";
}

QString Message(const char* operation, const char* fichier, const char* cause) {
  return QStringLiteral("Erreur d'entrée-sortie : échec de l'opération « %1 » sur le fichier « %2 » (%3).")
      .arg(QString::fromUtf8(operation), QString::fromUtf8(fichier), QString::fromUtf8(cause));
}

// What the user does: a button, or a tab shown.
enum class Geste { Executer, ExecuterTrie, Verifier, Convergence, Requete, TraceComplete, ClientsServeurs };

class PannesFenetre : public FenetreTest {
 protected:
  Boutons EtatBoutons() const {
    return {ui.BitBtn6->isEnabled(), ui.BitBtn3->isEnabled(), ui.BitBtn7->isEnabled(), ui.BitBtn8->isEnabled()};
  }

  void Faire(Geste g) {
    switch (g) {
      case Geste::Executer: Executer(100, true); break;
      case Geste::ExecuterTrie: {
        Surveillance s([this] {
          if (!ui.Form10->isVisible()) return false;
          ui.Form10->Button1->click();
          return true;
        });
        Executer(100, true, 1);
        break;
      }
      case Geste::Verifier: f->BitBtn6Click(); break;
      case Geste::Convergence: f->BitBtn7Click(); break;
      case Geste::Requete: {
        Surveillance s([this] {
          if (!ui.Form13->isVisible()) return false;
          ui.Form13->Edit1->setText("b-m");
          ui.Form13->Button1->click();
          return true;
        });
        f->BitBtn8Click();
        break;
      }
      case Geste::TraceComplete: f->BitBtn3Click(); break;
      case Geste::ClientsServeurs:
        ui.PageControl1->setCurrentWidget(ui.TabSheet1);
        ui.PageControl1->setCurrentWidget(ui.TabSheet4);
        break;
    }
    Traiter();
  }

  // One failure: the box and its text, the cursor, no run left under way,
  // the program not ended, the buttons.
  void VerifierBoite(const QString& texte, const Boutons& boutons) {
    EXPECT_EQ(boites.Messages, QStringList(texte));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(f->RunEnCours());
    EXPECT_FALSE(Etat.Signaler);
    EXPECT_EQ(EtatBoutons(), boutons);
    boites.Messages.clear();
  }

  // The window goes on: an execution run, then the same gesture, without a box.
  void VerifierQueLaFenetreContinue(Geste g) {
    Executer(40, true);
    EXPECT_EQ(EtatBoutons(), (Boutons{true, true, true, true}));
    Faire(g);
    EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  }
};

// The follow-up buttons after a completed run with the trace on, and after
// an "&Exécuter" accepted whose run failed (the query is disabled).
const Boutons Tous{true, true, true, true};
const Boutons ExecutionEchouee{true, true, true, false};

}  // namespace

TEST_F(PannesFenetre, FichierQuiManqueOuQuiNePeutPasEtreEcrit) {
  struct Cas {
    const char* nom;
    Geste geste;
    std::function<void(const fs::path&)> abimer;
    QString texte;
    Boutons boutons;
    std::set<std::string> commences;  // begun before the failure
  };
  const auto dossierALaPlace = [](const char* nom) {
    return [nom](const fs::path& d) {
      fs::remove(d / nom);
      fs::create_directories(d / nom / "dedans");
    };
  };
  const auto supprimer = [](const char* nom) { return [nom](const fs::path& d) { fs::remove(d / nom); }; };
  const auto couper = [](const fs::path& d) { fs::resize_file(d / NomFichierBlocs, 16204 * 3 + 5); };
  const std::vector<Cas> cas = {
      {"d_fres.pas",
       Geste::Executer,
       dossierALaPlace("d_fres.pas"),
       Message("création", "d_fres.pas", "c'est un dossier"),
       ExecutionEchouee,
       {}},
      {"d_notes.pas",
       Geste::Executer,
       dossierALaPlace("d_notes.pas"),
       Message("création", "d_notes.pas", "c'est un dossier"),
       ExecutionEchouee,
       {"d_fres.pas"}},
      {"Fichier1",
       Geste::ExecuterTrie,
       dossierALaPlace("Fichier1"),
       Message("création", "Fichier1", "c'est un dossier"),
       ExecutionEchouee,
       {}},
      {"d_fdon1.pas supprimé",
       Geste::Verifier,
       supprimer("d_fdon1.pas"),
       Message("ouverture", "d_fdon1.pas", "fichier ou dossier introuvable"),
       Tous,
       {}},
      {"d_frech.pas",
       Geste::Verifier,
       dossierALaPlace("d_frech.pas"),
       Message("création", "d_frech.pas", "c'est un dossier"),
       Tous,
       {}},
      {"fichier.pas coupé, Vérifier",
       Geste::Verifier,
       couper,
       Message("lecture", "fichier.pas", "fichier tronqué ou incomplet"),
       Tous,
       {}},
      {"fichier.pas supprimé, Convergence",
       Geste::Convergence,
       supprimer("fichier.pas"),
       Message("lecture", "fichier.pas", "fichier ou dossier introuvable"),
       Tous,
       {}},
      {"d_fres.pas, Convergence",
       Geste::Convergence,
       dossierALaPlace("d_fres.pas"),
       Message("création", "d_fres.pas", "c'est un dossier"),
       Tous,
       {}},
      {"d_freq.pas",
       Geste::Requete,
       dossierALaPlace("d_freq.pas"),
       Message("création", "d_freq.pas", "c'est un dossier"),
       Tous,
       {}},
      {"fichier.pas coupé, Requête",
       Geste::Requete,
       couper,
       Message("lecture", "fichier.pas", "fichier tronqué ou incomplet"),
       Tous,
       {}},
      {"d_fres.pas supprimé, Trace complète",
       Geste::TraceComplete,
       supprimer("d_fres.pas"),
       Message("ouverture", "d_fres.pas", "fichier ou dossier introuvable"),
       Tous,
       {}},
      {"Cl_serv.pas",
       Geste::ClientsServeurs,
       dossierALaPlace("Cl_serv.pas"),
       Message("création", "Cl_serv.pas", "c'est un dossier"),
       Tous,
       {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Executer(100, true);
    ASSERT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
    for (BoiteTexte* b : {ui.RichEdit1, ui.RichEdit3}) b->setPlainText("avant");
    c.abimer(dossier.Chemin());
    const Fichiers avant = LireDossierSelonLeSens(dossier.Chemin());
    Faire(c.geste);
    VerifierBoite(c.texte, c.boutons);
    ComparerAuReference(avant, LireDossierSelonLeSens(dossier.Chemin()), {}, c.commences);
    // A failed tab or "&Trace complète" leaves its box as it was.
    if (c.geste == Geste::ClientsServeurs) {
      EXPECT_EQ(ui.RichEdit3->toPlainText(), "avant");
    }
    if (c.geste == Geste::TraceComplete) {
      EXPECT_EQ(ui.RichEdit1->toPlainText(), "avant");
    }

    // The folders in the way taken away.
    for (const auto& e : fs::directory_iterator(dossier.Chemin()))
      if (e.is_directory()) fs::remove_all(e.path());
    VerifierQueLaFenetreContinue(c.geste);
  }
}

TEST_F(PannesFenetre, DossierDevenuSansEcriture) {
  struct Cas {
    Geste geste;
    const char* fichier;
    Boutons boutons;
  };
  const Cas cas[] = {
      {Geste::Executer, "d_fdon1.pas", ExecutionEchouee}, {Geste::Verifier, "d_frech.pas", Tous},
      {Geste::Convergence, "d_fres.pas", Tous},           {Geste::Requete, "d_freq.pas", Tous},
      {Geste::ClientsServeurs, "Cl_serv.pas", Tous},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    Executer(100, true);
    const Fichiers avant = LireDossierSelonLeSens(dossier.Chemin());
    {
      const Montage lectureSeule = Montage::LectureSeule(dossier.Chemin());
      if (!lectureSeule.Fait()) GTEST_SKIP() << "pas de montage en lecture seule sur cette machine";
      Faire(c.geste);
      VerifierBoite(Message("création", c.fichier, "système de fichiers en lecture seule"), c.boutons);
    }
    ComparerAuReference(avant, LireDossierSelonLeSens(dossier.Chemin()), {});
    VerifierQueLaFenetreContinue(c.geste);
  }
}

TEST_F(PannesFenetre, DisquePlein) {
  // A file grown past the limit on file size: the block file of the
  // execution run.
  Executer(100, true);
  {
    const Fichiers avant = LireDossierSelonLeSens(dossier.Chemin());
    {
      LimiteTailleFichiers limite(40000);
      Faire(Geste::Executer);
    }
    VerifierBoite(Message("écriture", "fichier.pas", "fichier trop grand"), ExecutionEchouee);
    ComparerAuReference(avant, LireDossierSelonLeSens(dossier.Chemin()), {"fichier.pas"},
                        {"d_fres.pas", "d_notes.pas"});
    VerifierQueLaFenetreContinue(Geste::Executer);
  }

  // A small file system filled after the execution run: the result files of
  // the runs after it.
  const Montage disque = Montage::Tmpfs(dossier.Chemin(), 4 << 20);
  if (!disque.Fait()) GTEST_SKIP() << "pas de petit système de fichiers monté sur cette machine";
  struct Cas {
    Geste geste;
    const char* fichier;
    std::set<std::string> ecartes;  // with the run's own file and the filling
  };
  const Cas cas[] = {
      // The search run had made its notes anew.
      {Geste::Verifier, "d_frech.pas", {"d_notes.pas"}},
      {Geste::Requete, "d_freq.pas", {}},
      {Geste::ClientsServeurs, "Cl_serv.pas", {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    Executer(100, true);
    fs::remove(dossier / c.fichier);
    const Fichiers avant = LireDossierSelonLeSens(dossier.Chemin());
    Remplir(dossier / "remplissage");
    Faire(c.geste);
    VerifierBoite(Message("écriture", c.fichier, "plus de place sur le disque"), Tous);
    std::set<std::string> ecartes = c.ecartes;
    ecartes.insert({"remplissage", c.fichier});
    ComparerAuReference(avant, LireDossierSelonLeSens(dossier.Chemin()), ecartes);
    fs::remove(dossier / "remplissage");
    VerifierQueLaFenetreContinue(c.geste);
  }
}

TEST_F(PannesFenetre, SuiteDUneExecutionSansFichierDeBlocs) {
  // The block file of a new execution run cannot be made; the follow-up
  // runs, still offered, name it too.
  Executer(100, true);
  fs::remove(dossier / NomFichierBlocs);
  fs::create_directories(dossier / NomFichierBlocs / "dedans");
  Faire(Geste::Executer);
  VerifierBoite(Message("création", "fichier.pas", "c'est un dossier"), ExecutionEchouee);
  const QString debut =
      QStringLiteral("Erreur d'entrée-sortie : échec de l'opération « lecture » sur le fichier « fichier.pas »");
  for (Geste g : {Geste::Verifier, Geste::Convergence}) {
    Faire(g);
    ASSERT_EQ(boites.Messages.size(), 1);
    EXPECT_TRUE(boites.Messages[0].startsWith(debut)) << boites.Messages[0].toStdString();
    boites.Messages.clear();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(EtatBoutons(), ExecutionEchouee);
  }
  fs::remove_all(dossier / NomFichierBlocs);
  VerifierQueLaFenetreContinue(Geste::Verifier);
}
