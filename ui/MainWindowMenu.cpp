// The right-click menu, joining a game, the watch list and the options.
#include <QCursor>
#include <QVariant>
#include <mutex>
#include <stdexcept>
#include <string>

#include "install/GameInstall.h"
#include "servers/ServerState.h"
#include "servers/ServerTable.h"
#include "ui/QtPlatform.h"
#include "ui/SharedState.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"

namespace {

// Watch buttons follow the hidden template, 7 pixels apart.
constexpr int WatchButtonGap = 7;

}  // namespace

void MainWindow::Image1ContextPopup(const QPoint& mousePos, bool& handled) {
  handled = true;
  Jointhisgame1->setEnabled(true);
  Watchthisgame1->setEnabled(true);
  // The band under the mouse in the picture as it was last drawn; the help
  // page has none.
  const ServerRef hit = serverAt(m_listLayout, mousePos.y());
  if (!hit) return;
  {
    // A host name is the server's own text: no accelerator, no markup.
    N1->setText(textToQString(hit->HostName).replace('&', "&&"));
    placeholderforgamename1->setText(QString::fromLatin1(IPToText(hit->Address).c_str()));
    SelectedAddress = hit->Address;
    N1->setData(QVariant::fromValue(SelectedAddress));
    const auto guard = m_serverTable.lock();
    const bool watched = m_serverTable.watchIndexOf(hit->Address) != -1;
    Watchthisgame1->setChecked(watched);
    // Qt flips a checkable item before its handler runs, so the mark as the
    // menu showed it is kept here for Watchthisgame1Click.
    Watchthisgame1->setData(watched);
    SelectedServer = hit;
  }

  const QPoint at = QCursor::pos();
  if (popupMenuAt)
    popupMenuAt(at);
  else
    PopupMenu1->popup(at);
}

void MainWindow::Jointhisgame1Click() {
  if (!SelectedServer) return;
  // The record is shared and only read here; the selection keeps it alive.
  const ServerRef server = SelectedServer;
  const ServerReasons reasons = reasonsOf(*server, currentAddonFlags());

  std::string warning;
  if (reasons.Full) warning += "This game is full.\r";
  if (reasons.OldVersion) warning += "This server is using an outdated Giants version.\r";
  if (reasons.Closed) warning += "This server does not allow new players.\r";
  if (reasons.MissingPMSMapPack1)
    warning +=
        "You don't have the PMS map pack 1 but the server is using it. Click \"Addons\" and "
        "download it first.\r";
  if (reasons.MissingUnofficialMapPack1)
    warning +=
        "You don't have the unofficial map pack 1 but the server is using it. Click \"Addons\" and "
        "download it first.\r";
  if (reasons.MissingGMM)
    warning +=
        "This is a GMM game but you don't have GMM installed. Click \"Addons\" and download it "
        "first.\r";
  // The same age test as the list's "Outdated".
  if (isOutdated(*server, currentDateTime()))
    warning += "This server does not seem to be existing any more.\r";

  if (!warning.empty() &&
      Platform().messageBox(warning + "\rDo you really want to join that server?", "Warning",
                            MessageButtons::YesNo) != MessageResult::Yes)
    return;

  const std::string parameters = "-join " + IPToText(server->Address);
  const bool viaGMM = server->IsGMMMap && HasGMM;
  const std::string& folder = viaGMM ? GMMDir : GameDir;
  const std::string file = folder + (viaGMM ? GMMExeFile : GameExeFile);
  std::string reason;
  // What the game does once started is its own business, but a start that
  // never happened must not look like one that did.
  if (!Platform().startProgram(file, parameters, folder, reason))
    throw std::runtime_error("The game could not be started.\r" + reason);
}

void MainWindow::Watchthisgame1Click() {
  if (Watchthisgame1->data().toBool())
    removeWatch(SelectedAddress);
  else
    addWatch(SelectedAddress);
}

void MainWindow::addWatch(uint32_t address) {
  const auto guard = m_serverTable.lock();
  if (m_serverTable.watchIndexOf(address) != -1)
    throw std::runtime_error("Attempt to add a watch twice");
  const ServerRef current = m_serverTable.find(address);
  if (!current) throw std::runtime_error("Attempt to add an invalid watch");

  const int k = static_cast<int>(m_serverTable.watches().size());
  auto* button = new QToolButton(Panel1);
  button->setText(QString::fromLatin1(IPToText(address).c_str()));
  button->setToolTip("<p style='white-space:pre'>" +
                     textToQString(current->HostName).toHtmlEscaped() + "</p>");
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setCheckable(true);
  button->setProperty("Tag", k);
  button->setGeometry(watchButtonLeft(k), SpeedButton13->y(), SpeedButton13->width(),
                      SpeedButton13->height());
  Group3->addButton(button);
  connect(button, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  button->show();

  m_serverTable.watches().push_back({address, {current}});
  WatchButtons.push_back(button);
}

void MainWindow::removeWatch(uint32_t address) {
  const auto guard = m_serverTable.lock();
  const int32_t k = m_serverTable.watchIndexOf(address);
  if (k == -1) throw std::runtime_error("Attempt to remove an invalid watch");

  QToolButton* button = WatchButtons[k];
  // Leaving the history view. The picture still shows it; redraw at once, or a
  // right-click would find servers of the new view under the old bands.
  if (button->isChecked()) {
    SpeedButton8->setChecked(true);
    m_serverTable.requestRedraw();
  }
  Group3->removeButton(button);
  delete button;

  m_serverTable.watches().erase(m_serverTable.watches().begin() + k);
  WatchButtons.erase(WatchButtons.begin() + k);
  for (size_t i = 0; i < WatchButtons.size(); ++i) {
    const int slot = static_cast<int>(i);
    WatchButtons[i]->setProperty("Tag", slot);
    WatchButtons[i]->move(watchButtonLeft(slot), SpeedButton13->y());
  }
}

int MainWindow::watchButtonLeft(int k) const {
  return SpeedButton13->x() + k * (SpeedButton13->width() + WatchButtonGap);
}

void MainWindow::Button2Click() {
  if (!OptionsDlg) OptionsDlg = new OptionsDialog(this);
  OptionsDialog& dialog = *OptionsDlg;
  dialog.CheckBox1->setChecked(HideHostOnDedicated);
  dialog.CheckBox2->setChecked(ShowFrags);
  dialog.CheckBox3->setChecked(ShowDeaths);
  dialog.CheckBox4->setChecked(ShowPing);
  dialog.CheckBox5->setChecked(ShowIndex);
  if (dialog.exec() == QDialog::Accepted) {
    HideHostOnDedicated = dialog.CheckBox1->isChecked();
    ShowFrags = dialog.CheckBox2->isChecked();
    ShowDeaths = dialog.CheckBox3->isChecked();
    ShowPing = dialog.CheckBox4->isChecked();
    ShowIndex = dialog.CheckBox5->isChecked();
  }
  m_serverTable.requestRedraw();
}
