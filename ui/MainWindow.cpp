#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <iostream>

#include "servers/ServerTable.h"
#include "text/TextTable.h"
#include "ui/CommandLine.h"
#include "ui/QtPlatform.h"
#include "ui/SharedState.h"

namespace {

// A combo box that tells its owner when its list opens and closes.
class NotifyingComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> onDropDown, onCloseUp;

  void showPopup() override {
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (onCloseUp) onCloseUp();
  }
};

// The top panel's backdrop: a vertical gradient from RGB(209,206,201) to black.
QPixmap panelGradient() {
  QImage image(1, 41, QImage::Format_RGB32);
  for (int y = 0; y < 41; ++y) {
    const double f = 1.0 - y / 40.0;
    image.setPixel(0, y,
                   qRgb(static_cast<int>(209 * f + 0.5), static_cast<int>(206 * f + 0.5),
                        static_cast<int>(201 * f + 0.5)));
  }
  return QPixmap::fromImage(image);
}

// The program's icon: the files that the desktop menu shows too, built in.
QIcon programIcon() {
  QIcon icon;
  for (const QString& size : QDir(":/hicolor").entryList())
    icon.addFile(":/hicolor/" + size + "/apps/vantorel.png");
  return icon;
}

constexpr int ClientWidth = 785;
constexpr int ClientHeight = 501;
// Width of the window frame that Windows draws around the client area; the
// list picture is sized from the outer width.
constexpr int FrameWidth = 8;

}  // namespace

void ListPictureWidget::paintEvent(QPaintEvent* event) {
  if (m_picture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), m_picture, event->rect());
}

MainWindow::MainWindow(IPlatform& platform, StartOptions options, QWidget* parent)
    : QWidget(parent), m_platform(platform), m_options(std::move(options)) {
  createControls();
  FormCreate();
}

MainWindow::~MainWindow() { stopCapture(); }

