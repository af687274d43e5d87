// The text box of a tab: a plain text box that the window fills from a file
// of the runs or line by line.
//
// A file of several megabytes would keep the window still while the box
// takes it all in. So ChargerOctets shows the first lines at once and adds
// the rest in slices while the window is idle; the window stays responsive
// and the box grows under the user's eyes. Whatever needs the whole text
// (finding, printing, selecting all, appending) first completes the load.
#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace balsorine {

// The text of a file of the runs (Windows-1252 bytes, CR LF line ends) as
// a box shows it: one line per file line, no final line end.
QString TexteDeFichier(std::string_view octets);

class BoiteTexte : public QPlainTextEdit {
 public:
  explicit BoiteTexte(QWidget* parent = nullptr);

  // Replaces the content with a file's bytes (Windows-1252, CR LF): one
  // line of the box per line of the file.
  void ChargerOctets(std::string octets);
  // Appends lines at the end (after the whole file, if one is loading).
  void AjouterLignes(const QString& lignes);
  // Empties the box (a load in progress is dropped).
  void Vider();
  // Adds at once what remains of a load.
  void Completer();
  bool ChargementEnCours() const { return pos_ < octets_.size(); }

  // Lines put in at once when a load starts, and the time given to each
  // later slice.
  static constexpr int LignesImmediates = 300;
  static constexpr int DureeTranche = 12;  // ms

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Adds the next lines: at most n lines, or until ms milliseconds have
  // passed (n < 0: no limit of lines; ms < 0: no limit of time).
  void Poursuivre(int n, int ms);
  void Planifier();
  std::string octets_;
  size_t pos_ = 0;
  bool planifie_ = false;
  bool ligneOuverte_ = false;
};

}  // namespace balsorine
