#include "ui/EmptyState.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "capture/CaptureHelper.h"
#include "text/Windows1252.h"

namespace {

// The texts of the empty state, translated in its context.
struct Texts {
  Q_DECLARE_TR_FUNCTIONS(EmptyState)
};

std::string captureLine(const CaptureTried& capture) {
  if (capture.file) return toWindows1252(Texts::tr("Tried: reading the capture file."));
  if (capture.adapter.empty())
    return toWindows1252(Texts::tr("Tried: no capture, there is no adapter to capture on."));
  const QString on = fromWindows1252(capture.adapter);
  const QString reason = fromWindows1252(capture.reason);
  if (capture.running)
    return toWindows1252(Texts::tr("Tried: capture on \"%1\", running.").arg(on));
  if (capture.reason.empty())
    return toWindows1252(Texts::tr("Tried: capture on \"%1\", which did not start.").arg(on));
  if (lacksCaptureRight(capture.reason))
    return toWindows1252(Texts::tr("Tried: capture on \"%1\", not allowed: %2").arg(on, reason));
  return toWindows1252(Texts::tr("Tried: capture on \"%1\", which failed: %2").arg(on, reason));
}

std::string askedLine(const std::vector<std::string>& asked) {
  if (asked.empty())
    return toWindows1252(Texts::tr("No server was asked: the list of servers to ask is empty."));
  const size_t named = std::min<size_t>(asked.size(), 3);
  QStringList names;
  for (size_t i = 0; i < named; ++i) names << fromWindows1252(asked[i]);
  QString list = names.join(", ");
  if (asked.size() > named)
    list = Texts::tr("%1 and %2 more").arg(list, QString::number(asked.size() - named));
  const int n = static_cast<int>(asked.size());
  return toWindows1252((n == 1 ? Texts::tr("Asked %n server: %1.", nullptr, n)
                               : Texts::tr("Asked %n servers: %1.", nullptr, n))
                           .arg(list));
}

void hiddenIn(QStringList& parts, size_t n, const char* view) {
  if (n == 0) return;
  parts << Texts::tr("%1 in \"%2\"").arg(n).arg(QCoreApplication::translate("MainWindow", view));
}

}  // namespace

HiddenServers hiddenServers(const ServerTable& table, const ListInputs& inputs) {
  HiddenServers hidden;
  const ShownList& shown = inputs.shown;
  if (shown.help || shown.watchAddress) return hidden;
  ListInputs all = inputs;
  all.shown.showOpen = all.shown.showClosed = all.shown.showOutdated = true;
  for (ServerState state : snapshotList(table, all).states) {
    if (state == ServerState::Open && !shown.showOpen) ++hidden.open;
    if (state == ServerState::Closed && !shown.showClosed) ++hidden.closed;
    if (state == ServerState::Outdated && !shown.showOutdated) ++hidden.outdated;
  }
  return hidden;
}

std::string emptyListText(const CaptureTried& capture, const std::vector<std::string>& asked,
                          bool communityAsked, const HiddenServers& hidden, bool communityFailed) {
  std::string text;
  if (hidden.total() > 0) {
    // The views by their buttons' captions.
    QStringList parts;
    hiddenIn(parts, hidden.open, QT_TRANSLATE_NOOP("MainWindow", "Open"));
    hiddenIn(parts, hidden.closed, QT_TRANSLATE_NOOP("MainWindow", "Closed"));
    hiddenIn(parts, hidden.outdated, QT_TRANSLATE_NOOP("MainWindow", "Outdated"));
    const int n = static_cast<int>(hidden.total());
    text = toWindows1252(
        (n == 1 ? Texts::tr("No server in this view; %n server is hidden: %1 (and in \"%2\").",
                            nullptr, n)
                : Texts::tr("No server in this view; %n servers are hidden: %1 (and in \"%2\").",
                            nullptr, n))
            .arg(parts.join(", "), QCoreApplication::translate("MainWindow", "All")));
    text += '\n';
  }
  text +=
      captureLine(capture) + '\n' + askedLine(asked) + '\n' +
      toWindows1252(!communityAsked ? Texts::tr("The community server list was not asked.")
                    : communityFailed
                        ? Texts::tr("The community server list was asked and could not be read.")
                        : Texts::tr("The community server list is asked."));
  return text;
}

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
  setObjectName("emptyState");
  setAttribute(Qt::WA_StyledBackground, false);
  m_text = new QLabel(this);
  m_text->setObjectName("emptyStateText");
  m_text->setWordWrap(true);
  m_text->setTextFormat(Qt::PlainText);
  m_text->setStyleSheet(
      "QLabel { color: #e0e0e0; background: transparent; padding: 6px;"
      " font-family: Arial; font-size: 9pt; }");
  const auto makeButton = [this](const char* name) {
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(false);
    return button;
  };
  m_askCommunityList = makeButton("askCommunityListButton");
  m_addServer = makeButton("addServerButton");
  m_allowCapture = makeButton("allowCaptureButton");
  retranslate();
  connect(m_askCommunityList, &QPushButton::clicked, this, &EmptyState::askCommunityListClicked);
  connect(m_addServer, &QPushButton::clicked, this, &EmptyState::addServerClicked);
  connect(m_allowCapture, &QPushButton::clicked, this, &EmptyState::allowCaptureClicked);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 0, 6, 6);
  for (QPushButton* b : {m_askCommunityList, m_addServer, m_allowCapture}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(m_text);
  column->addLayout(buttons);
}

void EmptyState::retranslate() {
  m_askCommunityList->setText(tr("Ask the community list"));
  m_addServer->setText(tr("Add a server..."));
  m_allowCapture->setText(tr("How to allow capture"));
}

void EmptyState::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void EmptyState::setText(const std::string& text, bool communityAsked) {
  if (text != m_shown) {
    m_shown = text;
    m_text->setText(fromWindows1252(text));
  }
  m_askCommunityList->setEnabled(!communityAsked);
}
