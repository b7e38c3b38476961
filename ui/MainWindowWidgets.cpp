// The main window's widgets: making them and placing them.
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "ui/AddonsDialog.h"
#include "ui/FocusRing.h"
#include "ui/ListFilterBar.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/QtPlatform.h"
#include "ui/ServerActions.h"
#include "ui/ServerListView.h"
#include "ui/WatchBar.h"
#include "view/BandGrid.h"

namespace {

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
constexpr int ActionBarMargin = 4;
// The extra room between the Help button and the views.
constexpr int GroupGap = 16;
constexpr int ServersButtonWidth = 57;

}  // namespace

QSize MainWindow::firstSize() const {
  // Wide enough that a band's four team columns fit beside the list's
  // scroll bar; the screen may cut it down to its available area.
  const int besideList = width() - m_listView->width();
  const int teamsWidth =
      besideList + FourTeamsWidth + m_listView->verticalScrollBar()->sizeHint().width();
  return {std::max(ClientWidth, teamsWidth), ClientHeight};
}

QToolButton* MainWindow::makeToolButton(const char* name, const QString& caption, int width) {
  auto* button = new QToolButton(m_topPanel);
  button->setObjectName(name);
  button->setText(caption);
  button->setCheckable(true);
  button->setFixedSize(width, ButtonHeight);
  button->setProperty("designedWidth", width);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

// Every control of the window, one after another in the layouts' order.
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

  createPanel();
  createViewGroup();
  m_listView = new ServerListView(m_serverTable, this);
  layOutPanelAndList();
  createCountsAndTimers();
  connectPanel();
  createListControls();
  new FocusRing(this);
  resize(ClientWidth, ClientHeight);
  layOutWidgets();
  centreOnScreen(*this);
  m_redrawTimer->start();
  if (m_options.verbose) m_countsTimer->start();
}

// The top panel, its backdrop and its buttons, the hidden ones too.
void MainWindow::createPanel() {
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

  m_optionsButton = new QPushButton(tr("Options"), m_topPanel);
  m_optionsButton->setObjectName("optionsButton");
  m_optionsButton->setFixedSize(57, ButtonHeight);
  m_optionsButton->setProperty("designedWidth", 57);
  m_addonsButton = new QPushButton(tr("Addons"), m_topPanel);
  m_addonsButton->setObjectName("addonsButton");
  m_addonsButton->setFixedSize(49, ButtonHeight);
  m_addonsButton->setProperty("designedWidth", 49);

  m_helpButton = makeToolButton("helpButton", tr("Help"), 33);
  m_openViewButton = makeToolButton("openViewButton", tr("Open"), 41);
  m_closedViewButton = makeToolButton("closedViewButton", tr("Closed"), 41);
  m_outdatedViewButton = makeToolButton("outdatedViewButton", tr("Outdated"), 49);
  m_allViewButton = makeToolButton("allViewButton", tr("All"), 25);

  // The servers Vantorel asks, at the panel's right end.
  m_serverListButton = new QPushButton(tr("Servers"), m_topPanel);
  m_serverListButton->setObjectName("serverListButton");
  m_serverListButton->setFixedSize(ServersButtonWidth, ButtonHeight);
  m_serverListButton->setProperty("designedWidth", ServersButtonWidth);
}

void MainWindow::createViewGroup() {
  // The view buttons and the watch buttons: one of them is down.
  m_viewGroup = new QButtonGroup(this);
  m_viewGroup->setObjectName("viewGroup");
  for (QToolButton* b :
       {m_helpButton, m_openViewButton, m_closedViewButton, m_outdatedViewButton, m_allViewButton})
    m_viewGroup->addButton(b);
  m_openViewButton->setChecked(true);
  m_watchBar = new WatchBar(m_serverTable, m_topPanel, m_viewGroup);
}

void MainWindow::layOutPanelAndList() {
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
}

void MainWindow::createCountsAndTimers() {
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
}

