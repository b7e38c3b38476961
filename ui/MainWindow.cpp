#include "ui/MainWindow.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "capture/CaptureHelper.h"
#include "install/GameFolderCheck.h"
#include "master/MasterList.h"
#include "session/CommunityList.h"
#include "session/Counts.h"
#include "session/Join.h"
#include "session/Querying.h"
#include "session/StartNotices.h"
#include "text/TextTable.h"
#include "text/Windows1252.h"
#include "ui/AddonsDialog.h"
#include "ui/DesktopNotifier.h"
#include "ui/FocusRing.h"
#include "ui/HistoryWindow.h"
#include "ui/ListFilterBar.h"
#include "ui/MissingGame.h"
#include "ui/OptionsDialog.h"
#include "ui/QtPlatform.h"
#include "ui/ServerActions.h"
#include "ui/ServerListDialog.h"
#include "ui/ServerListView.h"
#include "ui/WatchBar.h"
#include "view/BandGrid.h"

namespace {

// Each hyphen that a letter or another hyphen follows becomes a non-breaking
// one (U+2011, drawn alike, in Liberation Sans too), so that word wrap ends
// a row between words and never inside an option (--master) or a name
// (vantorel-capture).
QString withNonBreakingHyphens(QString text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '-' && (text[i + 1].isLetter() || text[i + 1] == '-')) text[i] = QChar(0x2011);
  return text;
}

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
    image.setPixel(
        0, y,
        qRgb(static_cast<int>(std::lround(209 * f)), static_cast<int>(std::lround(206 * f)),
             static_cast<int>(std::lround(201 * f))));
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
constexpr int MinimumListHeight = 88;  // one band
constexpr int PanelHeight = 41;
constexpr int ButtonHeight = 25;
constexpr int PanelMargin = 8;
constexpr int PanelSpacing = 7;
// The extra room between the Help button and the views.
constexpr int GroupGap = 16;
constexpr int ServersButtonWidth = 57;
constexpr int AdapterComboWidth = 129;
constexpr int AdapterComboHeight = 21;

}  // namespace

MainWindow::MainWindow(IPlatform& platform, StartOptions options, QWidget* parent)
    : QWidget(parent), m_platform(platform), m_options(std::move(options)) {
  loadSettings();
  createWidgets();
  applySettings();
  m_settingsWriteTimer = new QTimer(this);
  m_settingsWriteTimer->setSingleShot(true);
  m_settingsWriteTimer->setInterval(SettingsWriteDelay);
  connect(m_settingsWriteTimer, &QTimer::timeout, this, &MainWindow::saveSettings);
  connect(m_watchBar, &WatchBar::buttonsChanged, this, &MainWindow::settingsChanged);
  connect(this, &MainWindow::askCommunityListChanged, this, &MainWindow::setAskCommunityList);
  connect(&m_monitor, &Monitor::alertReady, this, &MainWindow::showAlert);
  connect(&m_monitor, &Monitor::adapterLost, this, &MainWindow::sayAdapterLost);
  connect(&m_monitor, &Monitor::adapterBack, this, &MainWindow::sayAdapterBack);
  connect(&m_monitor, &Monitor::captureEnded, this, &MainWindow::sayCaptureEnded);
  connect(&m_monitor, &Monitor::communityListTaken, this, &MainWindow::takeCommunityList);
  connect(&m_monitor, &Monitor::communityListFailed, this, &MainWindow::sayCommunityListFailed);
  startCapture();
}

MainWindow::~MainWindow() {
  saveSettings();
  stopCapture();
}

void MainWindow::loadSettings() {
  if (m_options.settingsPath.isEmpty()) return;
  std::string problem;
  m_settings = SettingsStore(m_options.settingsPath).load(problem);
  if (!problem.empty()) std::cerr << "vantorel: " << problem << '\n';
  m_displayOptions = m_settings.display;
  // What the command line gave wins for this run and is kept for the next.
  if (m_options.gameDirOverride.empty())
    m_options.gameDirOverride = m_settings.gameDir;
  else
    m_settings.gameDir = m_options.gameDirOverride;
  if (m_options.adapterName.empty()) m_options.adapterName = m_settings.adapter;
}

void MainWindow::applySettings() {
  // The servers are watched before they are heard from again.
  for (const ServerKey& server : m_settings.watches) m_watchBar->restoreWatch(server);
  for (const ServerKey& server : m_options.watches) m_watchBar->restoreWatch(server);
  fitToScreen(*this, m_settings.windowSize ? *m_settings.windowSize : firstSize());
  m_filterBar->setSort(m_settings.listSort);
}

