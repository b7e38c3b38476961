#include "ui/EmptyState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "capture/CaptureHelper.h"
#include "text/Windows1252.h"

namespace {

std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

std::string captureLine(const CaptureTried& capture) {
  if (capture.file) return "Tried: reading the capture file.";
  if (capture.adapter.empty()) return "Tried: no capture, there is no adapter to capture on.";
  const std::string on = "\"" + capture.adapter + "\"";
  if (capture.running) return "Tried: capture on " + on + ", running.";
  if (capture.reason.empty()) return "Tried: capture on " + on + ", which did not start.";
  if (lacksCaptureRight(capture.reason))
    return "Tried: capture on " + on + ", not allowed: " + capture.reason;
  return "Tried: capture on " + on + ", which failed: " + capture.reason;
}

std::string askedLine(const std::vector<std::string>& asked) {
  if (asked.empty()) return "No server was asked: the list of servers to ask is empty.";
  std::string line = "Asked " + counted(asked.size(), "server", "servers") + ": ";
  const size_t named = std::min<size_t>(asked.size(), 3);
  for (size_t i = 0; i < named; ++i) line += (i ? ", " : "") + asked[i];
  if (asked.size() > named) line += " and " + std::to_string(asked.size() - named) + " more";
  return line + ".";
}

void hiddenIn(std::string& line, size_t n, const char* view) {
  if (n == 0) return;
  if (line.back() != ' ') line += ", ";
  line += std::to_string(n) + " in \"" + view + "\"";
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
    text = "No server in this view; " +
           counted(hidden.total(), "server is hidden: ", "servers are hidden: ");
    hiddenIn(text, hidden.open, "Open");
    hiddenIn(text, hidden.closed, "Closed");
    hiddenIn(text, hidden.outdated, "Outdated");
    text += " (and in \"All\").\n";
  }
  text += captureLine(capture) + '\n' + askedLine(asked) + '\n' +
          (!communityAsked   ? "The community server list was not asked."
           : communityFailed ? "The community server list was asked and could not be read."
                             : "The community server list is asked.");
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
  const auto makeButton = [this](const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(false);
    return button;
  };
  m_askCommunityList = makeButton("askCommunityListButton", "Ask the community list");
  m_addServer = makeButton("addServerButton", "Add a server...");
  m_allowCapture = makeButton("allowCaptureButton", "How to allow capture");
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

void EmptyState::setText(const std::string& text, bool communityAsked) {
  if (text != m_shown) {
    m_shown = text;
    m_text->setText(fromWindows1252(text));
  }
  m_askCommunityList->setEnabled(!communityAsked);
}
