#include "ui/Translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <memory>

namespace {

// Installed now: the program's and Qt's own, kept until the next change.
std::unique_ptr<QTranslator>& programTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}
std::unique_ptr<QTranslator>& qtTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

void replace(std::unique_ptr<QTranslator>& slot, std::unique_ptr<QTranslator> next) {
  if (slot) QCoreApplication::removeTranslator(slot.get());
  slot = std::move(next);
  if (slot) QCoreApplication::installTranslator(slot.get());
}

}  // namespace

Language languageOfUiLanguages(const QStringList& uiLanguages) {
  for (const QString& name : uiLanguages) {
    // "de-DE", "de_AT.UTF-8", "es": the language is what comes first.
    const QString language = name.section(QRegularExpression("[-_.@]"), 0, 0).toLower();
    if (const auto found = languageOfCode(language.toStdString())) return *found;
  }
  return Language::English;
}

Language systemLanguage() { return languageOfUiLanguages(QLocale::system().uiLanguages()); }

QString languageName(Language language) {
  switch (language) {
    case Language::English:
      return QStringLiteral("English");
    case Language::French:
      return QStringLiteral("Français");
    case Language::German:
      return QStringLiteral("Deutsch");
    case Language::Italian:
      return QStringLiteral("Italiano");
    case Language::Spanish:
      return QStringLiteral("Español");
  }
  return {};
}

void installTranslators(Language language) {
  std::unique_ptr<QTranslator> program;
  std::unique_ptr<QTranslator> qt;
  if (language != Language::English) {
    const QString code = QString::fromLatin1(languageCode(language));
    program = std::make_unique<QTranslator>();
    if (!program->load(QStringLiteral(":/i18n/vantorel_") + code)) program.reset();
    qt = std::make_unique<QTranslator>();
    if (!qt->load(QStringLiteral("qtbase_") + code,
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      qt.reset();
  }
  replace(programTranslator(), std::move(program));
  replace(qtTranslator(), std::move(qt));
}
