#pragma once

#include <QString>
#include <QStringList>

// Checks the inputs of the command line before any is added. The window adds
// what it can and passes over the rest without a word; a script must not get
// a join that silently lacks a file it named. So every input, and every line
// of a .tmp list file, must name an existing video file of a type Corvane
// reads or a folder that holds such files. Returns one reason per bad input,
// in command-line order; none when all are fine.
QStringList CheckInputs(const QStringList& inputs);
