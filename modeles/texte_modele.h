// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a text box, apart from any widget: its bytes, its lines, the
// edits, the moves of a caret and finding.
//
// The files reach tens of megabytes and millions of lines, so the text is
// kept once, as the files hold it: one buffer of Windows-1252 bytes, one
// byte per character, with a single '\n' between lines, and the start of
// every line. A file is turned into that buffer in place, in one pass.
//
// Invariants: there is always at least one line and the first starts at 0;
// a line starts just after each '\n' of the buffer and nowhere else, so the
// starts are increasing. Positions count the characters of the whole text
// from 0, each line end being one character: the position of a character
// is its byte's index. The length of the longest line is kept as a bound
// that edits may raise but never lower (it only sizes a scroll range).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace balsorine {

class ModeleTexte {
 public:
  using Position = std::ptrdiff_t;

  // The moves of a caret.
  enum class Mouvement {
    CaractereSuivant,
    CaracterePrecedent,
    MotSuivant,
    MotPrecedent,
    LigneSuivante,
    LignePrecedente,
    PageSuivante,
    PagePrecedente,
    DebutDeLigne,
    FinDeLigne,
    DebutDuTexte,
    FinDuTexte,
  };

  // A run of characters, from debut to fin (excluded).
  struct Etendue {
    Position debut, fin;
  };

  // Replaces the text with a file's bytes (Windows-1252, CR LF or LF): one
  // line per line of the file; the last line end opens no line.
  void ChargerFichier(std::string octets);
  // Replaces the text with bytes whose lines are separated by '\n'.
  void Remplir(std::string octets);
  void Vider();
  // Appends lines ('\n' between them) after the last line; in an empty
  // text they are the first lines.
  void Ajouter(std::string_view lignes);
  // Replaces the characters from debut to fin (0 <= debut <= fin <=
  // Longueur()) by the bytes.
  void Remplacer(Position debut, Position fin, std::string_view octets);

  std::string_view Octets() const { return texte_; }
  // The bytes from debut to fin, both brought within the text.
  std::string_view Entre(Position debut, Position fin) const;
  std::string_view Ligne(Position ligne) const { return Entre(DebutLigne(ligne), FinLigne(ligne)); }
  // Number of characters, line ends included; number of lines (at least 1).
  Position Longueur() const { return static_cast<Position>(texte_.size()); }
  Position NombreLignes() const { return static_cast<Position>(debuts_.size()); }
  // The line of a position; where a line starts, where it ends (its line
  // end or the end of the text).
  Position LigneDe(Position position) const;
  Position DebutLigne(Position ligne) const { return debuts_[static_cast<size_t>(ligne)]; }
  Position FinLigne(Position ligne) const;
  // At least the characters of the longest line.
  Position LongueurMax() const { return longueurMax_; }

  // Where a move from a position leads. A page is lignesParPage lines. The
  // moves by line and page keep the column colonneVoulue, taking the
  // column of depuis when it is negative.
  Position Deplace(Position depuis, Mouvement m, Position lignesParPage, Position& colonneVoulue) const;
  // The word at a position, as a double click takes it (a run of blanks,
  // or of letters and digits, or one other character; nothing on an empty
  // line); the line of a position with its line end.
  Etendue MotEn(Position position) const;
  Etendue LigneEn(Position position) const;

  // Finds bytes: forward, the first match that begins at depuis or after;
  // backward, the last match that begins before depuis. Without regard to
  // case a byte matches every byte whose character folds the same; a whole
  // word has no letter or digit just before or after it. Returns the
  // position of the match, or -1 (always for an empty motif).
  Position Chercher(std::string_view motif, Position depuis, bool respecterCasse, bool motEntier,
                    bool versLaFin = true) const;

 private:
  void Prendre(std::string texte, std::vector<Position> debuts);
  Position LongueurMaxEntre(size_t de, size_t a) const;

  std::string texte_;
  std::vector<Position> debuts_{0};
  Position longueurMax_ = 0;
};

}  // namespace balsorine