QToolButton* MainWindow::makeSpeedButton(const char* name, const QString& caption, int left, int top,
                                     int width, int height, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setCheckable(true);
  button->setGeometry(left, top, width, height);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

void MainWindow::createControls() {
  setObjectName("Form1");
  setWindowTitle("Vantorel");
  setWindowIcon(programIcon());
  setFixedSize(ClientWidth, ClientHeight);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);

  // The controls were laid out for a narrow 8-point sans face.
  QFont controlFont("Arial");
  controlFont.setPointSize(8);
  setFont(controlFont);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, 0, ClientWidth, 41);
  Panel1->setFrameShape(QFrame::NoFrame);
  Panel1->setAutoFillBackground(true);
  QPalette light = Panel1->palette();
  light.setColor(QPalette::Window, light.color(QPalette::Light));
  Panel1->setPalette(light);

  // The view buttons show plainly which one is down.
  Panel1->setStyleSheet(
      "QToolButton { font-family: Arial; font-size: 8pt; border: 1px solid #8c8c8c;"
      " border-radius: 2px; padding: 0px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfb, stop:1 #dedede); }"
      "QToolButton:hover { border-color: #505050; }"
      "QPushButton { font-family: Arial; font-size: 8pt; }"
      "QToolButton:checked { border: 1px solid #303030;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #9a9a9a, stop:1 #c4c4c4); }");

  Image4 = new QLabel(Panel1);
  Image4->setObjectName("Image4");
  Image4->setGeometry(0, 0, ClientWidth, 41);
  Image4->setScaledContents(true);
  Image4->setPixmap(panelGradient());

  Button2 = new QPushButton("Options", Panel1);
  Button2->setObjectName("Button2");
  Button2->setGeometry(8, 8, 57, 25);

  SpeedButton12 = makeSpeedButton("SpeedButton12", "Help", 128, 8, 33, 25, Panel1);
  SpeedButton8 = makeSpeedButton("SpeedButton8", "Open", 184, 8, 41, 25, Panel1);
  SpeedButton9 = makeSpeedButton("SpeedButton9", "Closed", 232, 8, 41, 25, Panel1);
  SpeedButton10 = makeSpeedButton("SpeedButton10", "Outdated", 280, 8, 49, 25, Panel1);
  SpeedButton11 = makeSpeedButton("SpeedButton11", "All", 336, 8, 25, 25, Panel1);
  SpeedButton13 = makeSpeedButton("SpeedButton13", "WatchTemplate", 384, 8, 81, 25, Panel1);
  SpeedButton13->hide();

  auto* combo = new NotifyingComboBox(Panel1);
  combo->onDropDown = [this] { ComboBox1DropDown(); };
  combo->onCloseUp = [this] { ComboBox1CloseUp(); };
  ComboBox1 = combo;
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(16, 8, 129, 21);
  ComboBox1->setEditable(true);
  ComboBox1->setEditText("ComboBox1");
  ComboBox1->setEnabled(false);
  ComboBox1->hide();

  Button1 = new QPushButton("Freeze", Panel1);
  Button1->setObjectName("Button1");
  Button1->setGeometry(88, 8, 49, 25);
  Button1->hide();

  SpeedButton1 = makeSpeedButton("SpeedButton1", "Players", 32, 4, 73, 33, Panel1);
  SpeedButton2 = makeSpeedButton("SpeedButton2", "Servers", 32, 4, 73, 33, Panel1);
  SpeedButton1->hide();
  SpeedButton2->hide();
  SpeedButton3 = makeSpeedButton("SpeedButton3", "", 376, 10, 31, 20, Panel1);
  SpeedButton4 = makeSpeedButton("SpeedButton4", "", 408, 10, 31, 20, Panel1);
  SpeedButton5 = makeSpeedButton("SpeedButton5", "", 440, 10, 31, 20, Panel1);
  SpeedButton6 = makeSpeedButton("SpeedButton6", "", 472, 10, 31, 20, Panel1);
  SpeedButton7 = makeSpeedButton("SpeedButton7", "", 504, 10, 31, 20, Panel1);
  for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7})
    b->hide();

  // The "Addons" button sits on the window itself, over the panel.
  BitBtn1 = new QPushButton("Addons", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(72, 8, 49, 25);
  BitBtn1->raise();

  Group1 = new QButtonGroup(this);
  Group1->addButton(SpeedButton1);
  Group1->addButton(SpeedButton2);
  SpeedButton2->setChecked(true);
  Group2 = new QButtonGroup(this);
  for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7})
    Group2->addButton(b);
  SpeedButton3->setChecked(true);
  Group3 = new QButtonGroup(this);
  for (QToolButton* b :
       {SpeedButton12, SpeedButton8, SpeedButton9, SpeedButton10, SpeedButton11, SpeedButton13})
    Group3->addButton(b);
  SpeedButton8->setChecked(true);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setGeometry(0, 41, ClientWidth, 460);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setPalette(black);
  ScrollBox1->viewport()->setPalette(black);
  ScrollBox1->viewport()->setAutoFillBackground(true);

  Image1 = new ListPictureWidget(Picture);
  Image1->setObjectName("Image1");
  Image1->setContextMenuPolicy(Qt::CustomContextMenu);
  Image1->setFixedSize(0, 0);
  ScrollBox1->setWidget(Image1);
  ScrollBox1->setWidgetResizable(false);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  N1 = PopupMenu1->addAction("placeholder for game name");
  N1->setObjectName("N1");
  N1->setEnabled(false);
  placeholderforgamename1 = PopupMenu1->addAction("placeholder for game IP");
  placeholderforgamename1->setObjectName("placeholderforgamename1");
  placeholderforgamename1->setEnabled(false);
  Jointhisgame1 = PopupMenu1->addAction("Join this game");
  Jointhisgame1->setObjectName("Jointhisgame1");
  N2 = PopupMenu1->addSeparator();
  N2->setObjectName("N2");
  Watchthisgame1 = PopupMenu1->addAction("Watch this game");
  Watchthisgame1->setObjectName("Watchthisgame1");
  Watchthisgame1->setCheckable(true);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(50);
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setInterval(600);

  connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(SpeedButton13, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  connect(ComboBox1, &QComboBox::activated, this,
          [this] { guarded([this] { ComboBox1Change(); }); });
  connect(Image1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    bool handled = false;
    guarded([&] { Image1ContextPopup(pos, handled); });
  });
  connect(Jointhisgame1, &QAction::triggered, this,
          [this] { guarded([this] { Jointhisgame1Click(); }); });
  connect(Watchthisgame1, &QAction::triggered, this,
          [this] { guarded([this] { Watchthisgame1Click(); }); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  // The capture thread's end notification is served on this thread.
  connect(
      this, &MainWindow::captureWantsOwner, this,
      [this] {
        if (m_sniffer) m_sniffer->serveSynchronize();
      },
      Qt::QueuedConnection);

  centreOnScreen(*this);
  Timer1->start();
}

void MainWindow::FormCreate() {
  guarded([this] { locateGame(); });

  m_sniffer = std::make_unique<CaptureComponent>();
  m_sniffer->setOnFrame(
      [this](const uint8_t* frame, uint16_t length) { m_serverTable.handleFrame(frame, length); });
  m_sniffer->wakeOwner = [this] { emit captureWantsOwner(); };
  // A replayed file that has run out says so; the list stays as it was.
  m_sniffer->onTerminated = [this] {
    // Split replies still waiting for parts are shown as they are.
    m_serverTable.flushReplies();
    if (!m_sniffer || !m_sniffer->fileDone()) return;
    if (m_sniffer->fileError().empty()) {
      setWindowTitle(windowTitle() + " - replay finished");
    } else {
      setWindowTitle(windowTitle() + " - replay stopped");
      m_platform.messageBox("The capture file \"" + m_options.CaptureFile +
                               "\" could not be read to its end:\r" + m_sniffer->fileError(),
                           "Error", MessageButtons::Ok);
    }
  };
  if (!m_options.CaptureFile.empty()) m_sniffer->selectFile(m_options.CaptureFile, true);

  ComboBox1->clear();
  for (const std::string& name : m_sniffer->adapterList()) ComboBox1->addItem(textToQString(name));
  ComboBox1->setEditText("< SELECT ADAPTER >");
  int first = 0;
  if (!m_options.AdapterName.empty())
    first = ComboBox1->findText(textToQString(m_options.AdapterName), Qt::MatchExactly);
  ComboBox1->setCurrentIndex(first);

  guarded([this] { ComboBox1Change(); });
  rebuildGUI();
}

void MainWindow::ComboBox1Change() {
  std::string message;
  if (m_sniffer->Active() && !m_sniffer->deactivate(message)) throw std::runtime_error(message);
  m_sniffer->selectAdapter(ComboBox1->currentIndex());
  if (!m_sniffer->activate(message)) {
    reportCaptureFailure(message, m_sniffer->lastDriverError(), std::cerr);
    throw std::runtime_error(message);
  }
}

void MainWindow::Button1Click() {
  std::string message;
  if (m_sniffer->deactivate(message)) {
    ComboBox1->setEnabled(true);
    Button1->setText(textToQString(lookupText("UI", "UIcontinue")));
  } else {
    setWindowTitle(textToQString(message));
    ComboBox1->setEnabled(false);
    Button1->setText(textToQString(lookupText("UI", "UIfreeze")));
  }
}

void MainWindow::ComboBox1DropDown() { ComboBox1->resize(width() + FrameWidth - 40, 21); }
void MainWindow::ComboBox1CloseUp() { ComboBox1->resize(129, 21); }

void MainWindow::setLanguage(int language) {
  ::Language = language;
  rebuildGUI();
}

void MainWindow::SpeedButton3Click() { setLanguage(1); }
void MainWindow::SpeedButton4Click() { setLanguage(2); }
void MainWindow::SpeedButton5Click() { setLanguage(3); }
void MainWindow::SpeedButton6Click() { setLanguage(4); }
void MainWindow::SpeedButton7Click() { setLanguage(5); }
void MainWindow::SpeedButton8Click() { m_serverTable.requestRedraw(); }
void MainWindow::SpeedButton9Click() { m_serverTable.requestRedraw(); }
void MainWindow::SpeedButton10Click() { m_serverTable.requestRedraw(); }

void MainWindow::rebuildGUI() {
  Button1->setText(textToQString(lookupText("UI", "UIfreeze")));
  SpeedButton1->setText(textToQString(lookupText("UI", "UIplayers")));
  SpeedButton2->setText(textToQString(lookupText("UI", "UIservers")));
  SpeedButton3->setToolTip(textToQString(lookupText("UI", "UIenglish")));
  SpeedButton4->setToolTip(textToQString(lookupText("UI", "UIfrench")));
  SpeedButton5->setToolTip(textToQString(lookupText("UI", "UIgerman")));
  SpeedButton6->setToolTip(textToQString(lookupText("UI", "UIitalian")));
  SpeedButton7->setToolTip(textToQString(lookupText("UI", "UIspanish")));
  m_serverTable.requestRedraw();
}

void MainWindow::Timer1Timer() {
  // A split reply whose other parts did not come within a second is shown
  // with what came.
  m_serverTable.expireReplies(currentDateTime());
  // Cleared before drawing, so a reply that arrives meanwhile is drawn by
  // the next tick.
  if (m_serverTable.takeRedrawRequest()) rebuildServerList();
}

void MainWindow::rebuildServerList() {
  Image1->hide();
  m_listLayout = drawServerList(Picture, m_serverTable, currentView(), ::Language,
                                currentAddonFlags(), displayOptions, outerWidth(),
                                currentDateTime());
  Image1->setFixedSize(Picture.size());
  Image1->show();
  Image1->update();
}

std::string MainWindow::lookupText(const std::string& prefix, const std::string& text) const {
  return ::lookupText(prefix, text, ::Language);
}

std::string MainWindow::originalText(const std::string& prefix, const std::string& text) const {
  return ::originalText(prefix, text);
}

ShownList MainWindow::currentView() const {
  ShownList view;
  view.help = SpeedButton12->isChecked();
  const bool all = SpeedButton11->isChecked();
  view.showOpen = SpeedButton8->isChecked() || all;
  view.showClosed = SpeedButton9->isChecked() || all;
  view.showOutdated = SpeedButton10->isChecked() || all;
  const auto guard = m_serverTable.lock();
  for (size_t k = 0; k < WatchButtons.size() && k < m_serverTable.watches().size(); ++k)
    if (WatchButtons[k]->isChecked()) view.watchAddress = m_serverTable.watches()[k].address;
  return view;
}

int MainWindow::outerWidth() const { return width() + FrameWidth; }

int32_t MainWindow::isWatched(uint32_t address) const {
  const auto guard = m_serverTable.lock();
  return m_serverTable.watchIndexOf(address);
}

void MainWindow::stopCapture() { m_sniffer.reset(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  stopCapture();
  QWidget::closeEvent(event);
}

void MainWindow::locateGame() {
  const std::optional<std::string> override =
      m_options.GameDirOverride.empty() ? std::nullopt
                                       : std::optional<std::string>(m_options.GameDirOverride);
  if (!detectGameInstall(Install, m_platform.programPath(), override)) {
    GameDir.clear();
    m_platform.messageBox(GameNotFoundText, "Error", MessageButtons::Ok);
    // Capture stops before anything else is released.
    stopCapture();
    m_platform.exit(1);
  }
  if (HasPatch14)
    Timer2->stop();
  else
    Timer2->start();
  QPalette p = BitBtn1->palette();
  p.setColor(QPalette::ButtonText, Qt::black);
  BitBtn1->setPalette(p);
}