QSize MainWindow::firstSize() const {
  // Wide enough that a band's four team columns fit beside the list's
  // scroll bar; the screen may cut it down to its available area.
  const int besideList = width() - m_listView->width();
  const int teamsWidth =
      besideList + FourTeamsWidth + m_listView->verticalScrollBar()->sizeHint().width();
  return {std::max(ClientWidth, teamsWidth), ClientHeight};
}

SavedSettings MainWindow::currentSettings() const {
  SavedSettings saved = m_settings;
  saved.display = m_displayOptions;
  saved.watches.clear();
  {
    const auto guard = m_serverTable.lock();
    for (const Watch& watch : m_serverTable.watches()) saved.watches.push_back(watch.key());
  }
  // The adapter of a live capture; a replay leaves the kept one alone.
  if (m_options.captureFile.empty() && m_adapterCombo->currentIndex() >= 0)
    saved.adapter = toWindows1252(m_adapterCombo->currentText());
  saved.windowSize = size();
  saved.listSort = m_filterBar->sort();
  return saved;
}

void MainWindow::saveSettings() const {
  if (m_options.settingsPath.isEmpty()) return;
  std::string problem;
  if (!SettingsStore(m_options.settingsPath).save(currentSettings(), problem))
    std::cerr << "vantorel: " << problem << '\n';
}

void MainWindow::settingsChanged() {
  // Timed from the first change, so that changes in a row cannot put the
  // write off for ever.
  if (!m_options.settingsPath.isEmpty() && m_settingsWriteTimer &&
      !m_settingsWriteTimer->isActive())
    m_settingsWriteTimer->start();
}

bool MainWindow::settingsWritePending() const {
  return m_settingsWriteTimer && m_settingsWriteTimer->isActive();
}

void MainWindow::setAlerts(bool on, const std::vector<std::string>& friends) {
  m_settings.alerts = on;
  m_settings.friends = friends;
  m_monitor.setAlerts(on);
  m_monitor.setFriends(friends);
  settingsChanged();
}

void MainWindow::showAlert(const Alert& alert) {
  if (alertShown) {
    alertShown(alert);
    return;
  }
  if (!m_notifier) {
    m_notifier = new DesktopNotifier(this);
    connect(m_notifier, &DesktopNotifier::joinRequested, this,
            [this](ServerKey server) { guarded([this, server] { joinServerOf(server); }); });
  }
  m_notifier->notify(alert);
}

HistoryWindow* MainWindow::historyWindow(ServerKey server) const {
  const auto it = m_historyWindows.find(server);
  return it == m_historyWindows.end() ? nullptr : it->second.data();
}

