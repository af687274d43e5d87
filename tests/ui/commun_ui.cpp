// SPDX-License-Identifier: GPL-3.0-or-later
#include "commun_ui.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "ui/chemin_vue.h"
#include "ui/croissance_vue.h"
#include "ui/dialogue_intervalle.h"
#include "ui/dialogue_recherche.h"
#include "ui/dialogue_tri.h"
#include "ui/graphiques.h"
#include "ui/presentation.h"

namespace balsorine::test {

namespace {

// One application for the whole test program, on the offscreen platform
// unless another one is asked for.
class EnvironnementQt : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nom[] = "test_ui";
    static char* argv[] = {nom, nullptr};
    application_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete application_;
    application_ = nullptr;
  }

 private:
  QApplication* application_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environnement =
    ::testing::AddGlobalTestEnvironment(new EnvironnementQt);

// Where a control lies: below an object, at any depth or as a direct child.
struct Racine {
  Racine(const QObject* o, Qt::FindChildOptions opt = Qt::FindChildrenRecursively) : objet(o), options(opt) {}
  const QObject* objet;
  Qt::FindChildOptions options;
};

// The object of that name below racine, as a T (the window's own classes
// have no meta-object of their own: the name decides).
template <typename T>
T* Nomme(const Racine& racine, const char* nom) {
  T* trouve = dynamic_cast<T*>(racine.objet->findChild<QObject*>(QString::fromLatin1(nom), racine.options));
  if (!trouve) ADD_FAILURE() << "pas de contrôle " << nom;
  return trouve;
}

}  // namespace

ControlesFenetre::ControlesFenetre(TForm1& f) {
  // The controls of the window lie under its client area and its status
  // bar; its dialogs, menu and button group are its own children (the
  // range-query dialog has an Edit1, a Label1 and a RadioGroup1 as well).
  const Racine Centre(f.centralWidget()), Fenetre(&f, Qt::FindDirectChildrenOnly);
#define BALSORINE_TROUVER_CONTROLE(Type, nom, racine) nom = Nomme<Type>(racine, #nom);
  BALSORINE_CONTROLES_FENETRE(BALSORINE_TROUVER_CONTROLE)
#undef BALSORINE_TROUVER_CONTROLE
  Chemin1 = Nomme<OngletChemin>(Centre, "OngletChemin");
  for (int i = 0; i < 3; ++i)
    Panneaux[i] = Nomme<QLabel>(StatusBar1, QStringLiteral("Panneau%1").arg(i + 1).toLatin1().constData());
}

void FenetreTest::Executer(int n, bool trace, int ordre) {
  ui.Edit1->setText(QString::number(n));
  ui.CheckBox1->setChecked(trace);
  ui.ItemsInsertion->button(ordre)->setChecked(true);
  f->BitBtn2Click();
  Traiter();
}

QString TexteDeFichier(std::string_view octets) {
  SansDerniereFinLigne(octets);
  const TablesOctets& t = Tables();
  QString texte;
  texte.reserve(static_cast<qsizetype>(octets.size()));
  for (size_t i = 0; i < octets.size(); ++i) {
    if (octets[i] == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') continue;
    texte.append(QChar(t.unicode[Octet(octets[i])]));
  }
  return texte;
}

}  // namespace balsorine::test
