#pragma once
// Qt's own texts (the open dialog, standard buttons, message boxes), and the dates and sizes its
// dialogs show, in Russian like the program's own, whatever language the desktop runs in. The
// program's own numbers and dates never go through Qt's locale, so this changes none of them.
class QCoreApplication;
class QTranslator;

// Makes Russian the locale Qt takes for the system's, which its file dialog formats sizes and dates
// with. Call before the QApplication is created. Qt reads that locale from the environment once;
// the variables it reads are set only while it does and are then as they were, so the C library's
// locale (which the QApplication sets from the environment) and child processes see the user's own.
void PrepareRussianSystemLocale();

// Makes Russian Qt's default locale and installs the translations shipped with Qt into application,
// which owns them, with the few dialog texts they lack. Null when they are not installed on this
// machine: Qt's texts then stay English.
QTranslator* InstallQtRussian(QCoreApplication& application);
