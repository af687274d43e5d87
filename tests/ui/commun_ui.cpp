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

// The object of that name below racine, as a T (the window's own classes
// have no meta-object of their own: the name decides).
template <typename T>
T* Nomme(const QObject* racine, const char* nom, Qt::FindChildOptions options = Qt::FindChildrenRecursively) {
  T* trouve = dynamic_cast<T*>(racine->findChild<QObject*>(QString::fromLatin1(nom), options));
  if (!trouve) ADD_FAILURE() << "pas de contrôle " << nom;
  return trouve;
}

}  // namespace

ControlesFenetre::ControlesFenetre(TForm1& f) {
  // The controls of the window lie under its client area and its status
  // bar; its dialogs, menu and button group are its own children (the
  // range-query dialog has an Edit1, a Label1 and a RadioGroup1 as well).
  const QWidget* centre = f.centralWidget();
  const auto directs = Qt::FindDirectChildrenOnly;
#define BALSORINE_CONTROLE(racine, nom, ...) nom = Nomme<std::remove_pointer_t<decltype(nom)>>(racine, #nom, ##__VA_ARGS__)
  BALSORINE_CONTROLE(centre, ControlBar1);
  BALSORINE_CONTROLE(centre, BitBtn2);
  BALSORINE_CONTROLE(centre, BitBtn6);
  BALSORINE_CONTROLE(centre, BitBtn3);
  BALSORINE_CONTROLE(centre, BitBtn7);
  BALSORINE_CONTROLE(centre, BitBtn8);
  BALSORINE_CONTROLE(centre, BitBtn1);
  BALSORINE_CONTROLE(centre, SpeedButton2);
  BALSORINE_CONTROLE(centre, Panel1);
  BALSORINE_CONTROLE(centre, PageControl1);
  BALSORINE_CONTROLE(centre, TabSheet1);
  BALSORINE_CONTROLE(centre, TabSheet2);
  BALSORINE_CONTROLE(centre, TabSheet3);
  BALSORINE_CONTROLE(centre, TabSheet4);
  BALSORINE_CONTROLE(centre, TabSheet5);
  BALSORINE_CONTROLE(centre, TabSheet6);
  BALSORINE_CONTROLE(centre, TabSheet7);
  BALSORINE_CONTROLE(centre, TabSheet8);
  BALSORINE_CONTROLE(centre, CadreImage1);
  BALSORINE_CONTROLE(centre, Image1);
  BALSORINE_CONTROLE(centre, RichEdit1);
  BALSORINE_CONTROLE(centre, RichEdit2);
  BALSORINE_CONTROLE(centre, RichEdit3);
  BALSORINE_CONTROLE(centre, RichEdit4);
  BALSORINE_CONTROLE(centre, Label1);
  BALSORINE_CONTROLE(centre, Edit1);
  BALSORINE_CONTROLE(centre, CheckBox1);
  BALSORINE_CONTROLE(centre, CheckBox2);
  BALSORINE_CONTROLE(centre, CheckBox3);
  BALSORINE_CONTROLE(centre, CheckBox4);
  BALSORINE_CONTROLE(centre, RadioGroup1);
  BALSORINE_CONTROLE(centre, GroupBox1);
  BALSORINE_CONTROLE(&f, ItemsInsertion, directs);
  BALSORINE_CONTROLE(centre, StaticText1);
  BALSORINE_CONTROLE(centre, StaticText2);
  BALSORINE_CONTROLE(centre, StaticText3);
  BALSORINE_CONTROLE(centre, Splitter1);
  BALSORINE_CONTROLE(centre, Chart1);
  BALSORINE_CONTROLE(centre, PaintBox1);
  BALSORINE_CONTROLE(centre, Croissance1);
  BALSORINE_CONTROLE(&f, StatusBar1, directs);
  BALSORINE_CONTROLE(StatusBar1, BarreProgression);
  BALSORINE_CONTROLE(&f, FindDialog1, directs);
  BALSORINE_CONTROLE(&f, PopupMenu1, directs);
  BALSORINE_CONTROLE(PopupMenu1, Copier1);
  BALSORINE_CONTROLE(PopupMenu1, Chercher1);
  BALSORINE_CONTROLE(PopupMenu1, Imprimer1);
  BALSORINE_CONTROLE(PopupMenu1, Aide1);
  BALSORINE_CONTROLE(&f, Form13, directs);
  BALSORINE_CONTROLE(&f, Form10, directs);
#undef BALSORINE_CONTROLE
  Chemin1 = Nomme<OngletChemin>(centre, "OngletChemin");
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
