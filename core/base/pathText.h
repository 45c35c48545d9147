#pragma once

#include <QString>

// Path and text helpers shared by every part of the program. Paths are native:
// the folder part and the file name part split at the last "/", and ":" is an
// ordinary file-name character.

// Appends "/" unless the text already ends in one.
QString AddBackslash(const QString& folder);

QString FolderPart(const QString& path);   // text before the last "/"; "/" for a file in the root
QString FileNamePart(const QString& path); // text after the last "/"
QString ExtensionOf(const QString& path);  // from the last "." of the file name part, dot included

// The text before the last "." of a file name: "x.y.bpf" gives "x.y". Only the
// part after the last "/" is looked at, so a dot in a folder name is never
// taken for an extension. A name without any "." comes back unchanged: it has
// no extension to drop ("movie" stays "movie", ".bpf" gives "").
QString FileNameWithoutExt(const QString& name);

// Lower-cases A-Z only, as file types are compared.
QString LowerAscii(const QString& text);

// Rounds to the nearest whole number, a half going to the even neighbour.
qint64 RoundHalfEven(double value);
