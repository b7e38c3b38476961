// The "Addons" button: the add-ons dialog loop and the blinking caption.
#include <QColor>
#include <QPalette>

#include "ui/MainWindow.h"
#include "ui/AddonsDialog.h"

void MainWindow::BitBtn1Click() {
  if (!OKBottomDlg) return;
  // "Scan again" and the censoring removal ask for a rescan and another look.
  while (OKBottomDlg->exec() == AddonsDialog::RetryResult) locateGame();
}

void MainWindow::Timer2Timer() {
  const QColor maroon(128, 0, 0);
  QPalette palette = BitBtn1->palette();
  const bool isMaroon = palette.color(QPalette::ButtonText) == maroon;
  palette.setColor(QPalette::ButtonText, isMaroon ? QColor(255, 255, 0) : maroon);
  BitBtn1->setPalette(palette);
}
