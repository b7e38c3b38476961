#pragma once
// The language the window speaks: picked from the desktop's locale where
// one of the five fits, or chosen in Options; Qt's translators for it.
// Output on the terminal stays English whatever the language: scripts and
// bug reports read it.
#include <QString>
#include <QStringList>

#include "text/TextTable.h"

// The language of the first of `uiLanguages` ("de-DE", "fr", "pt_BR", as
// QLocale::uiLanguages() gives them, best first) that is one of the five;
// English when none is.
Language languageOfUiLanguages(const QStringList& uiLanguages);
// The desktop's language: QLocale::system(), which reads LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG.
Language systemLanguage();

// The language's name in itself, as a list of languages offers it.
QString languageName(Language language);

// Installs the program's translator for `language` and Qt's own (its
// standard buttons and dialogs, where the system has them), in place of
// those installed before; English needs none. Every widget then gets a
// QEvent::LanguageChange. Needs a QCoreApplication.
void installTranslators(Language language);
