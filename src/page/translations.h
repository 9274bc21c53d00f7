#pragma once

class QCoreApplication;
class QTranslator;

// Installs Qt's own Simplified Chinese texts (file dialogs, the context menus of text fields, the
// buttons of message boxes) so that nothing the toolkit draws shows English. Returns the installed
// translator, owned by the application (deleting it uninstalls it), or null when the translation file
// is not found: the program then runs with the toolkit's English texts.
QTranslator* loadQtTranslations(QCoreApplication& app);
