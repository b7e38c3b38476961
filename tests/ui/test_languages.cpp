#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <sstream>

#include "MenuFixture.h"
#include "RecordingPlatform.h"
#include "UiTestSupport.h"
#include "capture/CaptureSession.h"
#include "session/StartNotices.h"
#include "text/Windows1252.h"
#include "ui/EmptyState.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/Translators.h"

namespace {

TEST(LanguageOfTheDesktop, TheFirstOfItsLanguagesThatIsOneOfTheFiveElseEnglish) {
  const struct {
    QStringList uiLanguages;
    Language language;
  } cases[] = {
      {{"de-DE", "de"}, Language::German},
      {{"de_AT.UTF-8"}, Language::German},
      {{"fr-CA", "fr"}, Language::French},
      {{"it-CH"}, Language::Italian},
      {{"es-419", "es"}, Language::Spanish},
      {{"en-GB", "en", "de"}, Language::English},
      // LANGUAGE=pt_BR:es: the first that fits.
      {{"pt-BR", "pt", "es"}, Language::Spanish},
      {{"nl-NL", "nl"}, Language::English},
      {{"nds-DE"}, Language::English},  // Low German is not German's file
      {{"C"}, Language::English},
      {{}, Language::English},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uiLanguages.join(',').toStdString());
    EXPECT_EQ(languageOfUiLanguages(c.uiLanguages), c.language);
  }
  EXPECT_EQ(languageOfUiLanguages(QLocale(QLocale::German, QLocale::Switzerland).uiLanguages()),
            Language::German);
}

class WindowLanguageTest : public MainWindowFixture {
 protected:
  void TearDown() override {
    // The next test starts in English whatever this one left.
    installTranslators(Language::English);
    MainWindowFixture::TearDown();
  }
  // The translators' news reaches the widgets as a posted event.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); }
  QString caption(const char* name) const {
    return child<QAbstractButton>(mainWindow.get(), name)->text();
  }
};

TEST_F(WindowLanguageTest, GermanTranslatesTheWindowItsDialogsAndTheTableAtOnce) {
  mainWindow->chooseLanguage(Language::German);
  settle();
  EXPECT_EQ(mainWindow->language(), Language::German);
  EXPECT_EQ(caption("optionsButton"), "Optionen");
  EXPECT_EQ(caption("helpButton"), "Hilfe");
  EXPECT_EQ(caption("openViewButton"), "Offen");
  EXPECT_EQ(caption("allViewButton"), "Alle");
  // The game's own word for the reason label, on a button widened to it.
  auto* closed = child<QToolButton>(mainWindow.get(), "closedViewButton");
  EXPECT_EQ(closed->text(), "Geschlossen");
  EXPECT_GE(closed->width(), closed->fontMetrics().horizontalAdvance(closed->text()) + 6);
  EXPECT_EQ(child<QPushButton>(mainWindow->emptyState(), "askCommunityListButton")->text(),
            "Community-Liste fragen");
  EXPECT_EQ(mainWindow->optionsDialog()->windowTitle(), "Optionen");
  EXPECT_EQ(child<QPushButton>(mainWindow->optionsDialog(), "cancelButton")->text(), "Abbrechen");

  // Automatic is English here (the tests do not follow the machine's
  // locale), and every caption is its old self again.
  mainWindow->chooseLanguage(std::nullopt);
  settle();
  EXPECT_EQ(mainWindow->language(), Language::English);
  EXPECT_EQ(caption("optionsButton"), "Options");
  EXPECT_EQ(closed->text(), "Closed");
  EXPECT_EQ(closed->width(), 41);
  EXPECT_EQ(mainWindow->optionsDialog()->windowTitle(), "Options");
}

