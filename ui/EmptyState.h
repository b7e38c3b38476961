#pragma once
// What the list area shows while the shown view has no server: what was
// tried (the capture, the servers asked, the community list), how many
// servers other views hold, and buttons for the next step.
#include <QString>
#include <QWidget>
#include <string>

#include "view/ListDrawing.h"

class Monitor;
class QLabel;
class QPushButton;

// How the capture went, for the empty list's account of what was tried.
struct CaptureTried {
  std::string adapter;  // the adapter chosen; empty: none
  bool file = false;    // a capture file is replayed instead
  bool running = false;
  std::string reason;  // libpcap's reason when it could not start
};

// The servers of the table that the view `inputs` leaves out by their
// state alone (its search and quick filters kept), by the view that holds
// them.
struct HiddenServers {
  size_t open = 0, closed = 0, outdated = 0;
  size_t total() const { return open + closed + outdated; }
};
HiddenServers hiddenServers(const ServerTable& table, const ListInputs& inputs);

// The lines of the empty list: what was tried, then where hidden servers
// are. `asked` the servers asked (as shown), `communityAsked` whether the
// community list is read, `communityFailed` whether its last read failed.
std::string emptyListText(const CaptureTried& capture, const std::vector<std::string>& asked,
                          bool communityAsked, const HiddenServers& hidden,
                          bool communityFailed = false);

class EmptyState : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyState(QWidget* parent = nullptr);

  // Shows the lines; the community list's button is offered only while it
  // is not read already.
  void setText(const std::string& text, bool communityAsked);
  QLabel* textLabel() const { return m_text; }
  QPushButton* askCommunityListButton() const { return m_askCommunityList; }
  QPushButton* addServerButton() const { return m_addServer; }
  QPushButton* allowCaptureButton() const { return m_allowCapture; }

 signals:
  void askCommunityListClicked();
  void addServerClicked();
  void allowCaptureClicked();

 protected:
  // Another language: the buttons' captions in it (the text comes anew
  // from its owner).
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QLabel* m_text;
  QPushButton* m_askCommunityList;
  QPushButton* m_addServer;
  QPushButton* m_allowCapture;
  std::string m_shown;
};