// What the panel's buttons, the views and the watch bar do.
void MainWindow::connectPanel() {
  connect(m_optionsButton, &QPushButton::clicked, this,
          [this] { guarded([this] { showOptions(); }); });
  connect(m_addonsButton, &QPushButton::clicked, this,
          [this] { guarded([this] { showAddons(); }); });
  connect(m_serverListButton, &QPushButton::clicked, this,
          [this] { guarded([this] { editServerList(); }); });
  // Pressing any view or watch button shows another list.
  connect(m_viewGroup, &QButtonGroup::buttonClicked, this, [this] { requestRedraw(); });
  connect(m_watchBar, &WatchBar::buttonsChanged, this, &MainWindow::layOutWidgets);
  connect(m_watchBar, &WatchBar::shownWatchRemoved, this, [this] {
    m_openViewButton->setChecked(true);
    requestRedraw();
  });
}

// The list's menu actions, its filter bar and its server actions.
void MainWindow::createListControls() {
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
  createActionBar();
  connect(m_redrawTimer, &QTimer::timeout, this, &MainWindow::redrawIfDirty);
  connect(m_addonsBlinkTimer, &QTimer::timeout, this, &MainWindow::blinkAddonsButton);

  connect(m_watchBar, &WatchBar::historyRequested, this,
          [this](ServerKey server) { guarded([this, server] { showHistory(server); }); });
}

// Where players look for them, as in other server browsers: the search at
// the list's bottom left, joining by address at its bottom right.
void MainWindow::createActionBar() {
  m_actionBar = new QWidget(this);
  m_actionBar->setObjectName("listActionBar");
  m_actionBar->setAutoFillBackground(true);
  QPalette light = m_actionBar->palette();
  light.setColor(QPalette::Window, QColor(0xd1, 0xce, 0xc9));
  m_actionBar->setPalette(light);
  const auto makeButton = [this](const char* name, const QString& caption, const QString& tip) {
    auto* button = new QPushButton(caption, m_actionBar);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(false);
    button->setFixedHeight(ButtonHeight);
    button->setMinimumWidth(button->sizeHint().width() + 8);
    return button;
  };
  QPushButton* search =
      makeButton("searchButton", tr("Search..."), tr("Search servers, maps and players (Ctrl+F)"));
  QPushButton* joinAddress = makeButton("joinAddressButton", tr("Join address..."),
                                        tr("Join a server by its address (Ctrl+J)"));
  auto* row = new QHBoxLayout(m_actionBar);
  row->setContentsMargins(PanelMargin, ActionBarMargin, PanelMargin, ActionBarMargin);
  row->setSpacing(PanelSpacing);
  row->addWidget(search);
  row->addStretch(1);
  row->addWidget(joinAddress);
  layout()->addWidget(m_actionBar);
  connect(search, &QPushButton::clicked, m_filterBar, &ListFilterBar::openForSearch);
  connect(joinAddress, &QPushButton::clicked, this,
          [this] { guarded([this] { m_serverActions->joinAddress(); }); });
}

bool MainWindow::focusNextPrevChild(bool next) { return focusNextInReadingOrder(this, next); }

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The list view draws its part in view at the new size from what its
  // last redraw took; the table is not read again.
  layOutWidgets();
}

int MainWindow::watchesLeft() const {
  // Their designed place, or a group's gap after "All" where longer
  // captions have moved it on (the row's layout may not have placed it
  // yet): the buttons with the spacing between them, the gap before the
  // views and the one after them.
  int right = PanelMargin + 2 * GroupGap - PanelSpacing;
  for (const QWidget* button : std::initializer_list<const QWidget*>{
           m_optionsButton, m_addonsButton, m_helpButton, m_openViewButton, m_closedViewButton,
           m_outdatedViewButton, m_allViewButton})
    right += button->width() + PanelSpacing;
  return std::max(WatchBar::DesignedLeft, right);
}

void MainWindow::layOutWidgets() {
  const int w = width();
  // Watch buttons wrap before the "Servers" button; the panel grows by
  // their rows and the list takes what is left.
  const int serversLeft = w - PanelMargin - m_serverListButton->width();
  const int panelHeight = m_watchBar->arrange(watchesLeft(), serversLeft - PanelSpacing);
  // However many rows of watch buttons there are, one band of the list
  // stays in view: the window grows rather than the list vanishing.
  const int lowest =
      std::max(ClientHeight, panelHeight + MinimumListHeight + m_actionBar->sizeHint().height() +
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