void MainWindow::showHistory(ServerKey server) {
  QPointer<HistoryWindow>& window = m_historyWindows[server];
  if (!window) {
    window = new HistoryWindow(server, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  refreshHistoryWindows();
  window->show();
  window->raise();
  window->activateWindow();
}

void MainWindow::refreshHistoryWindows() {
  const AddonFlags addons = addonFlagsOf(m_install);
  for (auto it = m_historyWindows.begin(); it != m_historyWindows.end();) {
    HistoryWindow* window = it->second.data();
    if (!window) {
      it = m_historyWindows.erase(it);
      continue;
    }
    ++it;
    std::vector<ServerRef> history;
    HistoryDrops drops;
    {
      const auto guard = m_serverTable.lock();
      const WatchHistory* kept = m_serverTable.historyOf(window->address());
      // A watch that ended leaves its window as it was.
      if (!kept) continue;
      // Records never change once kept, so a history is new when it grew,
      // dropped its oldest or (watched again) started over.
      const std::vector<ServerRef>& shown = window->history();
      if (kept->size() == shown.size() && kept->drops() == window->drops() &&
          (kept->empty() || kept->back() == shown.back()))
        continue;
      history = kept->copy();
      drops = kept->drops();
    }
    window->setHistory(std::move(history), addons, drops);
  }
}

QToolButton* MainWindow::makeToolButton(const char* name, const QString& caption, int width) {
  auto* button = new QToolButton(m_topPanel);
  button->setObjectName(name);
  button->setText(caption);
  button->setCheckable(true);
  button->setFixedSize(width, ButtonHeight);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

// Every control of the window, one after another in the layouts' order:
// long, but without a branch worth a function of its own.
// NOLINTNEXTLINE(readability-function-size)
void MainWindow::createWidgets() {
  setObjectName("mainWindow");
  setWindowTitle("Vantorel");
  setWindowIcon(programIcon());
  // The window may grow, so that the list shows more, but not shrink below
  // its first size, which the panel's buttons need.
  setMinimumSize(ClientWidth, ClientHeight);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);

  // The panel's sizes fit its captions in a narrow 8-point sans face.
  QFont controlFont("Arial");
  controlFont.setPointSize(8);
  setFont(controlFont);

  m_topPanel = new QFrame(this);
  m_topPanel->setObjectName("topPanel");
  m_topPanel->setFixedHeight(PanelHeight);
  m_topPanel->setFrameShape(QFrame::NoFrame);
  m_topPanel->setAutoFillBackground(true);
  QPalette light = m_topPanel->palette();
  light.setColor(QPalette::Window, light.color(QPalette::Light));
  m_topPanel->setPalette(light);

  // The view buttons show plainly which one is down.
  m_topPanel->setStyleSheet(
      "QToolButton { font-family: Arial; font-size: 8pt; border: 1px solid #8c8c8c;"
      " border-radius: 2px; padding: 0px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfb, stop:1 #dedede); }"
      "QToolButton:hover { border-color: #505050; }"
      "QPushButton { font-family: Arial; font-size: 8pt; }"
      "QToolButton:checked { border: 1px solid #303030;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #9a9a9a, stop:1 #c4c4c4); }");

  m_panelBackdrop = new QLabel(m_topPanel);
  m_panelBackdrop->setObjectName("panelBackdrop");
  m_panelBackdrop->setGeometry(0, 0, ClientWidth, PanelHeight);
  m_panelBackdrop->setScaledContents(true);
  m_panelBackdrop->setPixmap(panelGradient());

  m_optionsButton = new QPushButton("Options", m_topPanel);
  m_optionsButton->setObjectName("optionsButton");
  m_optionsButton->setFixedSize(57, ButtonHeight);
  m_addonsButton = new QPushButton("Addons", m_topPanel);
  m_addonsButton->setObjectName("addonsButton");
  m_addonsButton->setFixedSize(49, ButtonHeight);

  m_helpButton = makeToolButton("helpButton", "Help", 33);
  m_openViewButton = makeToolButton("openViewButton", "Open", 41);
  m_closedViewButton = makeToolButton("closedViewButton", "Closed", 41);
  m_outdatedViewButton = makeToolButton("outdatedViewButton", "Outdated", 49);
  m_allViewButton = makeToolButton("allViewButton", "All", 25);

  // Choosing another adapter and freezing capture are kept, hidden.
  auto* combo = new NotifyingComboBox(m_topPanel);
  combo->onDropDown = [this] { widenAdapterList(); };
  combo->onCloseUp = [this] { narrowAdapterList(); };
  m_adapterCombo = combo;
  m_adapterCombo->setObjectName("adapterCombo");
  m_adapterCombo->setGeometry(16, 8, AdapterComboWidth, AdapterComboHeight);
  m_adapterCombo->setEditable(true);
  m_adapterCombo->setEnabled(false);
  m_adapterCombo->hide();

  // The servers Vantorel asks, at the panel's right end.
  m_serverListButton = new QPushButton("Servers", m_topPanel);
  m_serverListButton->setObjectName("serverListButton");
  m_serverListButton->setFixedSize(57, ButtonHeight);

  m_freezeButton = new QPushButton("Freeze", m_topPanel);
  m_freezeButton->setObjectName("freezeButton");
  m_freezeButton->setGeometry(88, 8, 49, 25);
  m_freezeButton->hide();

  // The view buttons and the watch buttons: one of them is down.
  m_viewGroup = new QButtonGroup(this);
  m_viewGroup->setObjectName("viewGroup");
  for (QToolButton* b :
       {m_helpButton, m_openViewButton, m_closedViewButton, m_outdatedViewButton, m_allViewButton})
    m_viewGroup->addButton(b);
  m_openViewButton->setChecked(true);
  m_watchBar = new WatchBar(m_serverTable, m_topPanel, m_viewGroup);

  m_listView = new ServerListView(m_serverTable, this);

  // One row of buttons along the panel's top: Options, Addons and Help,
  // the views after a gap, then the watch buttons (placed by the watch bar
  // in the room the stretch leaves), and "Servers" at the right end. The
  // panel grows downwards by rows of watch buttons; the list takes the rest.
  auto* row = new QHBoxLayout;
  row->setSpacing(PanelSpacing);
  for (QWidget* button :
       std::initializer_list<QWidget*>{m_optionsButton, m_addonsButton, m_helpButton})
    row->addWidget(button);
  row->addSpacing(GroupGap);
  for (QWidget* button : std::initializer_list<QWidget*>{m_openViewButton, m_closedViewButton,
                                                         m_outdatedViewButton, m_allViewButton})
    row->addWidget(button);
  row->addStretch(1);
  row->addWidget(m_serverListButton);
  auto* panelLayout = new QVBoxLayout(m_topPanel);
  panelLayout->setContentsMargins(PanelMargin, PanelMargin, PanelMargin, PanelMargin);
  panelLayout->addLayout(row);
  panelLayout->addStretch(1);
  auto* windowLayout = new QVBoxLayout(this);
  windowLayout->setContentsMargins(0, 0, 0, 0);
  windowLayout->setSpacing(0);
  windowLayout->addWidget(m_topPanel);
  windowLayout->addWidget(m_listView, 1);

  // Over the empty list: what was seen and what to check.
  m_countsLine = new QLabel(this);
  m_countsLine->setObjectName("countsLine");
  m_countsLine->setWordWrap(true);
  m_countsLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_countsLine->setTextFormat(Qt::PlainText);
  m_countsLine->setStyleSheet(
      "QLabel { color: #b8b8b8; background: transparent; padding: 6px;"
      " font-family: Arial; font-size: 9pt; }");
  m_countsLine->hide();
  createEmptyState();
  m_countsTimer = new QTimer(this);
  m_countsTimer->setObjectName("countsTimer");
  m_countsTimer->setInterval(10000);
  connect(m_countsTimer, &QTimer::timeout, this, &MainWindow::printCounts);

  m_redrawTimer = new QTimer(this);
  m_redrawTimer->setObjectName("redrawTimer");
  m_redrawTimer->setInterval(50);
  m_addonsBlinkTimer = new QTimer(this);
  m_addonsBlinkTimer->setObjectName("addonsBlinkTimer");
  m_addonsBlinkTimer->setInterval(600);

  m_optionsDialog = new OptionsDialog(this);
  m_addonsDialog = new AddonsDialog(m_platform, m_install, this);

  connect(m_optionsButton, &QPushButton::clicked, this,
          [this] { guarded([this] { showOptions(); }); });
  connect(m_addonsButton, &QPushButton::clicked, this,
          [this] { guarded([this] { showAddons(); }); });
  connect(m_serverListButton, &QPushButton::clicked, this,
          [this] { guarded([this] { editServerList(); }); });
  connect(m_freezeButton, &QPushButton::clicked, this,
          [this] { guarded([this] { toggleFreeze(); }); });
  // Pressing any view or watch button shows another list.
  connect(m_viewGroup, &QButtonGroup::buttonClicked, this, [this] { requestRedraw(); });
  connect(m_adapterCombo, &QComboBox::activated, this, [this] {
    guarded([this] { captureOnChosenAdapter(); });
    settingsChanged();
  });
  connect(m_watchBar, &WatchBar::buttonsChanged, this, &MainWindow::layOutWidgets);
  connect(m_watchBar, &WatchBar::shownWatchRemoved, this, [this] {
    m_openViewButton->setChecked(true);
    requestRedraw();
  });
  connect(m_listView->joinAction(), &QAction::triggered, this,
          [this] { guarded([this] { joinSelectedServer(); }); });
  connect(m_listView->watchAction(), &QAction::triggered, this,
          [this] { guarded([this] { toggleWatchOfSelected(); }); });
  m_filterBar = new ListFilterBar(this);
  // Between the panel and the list, when it is open.
  static_cast<QBoxLayout*>(layout())->insertWidget(1, m_filterBar);
  connect(m_filterBar, &ListFilterBar::filterChanged, this, [this] { requestRedraw(); });
  connect(m_filterBar, &ListFilterBar::openedOrClosed, this, [this] {
    layOutWidgets();
    if (m_filterBar->isHidden()) m_listView->setFocus();
  });
  connect(m_filterBar, &ListFilterBar::sortChanged, this, [this] {
    m_settings.listSort = m_filterBar->sort();
    settingsChanged();
  });
  m_serverActions = new ServerActions(*m_listView, m_serverTable, m_platform, *this);
  m_serverActions->join = [this](const ServerRef& server) {
    guarded([this, &server] { joinRecord(server); });
  };
  m_serverActions->showHistory = [this](ServerKey server) {
    guarded([this, server] { showHistory(server); });
  };
  // A replay (and the demo) asks nobody.
  m_serverActions->setMayAsk(m_options.captureFile.empty());
  connect(m_redrawTimer, &QTimer::timeout, this, &MainWindow::redrawIfDirty);
  connect(m_addonsBlinkTimer, &QTimer::timeout, this, &MainWindow::blinkAddonsButton);

  connect(m_watchBar, &WatchBar::historyRequested, this,
          [this](ServerKey server) { guarded([this, server] { showHistory(server); }); });

  new FocusRing(this);
  resize(ClientWidth, ClientHeight);
  layOutWidgets();
  centreOnScreen(*this);
  m_redrawTimer->start();
  if (m_options.verbose) m_countsTimer->start();
}

bool MainWindow::focusNextPrevChild(bool next) { return focusNextInReadingOrder(this, next); }

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The list view draws its part in view at the new size from what its
  // last redraw took; the table is not read again.
  layOutWidgets();
}

void MainWindow::layOutWidgets() {
  const int w = width();
  // Watch buttons wrap before the "Servers" button; the panel grows by
  // their rows and the list takes what is left.
  const int serversLeft = w - PanelMargin - ServersButtonWidth;
  const int panelHeight = m_watchBar->arrange(serversLeft - PanelSpacing);
  // However many rows of watch buttons there are, one band of the list
  // stays in view: the window grows rather than the list vanishing.
  const int lowest =
      std::max(ClientHeight, panelHeight + MinimumListHeight +
                                 (m_filterBar->isHidden() ? 0 : m_filterBar->sizeHint().height()));
  if (minimumHeight() != lowest) setMinimumHeight(lowest);
  m_topPanel->setFixedHeight(panelHeight);
  // At once, and for a hidden window too, which Qt lays out only when shown:
  // callers and the list's first drawing read the places.
  layout()->setGeometry(rect());
  m_panelBackdrop->setGeometry(0, 0, w, panelHeight);
  // The counts line lies over the list's top, outside the layout.
  const int listTop = m_listView->y();
  const int lineWidth = std::max(0, w - 16);
  m_countsLine->setGeometry(8, listTop + 8, lineWidth, m_countsLine->heightForWidth(lineWidth));
  placeEmptyState(listTop);
}

void MainWindow::updateCountsLine() {
  const TrafficCounts counts = m_serverTable.counts();
  const bool early = std::chrono::steady_clock::now() - m_startedAt < m_nothingSeenDelay;
  // A missing game is said at once; what was seen, after the delay.
  const bool gameMissing = m_install.gameDir.empty() && m_startedUp;
  if (counts.servers > 0 || (early && !gameMissing)) {
    if (m_countsLine->isVisible()) m_countsLine->hide();
    return;
  }
  std::string adapter;
  const CaptureComponent& capture = m_monitor.capture();
  if (!m_closing && m_options.captureFile.empty()) {
    const int index = m_adapterCombo->currentIndex();
    if (index >= 0 && index < static_cast<int>(capture.adapterList().size()))
      adapter = capture.adapterList()[static_cast<size_t>(index)];
  }
  FrameSource source;
  source.file = !m_options.captureFile.empty();
  source.asking = querying() || askingCommunityList();
  std::string text =
      early ? std::string() : nothingSeenText(counts, capture.counts(), adapter, source);
  // Why the community list gave no servers, when it did not.
  if (!communityListProblem().isEmpty()) {
    QString problem = communityListProblem();
    problem[0] = problem[0].toUpper();
    // Appended piece by piece: GCC 12 -O3 warns falsely (-Wrestrict) on a
    // temporary joined from a literal.
    text += '\n';
    text += toWindows1252(problem);
    text += '.';
  }
  if (gameMissing) {
    if (!text.empty()) text += "\n\n";
    text += gameMissingNotice(m_gameDirProblem);
  }
  if (text != m_countsShown) {
    m_countsShown = text;
    m_countsLine->setText(withNonBreakingHyphens(fromWindows1252(text)));
    layOutWidgets();
  }
  if (!m_countsLine->isVisible()) {
    m_countsLine->show();
    m_countsLine->raise();
  }
}

void MainWindow::printCounts() const {
  std::cerr << "vantorel: " << countsText(m_serverTable.counts(), m_monitor.capture().counts())
            << "; " << gameVersionNote(m_install) << std::endl;
}

void MainWindow::startCapture() {
  guarded([this] { locateGame(); });

  // An adapter that went away is named in the title, and capture resumes
  // once an interface of that name is back (looked for once a second). A
  // capture that failed on an adapter still there (its helper killed, a
  // read error) says so, and starts again on the next look.
  m_monitor.setResumeLostAdapter(true);
  m_monitor.setAlerts(m_settings.alerts);
  m_monitor.setFriends(m_settings.friends);
  if (!m_options.captureFile.empty()) m_monitor.replayFile(m_options.captureFile, true);

  m_adapterCombo->clear();
  for (const std::string& name : m_monitor.capture().adapterList())
    m_adapterCombo->addItem(fromWindows1252(name));
  m_adapterCombo->setEditText("< SELECT ADAPTER >");
  int first = 0;
  if (!m_options.adapterName.empty())
    first = m_adapterCombo->findText(fromWindows1252(m_options.adapterName), Qt::MatchExactly);
  // The command line's adapter is known to be there; a kept one may not be.
  m_adapterCombo->setCurrentIndex(std::max(first, 0));

  if (!m_options.masterUrl.empty() || m_settings.askCommunityList) setAskCommunityList(true);
  startQuerying();
  if (querying() || askingCommunityList()) {
    // Asking needs no capture rights: a capture that cannot start is said
    // once in the title, not in a box.
    try {
      captureOnChosenAdapter();
    } catch (const std::exception&) {
      sayOnlyAsking();
    }
  } else {
    guarded([this] { captureOnChosenAdapter(); });
  }
  m_startedUp = true;
  retranslate();
}

void MainWindow::sayAdapterLost(bool gone) {
  if (m_closing) return;
  m_titleBeforeLoss = windowTitle();
  const std::string line = "Adapter " + m_monitor.lostAdapterText();
  std::cerr << "vantorel: " << line
            << (gone ? "; capture resumes when it is back\n" : "; capture starts again\n");
  setWindowTitle(fromWindows1252(line));
}

void MainWindow::sayAdapterBack() {
  std::cerr << "vantorel: capturing on " << m_monitor.capture().liveAdapter() << " again\n";
  setWindowTitle(m_titleBeforeLoss);
}

void MainWindow::sayCaptureEnded() {
  // A replayed file that has run out says so; the list stays as it was.
  const CaptureComponent& capture = m_monitor.capture();
  if (m_closing || capture.liveEnding() != CaptureEnd::Running || !capture.fileDone()) return;
  if (capture.fileError().empty()) {
    setWindowTitle(windowTitle() + " - replay finished");
  } else {
    setWindowTitle(windowTitle() + " - replay stopped");
    m_platform.messageBox("The capture file \"" + m_options.captureFile +
                              "\" could not be read to its end:\n" + capture.fileError(),
                          "Error", MessageButtons::Ok);
  }
}

void MainWindow::sayOnlyAsking() {
  const QString note = QStringLiteral(" - only asking the servers, not listening");
  if (!windowTitle().endsWith(note)) setWindowTitle(windowTitle() + note);
}

void MainWindow::captureOnChosenAdapter() {
  std::string message;
  CaptureComponent& capture = m_monitor.capture();
  if (!m_monitor.captureOn(m_adapterCombo->currentIndex(), message)) {
    if (capture.isActive()) throw std::runtime_error(message);
    const std::string reason = capture.lastDriverError();
    reportCaptureFailure(message, reason, std::cerr);
    // The box says why, and what to do when the right is missing.
    std::string text = message;
    if (!reason.empty()) text += "\n" + reason;
    if (lacksCaptureRight(reason)) text += "\n\n" + captureRightsAdvice(capture.helperPath());
    throw std::runtime_error(text);
  }
  if (!capture.openNotice().empty()) std::cerr << "vantorel: " << capture.openNotice() << '\n';
}

void MainWindow::toggleFreeze() {
  std::string message;
  if (m_monitor.capture().deactivate(message)) {
    m_adapterCombo->setEnabled(true);
    m_freezeButton->setText(uiText("UIcontinue"));
  } else {
    setWindowTitle(fromWindows1252(message));
    m_adapterCombo->setEnabled(false);
    m_freezeButton->setText(uiText("UIfreeze"));
  }
}

void MainWindow::widenAdapterList() { m_adapterCombo->resize(width() - 32, AdapterComboHeight); }

void MainWindow::narrowAdapterList() {
  m_adapterCombo->resize(AdapterComboWidth, AdapterComboHeight);
}

void MainWindow::setLanguage(Language language) {
  m_language = language;
  m_monitor.setAlertLanguage(language);
  retranslate();
}

QString MainWindow::uiText(const char* key) const {
  return fromWindows1252(lookupText("UI", key, m_language));
}

void MainWindow::retranslate() {
  m_freezeButton->setText(uiText("UIfreeze"));
  requestRedraw();
}

void MainWindow::setDisplayOptions(const DisplayOptions& options) {
  m_displayOptions = options;
  settingsChanged();
  requestRedraw();
}

void MainWindow::redrawIfDirty() {
  const DateTime now = currentDateTime();
  // The redraw timer gives the Monitor its ticks: split replies past their
  // second, the redraw request, the alerts.
  const bool dirty = m_monitor.tick(now);
  // A record shown that has just turned Outdated changes its look with no
  // reply: that redraws too, once.
  if (dirty || now > m_listView->nextChangeByTime()) redraw(now);
  if (dirty) {
    refreshHistoryWindows();
    m_watchBar->refreshCaptions();
  }
  updateCountsLine();
  updateEmptyState();
}

void MainWindow::redraw(DateTime now) {
  // The view draws only when what it shows has changed.
  m_listView->redraw(listInputs(now));
}

ListInputs MainWindow::listInputs(DateTime now) const {
  return {shownList(), m_language, addonFlagsOf(m_install), m_displayOptions, now};
}

ShownList MainWindow::shownList() const {
  ShownList shown;
  shown.help = m_helpButton->isChecked();
  const bool all = m_allViewButton->isChecked();
  shown.showOpen = m_openViewButton->isChecked() || all;
  shown.showClosed = m_closedViewButton->isChecked() || all;
  shown.showOutdated = m_outdatedViewButton->isChecked() || all;
  shown.watchAddress = m_watchBar->shownWatch();
  shown.filter = m_filterBar->filter();
  return shown;
}

void MainWindow::showOptions() {
  m_optionsDialog->setOptions(m_displayOptions);
  m_optionsDialog->setAlertsOn(m_settings.alerts);
  m_optionsDialog->setFriends(m_settings.friends);
  // The tick says whether the list is asked, by the options or by --master.
  const bool asked = m_settings.askCommunityList || askingCommunityList();
  m_optionsDialog->setAskCommunityList(asked);
  m_optionsDialog->setInstalls(m_installs, m_install.gameDir);
  if (m_optionsDialog->exec() == QDialog::Accepted) {
    // The install chosen joins from now on and is kept for the next start.
    const std::string chosen = m_optionsDialog->chosenGameDir();
    if (!chosen.empty() && chosen != m_install.gameDir) {
      m_options.gameDirOverride = chosen;
      m_settings.gameDir = chosen;
      locateGame();
    }
    m_displayOptions = m_optionsDialog->options();
    setAlerts(m_optionsDialog->alertsOn(), m_optionsDialog->friends());
    const bool ask = m_optionsDialog->askCommunityList();
    if (ask != asked) {
      m_settings.askCommunityList = ask;
      emit askCommunityListChanged(ask);
    }
    settingsChanged();
  }
  requestRedraw();
}

void MainWindow::showAddons() {
  // "Scan again" and the censoring removal ask for a rescan and another
  // look, and so does a folder chosen for a game that was not found.
  for (;;) {
    const int result = m_addonsDialog->exec();
    if (result == AddonsDialog::RetryResult)
      locateGame();
    else if (result == AddonsDialog::ChooseFolderResult)
      chooseGameFolder();
    else
      break;
  }
}

bool MainWindow::chooseGameFolder() {
  for (;;) {
    const std::string start = m_options.gameDirOverride;
    const std::optional<std::string> folder =
        gameFolderChooser ? gameFolderChooser(start) : pickGameFolder(this, start);
    if (!folder) return false;
    const std::string problem = gameFolderProblem(*folder);
    if (problem.empty()) {
      // Kept for the next start, as a --game-dir would be.
      m_options.gameDirOverride = *folder;
      m_settings.gameDir = *folder;
      locateGame();
      return !m_install.gameDir.empty();
    }
    if (m_platform.messageBox(notTheGameFolderText(problem), "Error", MessageButtons::YesNo) !=
        MessageResult::Yes)
      return false;
  }
}

void MainWindow::blinkAddonsButton() {
  const QColor maroon(128, 0, 0);
  QPalette palette = m_addonsButton->palette();
  const bool isMaroon = palette.color(QPalette::ButtonText) == maroon;
  palette.setColor(QPalette::ButtonText, isMaroon ? QColor(255, 255, 0) : maroon);
  m_addonsButton->setPalette(palette);
}

void MainWindow::joinSelectedServer() {
  // The record is shared and only read here; the selection keeps it alive.
  joinRecord(m_listView->selectedServer());
}

void MainWindow::joinServerOf(ServerKey key) {
  ServerRef server;
  {
    const auto guard = m_serverTable.lock();
    server = m_serverTable.find(key);
  }
  joinRecord(server);
}

void MainWindow::joinRecord(const ServerRef& server) {
  if (!server) return;
  if (m_install.gameDir.empty() &&
      (m_platform.messageBox(joinWithoutGameText(m_gameDirProblem), "Warning",
                             MessageButtons::YesNo) != MessageResult::Yes ||
       !chooseGameFolder()))
    return;
  joinServer(*server, m_install, currentDateTime(), m_platform);
}

void MainWindow::toggleWatchOfSelected() {
  const ServerRef server = m_listView->selectedServer();
  if (!server) return;
  // The mark as the menu showed it decides.
  if (m_listView->selectedWasWatched())
    m_watchBar->removeWatch(serverKeyOf(*server));
  else
    m_watchBar->addWatch(serverKeyOf(*server));
}

void MainWindow::stopCapture() {
  if (m_closing) return;
  m_closing = true;
  std::string message;
  m_monitor.stopCapture(message);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The history windows go with the window they belong to.
  for (const auto& [address, window] : m_historyWindows)
    if (window) window->close();
  stopCapture();
  QWidget::closeEvent(event);
}

void MainWindow::locateGame() {
  const std::optional<std::string> override =
      m_options.gameDirOverride.empty() ? std::nullopt
                                        : std::optional<std::string>(m_options.gameDirOverride);
  m_gameDirProblem.clear();
  if (!locateGameInstall(m_install, m_installs, m_platform.programPath(), m_options.gameDirOverride,
                         std::cerr)) {
    // As a machine without the game gets its table headless: the add-ons
    // count as installed, so that no server looks closed for want of them.
    m_install = GameInstall{};
    if (override) m_gameDirProblem = gameFolderProblem(*override);
    std::cerr << "vantorel: the game was not found; the list works, joining needs its folder "
                 "(\"Addons\" lets you choose it)\n";
    requestRedraw();
  }
  if (!m_install.versionProblem.empty())
    std::cerr << "vantorel: " << m_install.versionProblem << '\n';
  if (m_install.hasPatch14)
    m_addonsBlinkTimer->stop();
  else
    m_addonsBlinkTimer->start();
  QPalette p = m_addonsButton->palette();
  p.setColor(QPalette::ButtonText, Qt::black);
  m_addonsButton->setPalette(p);
}

void MainWindow::startQuerying() {
  // A replay (and the demo) shows what was recorded, nothing asked now.
  if (querying() || !m_options.captureFile.empty()) return;
  if (targetsToAsk().empty() && !m_options.lan) return;
  QueryOptions options;
  // The user's own first; the list's fill what capacity is left.
  options.targets = m_options.queryTargets;
  options.lan = m_options.lan;
  options.interval = std::chrono::seconds(m_options.intervalSeconds);
  // The querier's lines go where the capture's reasons go: standard error.
  std::string error;
  if (!m_monitor.startQuerying(
          std::move(options), [this](const std::string& line) { noteQuerierLine(line); }, error)) {
    std::cerr << "vantorel: " << error << '\n';
    return;
  }
  // Servers to ask that come after the start (from the Servers dialog or the
  // community list) while nothing is captured: the title says so, as it does
  // for a start that could only ask.
  if (m_startedUp && !m_closing && !m_monitor.capture().isActive() && !m_monitor.resuming())
    sayOnlyAsking();
  if (!findChild<QShortcut*>("refreshShortcut")) {
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setObjectName("refreshShortcut");
    connect(refresh, &QShortcut::activated, this, [this] {
      if (QuerySession* session = m_monitor.querying()) session->refresh();
    });
  }
}

void MainWindow::editServerList() {
  const std::string path =
      m_options.serverListPath.empty() ? defaultServerListPath() : m_options.serverListPath;
  // The dialog edits what the file holds, not what this run asks: the
  // --query servers stay out of it, and a default list that a run with
  // --query did not read keeps its servers. A missing file is an empty list.
  std::vector<QueryTarget> kept;
  std::vector<std::string> warnings;
  std::string problem;
  std::error_code missing;
  if (std::filesystem::exists(path, missing)) loadServerList(path, kept, warnings, problem);
  ServerListDialog dialog(
      path, kept,
      [this](const std::vector<QueryTarget>& targets) {
        // From now on: the --query servers and the list's.
        m_options.queryTargets = joinTargets(m_options.commandLineTargets, targets);
        m_monitor.setOwnTargets(m_options.queryTargets);
        if (QuerySession* session = m_monitor.querying()) {
          session->refresh();
        } else {
          startQuerying();
        }
      },
      this);
  // A list that could not be read says why before it is written anew.
  if (!problem.empty()) dialog.problemLabel->setText(QString::fromStdString(problem));
  dialog.exec();
}

std::vector<QueryTarget> MainWindow::targetsToAsk() const {
  return joinTargets(m_options.queryTargets, m_monitor.listedTargets());
}

void MainWindow::setAskCommunityList(bool ask) {
  if (!ask) {
    // Its servers are asked no more either; those shown stay and age. The
    // empty list's line stops saying why it could not be read.
    m_monitor.stopCommunityList();
    return;
  }
  if (askingCommunityList() || !m_options.captureFile.empty()) return;
  // --master's address for this run, else the one kept, else the usual one.
  std::string address = m_options.masterUrl;
  if (address.empty()) address = m_settings.communityListUrl;
  if (address.empty()) address = DefaultMasterUrl;
  m_monitor.startCommunityList(QUrl(QString::fromStdString(address)),
                               std::chrono::seconds(m_options.intervalSeconds));
}

void MainWindow::sayCommunityListFailed(const QString& line) {
  // One line, never a box: the servers already shown stay.
  std::cerr << "vantorel: " << line.toStdString() << '\n';
  emit communityListFailed(line);
}

void MainWindow::takeCommunityList() {
  // A list that names new servers has them asked now: the Monitor gives
  // them to a running querier, and one starts here if none runs.
  if (!querying()) startQuerying();
}