TEST_F(WindowLanguageTest, TheOptionsDialogChoosesTheLanguageAndTheSettingsKeepIt) {
  OptionsDialog* dialog = mainWindow->optionsDialog();
  auto* box = child<QComboBox>(dialog, "languageBox");
  ASSERT_EQ(box->count(), 6);
  EXPECT_EQ(box->itemText(0), "Automatic");
  const QStringList names = {"English", "Français", "Deutsch", "Italiano", "Español"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(box->itemText(i + 1), names[i]);
  QTimer::singleShot(0, dialog, [&] {
    EXPECT_EQ(box->currentIndex(), 0) << "automatic until chosen";
    box->setCurrentIndex(box->findText("Deutsch"));
    child<QPushButton>(dialog, "okButton")->click();
  });
  child<QPushButton>(mainWindow.get(), "optionsButton")->click();
  settle();
  EXPECT_EQ(mainWindow->chosenLanguage(), Language::German);
  EXPECT_EQ(mainWindow->currentSettings().language, Language::German);
  EXPECT_EQ(caption("optionsButton"), "Optionen");
}

TEST_F(WindowLanguageTest, WatchButtonsStayRightOfTheViewButtonsTheirCaptionsWiden) {
  publish(makeServer(addressOf({10, 0, 0, 1}), "Arena"));
  bar().addWatch(addressOf({10, 0, 0, 1}));
  QToolButton* watch = bar().buttons()[0];
  auto* all = child<QToolButton>(mainWindow.get(), "allViewButton");
  auto* servers = child<QPushButton>(mainWindow.get(), "serverListButton");
  // Shown, so that the panel's row places the view buttons where they are.
  mainWindow->show();
  for (Language language :
       {Language::German, Language::French, Language::Italian, Language::Spanish}) {
    SCOPED_TRACE(static_cast<int>(language));
    mainWindow->chooseLanguage(language);
    settle();
    QCoreApplication::processEvents();
    // A group's gap after "All", however far "All" went.
    EXPECT_EQ(watch->x(), std::max(384, all->geometry().right() + 1 + 16));
    EXPECT_GT(watch->x(), all->geometry().right() + 16);
    EXPECT_LT(watch->geometry().right(), servers->x());
  }
  mainWindow->chooseLanguage(Language::English);
  settle();
  EXPECT_EQ(watch->geometry(), QRect(384, 8, 81, 25));
}

// The folder's problem is worded below the window, for the terminal too:
// the window says it in its language, the terminal keeps the English.
TEST(GameFolderInTheWindow, AGermanWindowSaysItInGermanAndTheTerminalInEnglish) {
  testApp();
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  RecordingPlatform platform;
  StartOptions options;
  options.gameDirOverride = "/nonexistent-vantorel-game/";
  {
    MainWindow window(platform, options);
    window.chooseLanguage(Language::German);
    window.show();
    window.redrawIfDirty();
    QString shown = child<QLabel>(&window, "countsLine")->text();
    shown.replace(QChar(0x2011), '-');
    EXPECT_EQ(shown.toStdString(),
              "Giants wurde nicht gefunden. Die Liste geht auch ohne; um einem Spiel beizutreten, "
              "wähle seinen Ordner unter „Addons“.\nDer Spielordner: „/nonexistent-vantorel-game/“ "
              "existiert nicht.");
  }
  std::ostringstream err;
  warnIfNoGameFolder(options.gameDirOverride, err);
  EXPECT_EQ(
      err.str(),
      "vantorel: --game-dir \"/nonexistent-vantorel-game/\" does not exist; looking elsewhere "
      "for the game\n");
  setAdapterLister(nullptr);
  installTranslators(Language::English);
}

// Every message of a translation is done, and keeps the placeholders of
// its source (%1, %n) in each of its forms; and each form has only
// characters of Windows-1252, since the list and the boxes take the texts
// as its bytes (a missing one would show as '?').
TEST(Translations, AreCompleteKeepTheirPlaceholdersAndFitWindows1252) {
  for (const char* code : {"de", "fr", "it", "es"}) {
    SCOPED_TRACE(code);
    QFile file(QStringLiteral(VANTOREL_TEST_DATA "/../../translations/vantorel_%1.ts").arg(code));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    const QRegularExpression placeholder(QStringLiteral("%(\\d|n)"));
    const auto placeholders = [&](const QString& text) {
      QStringList found;
      for (const auto& match : placeholder.globalMatch(text)) found << match.captured();
      found.sort();
      return found;
    };
    int messages = 0;
    QString source;
    bool numerus = false;
    QStringList forms;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == u"message") {
        ++messages;
        numerus = xml.attributes().value("numerus") == u"yes";
        forms.clear();
      } else if (xml.isStartElement() && xml.name() == u"source") {
        source = xml.readElementText();
      } else if (xml.isStartElement() && xml.name() == u"translation") {
        EXPECT_NE(xml.attributes().value("type"), u"unfinished") << source.toStdString();
        if (!numerus) forms << xml.readElementText();
      } else if (xml.isStartElement() && xml.name() == u"numerusform") {
        forms << xml.readElementText();
      } else if (xml.isEndElement() && xml.name() == u"message") {
        EXPECT_EQ(forms.size(), numerus ? 2 : 1) << source.toStdString();
        for (const QString& form : forms) {
          EXPECT_FALSE(form.isEmpty()) << source.toStdString();
          EXPECT_EQ(placeholders(form), placeholders(source)) << form.toStdString();
          EXPECT_EQ(fromWindows1252(toWindows1252(form)), form) << form.toStdString();
        }
      }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(messages, 100);
  }
}

}  // namespace
