#pragma once
// The add-ons dialog: which add-ons are installed, and where to get them.
#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "install/GameInstall.h"
#include "install/Platform.h"

// The texts below are the English sources; the dialog shows them translated.
// Font colour of an add-on line, indexed by its flag.
inline const QColor AddonColors[2] = {QColor(192, 0, 0), QColor(0, 128, 0)};
// Suffix of the patch line, indexed by its flag.
inline constexpr const char* PatchStateTexts[2] = {QT_TRANSLATE_NOOP("AddonsDialog", ": missing"),
                                                   QT_TRANSLATE_NOOP("AddonsDialog", ": present")};
// The patch line's text: the game's version where it is known ("Giants
// 1.499: present"), else the patch's name with its state.
std::string patchLineText(const std::string& gameVersion, bool patched);
// Suffix of the map-pack and mod-manager lines, indexed by their flags.
inline constexpr const char* AddonStateTexts[2] = {
    QT_TRANSLATE_NOOP("AddonsDialog", ": missing (required!)"),
    QT_TRANSLATE_NOOP("AddonsDialog", ": present")};

// Without the game: the patch line, the link beside it, and the suffix of
// the add-on lines.
inline constexpr char GameMissingLineText[] =
    QT_TRANSLATE_NOOP("AddonsDialog", "Giants: not found");
inline constexpr char ChooseFolderText[] =
    QT_TRANSLATE_NOOP("AddonsDialog", "Choose its folder...");
inline constexpr char GameMissingAddonText[] = QT_TRANSLATE_NOOP("AddonsDialog", ": not known");

// Asked before the US edition's censoring file is deleted.
inline constexpr char CensorQuestionText[] = QT_TRANSLATE_NOOP(
    "AddonsDialog",
    "You've got a censored Giants version with Delphi wearing a top?\n\nHelp is just a click "
    "away!\n\nSo do you really want me to remove the censoring?\n\n(note that the international "
    "Giants version is not censored;\nthey censored the US version to get a lower ESRB rating)");

// The tops of the three fan-site links: the rows 32, 56 and 80 in an order
// drawn from random.
std::array<int, 3> drawFanSiteRows(QRandomGenerator& random);

// The line of one add-on: its name, then whether it is installed.
class AddonLine : public QLabel {
 public:
  AddonLine(const QString& addonName, QWidget* parent)
      : QLabel(addonName, parent), m_addonName(addonName) {}
  const QString& addonName() const { return m_addonName; }

 private:
  QString m_addonName;
};

// A label that reports a left click.
class LinkLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class AddonsDialog : public QDialog {
  Q_OBJECT
 public:
  // The result with which "Scan again" and the censoring removal close the
  // dialog: the caller rescans and shows it again.
  static constexpr int RetryResult = 2;
  // The result with which "Choose its folder..." closes the dialog while the
  // game is not found: the caller offers the folder picker, rescans and
  // shows it again.
  static constexpr int ChooseFolderResult = 3;

  // Shows what `install` holds at each showing.
  AddonsDialog(IPlatform& platform, const GameInstall& install, QWidget* parent = nullptr);

  // "Download ->": the dialog widens to show the sites.
  void showDownloadSites();
  // One blink of the patch line while the patch is missing.
  void blinkPatchLine();
  // Opens the address a link shows, up to its first blank.
  void openLink(const QLabel* link);
  // Asks, then deletes the US edition's censoring file and asks for a rescan.
  void removeCensoring();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void createWidgets();
  void layOut();
  // The sites panel's rows, the three fan sites in an order drawn once.
  void placeFanSiteLinks();
  // Every showing starts narrow, with the lines telling what is installed.
  void prepareShowing();

  IPlatform& m_platform;
  const GameInstall& m_install;

  QWidget* m_page;  // the wide dialog's content; the narrow one shows its left part
  AddonLine* m_patchLine;
  AddonLine* m_pmsMapPackLine;
  AddonLine* m_unofficialMapPackLine;
  AddonLine* m_gmmLine;
  QFrame* m_sitesPanel;
  QLabel* m_sitesCaption;
  LinkLabel* m_communityLink;
  LinkLabel* m_compatibilityLink;
  LinkLabel* m_encyclopediaLink;
  LinkLabel* m_storeLink;
  LinkLabel* m_censorshipLink;
  LinkLabel* m_chooseFolderLink;  // shown while the game is not found
  QPushButton* m_closeButton;
  QPushButton* m_scanAgainButton;
  QPushButton* m_downloadButton;
  QTimer* m_blinkTimer;
};
