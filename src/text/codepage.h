#pragma once
// The program's one code page. Every text the program holds is Windows-1251
// bytes; Unicode appears only at the edge, where a widget shows them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kv {

// Bytes -> Unicode, one character per byte (bytes 1..255 round-trip).
QString fromCp1251(QByteArrayView bytes);
// Unicode -> bytes; a character the code page lacks becomes '?', as typed
// text does on the desktop the program comes from.
QByteArray toCp1251(QStringView text);
// A literal written in UTF-8 in the source, as the program's bytes.
QByteArray cp(const char *utf8);

// Whether every character of `text` has a byte in the code page (a line or
// paragraph separator of a widget's text stands for a line break).
bool fitsCodePage(QStringView text);
// What stands for the characters of `text` that the code page lacks, each a
// whole code point (a surrogate pair is one):
// - in a page, its decimal numeric character reference ("é" -> "&#233;"),
//   which every browser shows as the character;
// - elsewhere, "?", as the code page's own conversion gives.
enum class Stand { Reference, Question };
QString standInFor(QStringView text, Stand stand);

// The view of a text for a plain-text widget: CR LF -> LF, every other byte decoded.
QString viewOfText(QByteArrayView bytes);
// Back from a widget's raw text: paragraph and line separators and LF -> CR LF.
QByteArray textOfView(QStringView raw);

} // namespace kv
