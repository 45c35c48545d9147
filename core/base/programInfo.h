#pragma once

#include "core/base/pathText.h"

#include <QString>
#include <QStringList>

// The program's constants, fixed once at start-up from the application folder.
// Everything Corvane reads or runs is found relative to AppDir, so tests build
// one of these over a temporary folder of their own.
//
// What the program writes stays beside it only while AppDir is writable (a
// portable copy). An installed copy cannot write there, so its preferences
// live in $XDG_CONFIG_HOME/Corvane/ (seeded from AppDir's copy) and its
// default temp folder in $XDG_CACHE_HOME/Corvane/temp/.
struct ProgramInfo final {
    QString appDir;          // ends in exactly one "/"
    QString encoderPath;     // appDir + "asapi.dll"
    QString helpFilePath;    // appDir + "CorvaneHelp.chm"
    QString preferencesPath; // appDir + "Preferences.ini", or the user's copy
    QString profilesDir;     // appDir + "Profiles/"
    QString defaultTempDir;  // appDir + "temp/", or the user's cache; ends in "/"
    QString programName = QStringLiteral("Corvane");
    QString programVersion = QStringLiteral("1.5"); // [Main] "Version" of Preferences.ini
    QString programYear = QStringLiteral("2009");

    // The maker: Corvane's own project.
    QString companyName = QStringLiteral("Corvane Project");
    QString webAddress = QStringLiteral("https://corvane.example.org/");
    QString techSupportMail = QStringLiteral("support@corvane.example.org");
    QString salesMail = QStringLiteral("sales@corvane.example.org");

    // Builds the constants for an application folder; reads the version text
    // and, for a folder that cannot be written, seeds the user's preferences.
    static ProgramInfo forAppDir(const QString& folder);

    QString caption() const { return programName + QStringLiteral(" V") + programVersion; }
};

// File types the program accepts and writes, with their dialog filters.
// The user's cache folder of the program: $XDG_CACHE_HOME/Corvane/, or
// ~/.cache/Corvane/ when the variable is unset or not absolute. Ends in "/".
QString UserCacheFolder();

const QStringList& InputTypes();  // ".avi", ".mpg", ".mpeg", ".mp4", ".wmv", ".mov", ".vob", ".asf"
const QStringList& OutputTypes(); // ".avi", ".mpg", ".mp4", ".wmv", ".mov", ".vob", ".asf", ".flv"
QString InputMask();              // "*.avi;*.mpg;...;*.asf;"
QString SaveDialogFilter();       // "AVI Files (*.avi)|*.avi|...|All Files (*.*)|*.*"
QString OpenDialogFilter();       // "All Support Files(...)|...|All Files (*.*)|*.*"

// Converts a "description|pattern|..." filter into the ";;"-separated form of Qt's file dialogs.
QString ToQtFilter(const QString& filter);
