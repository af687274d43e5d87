#include "ui/boite_texte.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "engine/codage.h"
#include "ui/boites.h"

namespace balsorine {

namespace {

// The bytes of some lines as the box's text: CR LF (or LF) ends a line.
QString Lignes(std::string_view octets) {
  std::string sansCR;
  sansCR.reserve(octets.size());
  for (size_t i = 0; i < octets.size(); ++i) {
    if (octets[i] == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') continue;
    sansCR.push_back(octets[i]);
  }
  std::string utf8;
  utf8.reserve(sansCR.size() + sansCR.size() / 8);
  DepuisCp1252(sansCR, utf8);
  return Texte(utf8);
}

void SansDerniereFinLigne(std::string_view& octets) {
  if (!octets.empty() && octets.back() == '\n') octets.remove_suffix(1);
  if (!octets.empty() && octets.back() == '\r') octets.remove_suffix(1);
}

}  // namespace

QString TexteDeFichier(std::string_view octets) {
  SansDerniereFinLigne(octets);
  return Lignes(octets);
}

BoiteTexte::BoiteTexte(QWidget* parent) : QPlainTextEdit(parent) {}

void BoiteTexte::ChargerOctets(std::string octets) {
  // The last line end closes the last line; it opens none.
  std::string_view utile(octets);
  SansDerniereFinLigne(utile);
  octets.resize(utile.size());
  octets_ = std::move(octets);
  pos_ = 0;
  ligneOuverte_ = false;
  QPlainTextEdit::clear();
  if (octets_.empty()) {
    octets_.clear();
    return;
  }
  Poursuivre(LignesImmediates, -1);
  moveCursor(QTextCursor::Start);
  if (ChargementEnCours()) Planifier();
}

void BoiteTexte::Poursuivre(int n, int ms) {
  QElapsedTimer chrono;
  chrono.start();
  QTextCursor fin(document());
  fin.movePosition(QTextCursor::End);
  fin.beginEditBlock();
  while (ChargementEnCours()) {
    // A slice of whole lines.
    size_t bout = pos_;
    int lignes = 0;
    const int tranche = n >= 0 ? n : 2000;
    while (bout < octets_.size() && lignes < tranche) {
      const size_t nl = octets_.find('\n', bout);
      bout = nl == std::string::npos ? octets_.size() : nl + 1;
      ++lignes;
    }
    // A slice that ends on a line end leaves the next line to be opened,
    // by the next slice or, at the end, as an empty last line.
    std::string_view morceau(octets_.data() + pos_, bout - pos_);
    const size_t avant = morceau.size();
    SansDerniereFinLigne(morceau);
    if (ligneOuverte_) fin.insertBlock();
    fin.insertText(Lignes(morceau));
    ligneOuverte_ = morceau.size() != avant;
    pos_ = bout;
    if (!ChargementEnCours() && ligneOuverte_) fin.insertBlock();
    if (n >= 0 || (ms >= 0 && chrono.elapsed() >= ms)) break;
  }
  fin.endEditBlock();
  if (!ChargementEnCours()) {
    octets_.clear();
    octets_.shrink_to_fit();
    pos_ = 0;
  }
}

void BoiteTexte::Planifier() {
  if (planifie_) return;
  planifie_ = true;
  QTimer::singleShot(0, this, [this] {
    planifie_ = false;
    if (!ChargementEnCours()) return;
    Poursuivre(-1, DureeTranche);
    if (ChargementEnCours()) Planifier();
  });
}

void BoiteTexte::Completer() {
  if (ChargementEnCours()) Poursuivre(-1, -1);
}

void BoiteTexte::AjouterLignes(const QString& lignes) {
  Completer();
  appendPlainText(lignes);
}

void BoiteTexte::Vider() {
  octets_.clear();
  pos_ = 0;
  QPlainTextEdit::clear();
}

void BoiteTexte::keyPressEvent(QKeyEvent* e) {
  if (e == QKeySequence::SelectAll || e == QKeySequence::MoveToEndOfDocument ||
      e == QKeySequence::SelectEndOfDocument)
    Completer();
  QPlainTextEdit::keyPressEvent(e);
}

}  // namespace balsorine
