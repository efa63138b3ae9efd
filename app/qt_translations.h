#pragma once
// Qt's own texts (the open dialog, standard buttons, message boxes) in Russian, like the program's own,
// whatever language the desktop runs in.
class QCoreApplication;
class QTranslator;

// Installs the translations shipped with Qt into application, which owns them. Null when they are not
// installed on this machine: Qt's texts then stay English.
QTranslator* InstallQtTranslations(QCoreApplication& application);
