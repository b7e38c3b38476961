#pragma once
// The servers that Vantorel asks: a list the user adds to by address and
// takes entries from, kept in the server list file.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "query/ServerQuerier.h"

class ServerListDialog : public QDialog {
  Q_OBJECT
 public:
  // `path` is the list file; `changed` is told the new list after each
  // change that was written.
  ServerListDialog(std::string path, std::vector<QueryTarget> targets,
                   std::function<void(const std::vector<QueryTarget>&)> changed,
                   QWidget* parent = nullptr);

  const std::vector<QueryTarget>& targets() const { return m_targets; }

  QListWidget* serverList;
  QLineEdit* addressEdit;
  QPushButton* addButton;
  QPushButton* removeButton;
  QPushButton* closeButton;
  QLabel* problemLabel;

  // What the buttons do, for the buttons and for tests.
  bool addServer(const QString& text);
  void removeSelected();

 protected:
  // Delete in the list removes the current server.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool store(std::vector<QueryTarget> targets);
  void fill();

  std::string m_path;
  std::vector<QueryTarget> m_targets;
  std::function<void(const std::vector<QueryTarget>&)> m_changed;
};
