#pragma once
// The main window: the top panel with its buttons, the scrolling list
// picture, the capture component and the redraw timer.
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "capture/CaptureComponent.h"
#include "install/Platform.h"
#include "servers/Records.h"
#include "servers/ServerTable.h"
#include "view/ListDrawing.h"

class OptionsDialog;
class AddonsDialog;

// The list picture's control: it paints the window's picture where it is
// exposed, with no copy of its own.
class ListPictureWidget : public QWidget {
 public:
  ListPictureWidget(const QImage& picture, QWidget* parent = nullptr)
      : QWidget(parent), m_picture(picture) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage& m_picture;
};

// How the program was asked to start; the defaults capture on the first
// adapter.
struct StartOptions {
  std::string GameDirOverride;  // --game-dir
  std::string AdapterName;      // -i; empty: the first adapter
  std::string CaptureFile;      // -r; replayed at its recorded pace
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(IPlatform& platform, StartOptions options = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Controls, named as designed.
  QFrame* Panel1;
  QLabel* Image4;
  QPushButton* Button2;
  QPushButton* BitBtn1;
  QToolButton* SpeedButton12;
  QToolButton* SpeedButton8;
  QToolButton* SpeedButton9;
  QToolButton* SpeedButton10;
  QToolButton* SpeedButton11;
  QToolButton* SpeedButton13;
  QComboBox* ComboBox1;
  QPushButton* Button1;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;
  QToolButton* SpeedButton5;
  QToolButton* SpeedButton6;
  QToolButton* SpeedButton7;
  QScrollArea* ScrollBox1;
  ListPictureWidget* Image1;
  QTimer* Timer1;
  QTimer* Timer2;
  QMenu* PopupMenu1;
  QAction* N1;
  QAction* placeholderforgamename1;
  QAction* Jointhisgame1;
  QAction* N2;
  QAction* Watchthisgame1;
  QButtonGroup* Group1;
  QButtonGroup* Group2;
  QButtonGroup* Group3;

  // The list picture that Image1 shows, and where its bands lie.
  QImage Picture;
  const ListLayout& listLayout() const { return m_listLayout; }
  // The servers this window shows; the capture thread publishes into it.
  ServerTable& serverTable() { return m_serverTable; }
  // The capture component; nothing once the window is closing.
  std::unique_ptr<CaptureComponent> m_sniffer;
  // The context menu's selection (kept with the menu's items).
  uint32_t SelectedAddress = 0;
  ServerRef SelectedServer;
  // Opens PopupMenu1 at a screen position; unset, it pops up for real. Tests
  // set it to see where the menu would open without showing it.
  std::function<void(const QPoint&)> popupMenuAt;
  // The dialogs, created once at start.
  OptionsDialog* OptionsDlg = nullptr;
  AddonsDialog* OKBottomDlg = nullptr;

  IPlatform& Platform() { return m_platform; }

  // Handlers and methods of the window.
  void FormCreate();
  void locateGame();
  void ComboBox1Change();
  void Button1Click();
  void ComboBox1DropDown();
  void ComboBox1CloseUp();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton6Click();
  void SpeedButton7Click();
  void SpeedButton8Click();
  void SpeedButton9Click();
  void SpeedButton10Click();
  void rebuildGUI();
  void Timer1Timer();
  void rebuildServerList();
  std::string lookupText(const std::string& prefix, const std::string& text) const;
  std::string originalText(const std::string& prefix, const std::string& text) const;

  // The right-click menu, joining and the watch list.
  void Image1ContextPopup(const QPoint& mousePos, bool& handled);
  void Jointhisgame1Click();
  void Watchthisgame1Click();
  int32_t isWatched(uint32_t address) const;
  void addWatch(uint32_t address);
  void removeWatch(uint32_t address);
  // The options dialog.
  void Button2Click();
  // The add-ons dialog and the blinking "Addons" caption.
  void BitBtn1Click();
  void Timer2Timer();

  // What the current view buttons ask the list to show.
  ShownList currentView() const;
  // The window's outer width, frame included.
  int outerWidth() const;
  // Runs a handler and shows what it raises in an "Error" box, as the
  // toolkit would for an unhandled error.
  template <typename F>
  void guarded(F&& handler);

 signals:
  // The capture thread asks for its end notification to run here.
  void captureWantsOwner();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  QToolButton* makeSpeedButton(const char* name, const QString& caption, int left, int top,
                               int width, int height, QWidget* parent);
  // Left edge of watch button k, after the hidden template's geometry.
  int watchButtonLeft(int k) const;
  // The language buttons' common step.
  void setLanguage(int language);
  // Stops capture before anything else goes; safe to call twice.
  void stopCapture();

  IPlatform& m_platform;
  StartOptions m_options;
  ServerTable m_serverTable;
  ListLayout m_listLayout;
};

template <typename F>
void MainWindow::guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    m_platform.messageBox(error.what(), "Error", MessageButtons::Ok);
  }
}
