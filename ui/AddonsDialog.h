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

#include "install/Platform.h"

// The dialog's full outer width, remembered at its first showing (0 until then).
extern int32_t FullWidth;

// Font colour of an add-on line, indexed by its flag.
inline const QColor AddonColors[2] = {QColor(192, 0, 0), QColor(0, 128, 0)};
// Suffix of the patch line, indexed by its flag.
inline constexpr const char* PatchStateTexts[2] = {": missing", ": present"};
// Suffix of the map-pack and mod-manager lines, indexed by their flags.
inline constexpr const char* AddonStateTexts[2] = {": missing (required!)", ": present"};

// Asked before the US edition's censoring file is deleted.
inline constexpr char CensorQuestionText[] =
    "You've got a censored Giants version with Delphi wearing a top?\r\rHelp is just a click "
    "away!\r\rSo do you really want me to remove the censoring?\r\r(note that the international "
    "Giants version is not censored;\rthey censored the US version to get a lower ESRB rating)";

// The tops of the three fan-site links: the rows 32, 56 and 80 in an order
// drawn from random.
std::array<int, 3> drawFanSiteRows(QRandomGenerator& random);

// A line of text with a hint of its own that is never shown.
class HintedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QString Hint;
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

  AddonsDialog(IPlatform& platform, QWidget* parent = nullptr);

  // Controls, named as designed.
  HintedLabel* StaticText1;
  HintedLabel* StaticText2;
  HintedLabel* StaticText3;
  HintedLabel* StaticText4;
  QFrame* Panel1;
  QLabel* Label1;
  LinkLabel* Label2;
  LinkLabel* Label3;
  LinkLabel* Label4;
  LinkLabel* Label5;
  LinkLabel* Label6;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button2;
  QTimer* Timer1;

  // Handlers.
  void FormCreate();
  void FormShow();
  void Button2Click();
  void Timer1Timer();
  void HyperlinkClick(QLabel* sender);
  void Label6Click();

  // The width with the window frame, as Windows counts it.
  int outerWidth() const;
  void setOuterWidth(int outerWidth);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();

  IPlatform& m_platform;
};
