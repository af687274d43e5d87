#include "commun_ui.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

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

}  // namespace

void FenetreTest::Executer(int n, bool trace, int ordre) {
  f->Edit1->setText(QString::number(n));
  f->CheckBox1->setChecked(trace);
  f->ItemsInsertion->button(ordre)->setChecked(true);
  f->BitBtn2Click();
  Traiter();
}

}  // namespace balsorine::test
