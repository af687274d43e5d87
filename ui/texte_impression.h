// SPDX-License-Identifier: GPL-3.0-or-later
// The printing of a text box's text: page after page, in the box's font,
// each page with the document's name and its number at the foot.
//
// A page is laid out by line and column alone, the font being monospace:
// the glyphs of the 256 bytes are looked up once, so that printing a file
// of millions of lines takes no text layout per line. A line that holds a
// character the font lacks is laid out as text, so that another font gives
// it.
#pragma once

class QFont;
class QPrinter;

namespace balsorine {

class ModeleTexte;

// Prints the whole text in the font (its size that of the screen) within
// margins of 15 mm; a line longer than the page goes on over the next
// printed lines. Returns the number of pages, 0 when the printer could not
// be opened.
int ImprimerTexte(const ModeleTexte& texte, const QFont& police, QPrinter* imprimante);

}  // namespace balsorine
