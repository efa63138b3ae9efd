#pragma once
// Qt's own texts (the open dialog, standard buttons, message boxes), and the dates and sizes its
// dialogs show, in Russian like the program's own, whatever language the desktop runs in. The
// program's own numbers and dates never go through Qt's locale, so this changes none of them.
class QCoreApplication;
class QTranslator;

// Makes Russian Qt's default locale and installs the translations shipped with Qt into application,
// which owns them. Null when they are not installed on this machine: Qt's texts then stay English.
QTranslator* InstallQtRussian(QCoreApplication& application);
