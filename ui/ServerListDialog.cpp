#include "ui/ServerListDialog.h"

#include <QFont>
#include <QKeyEvent>
#include <algorithm>

#include "session/Querying.h"
#include "ui/QtPlatform.h"

ServerListDialog::ServerListDialog(std::string path, std::vector<QueryTarget> targets,
                                   std::function<void(const std::vector<QueryTarget>&)> changed,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_path(std::move(path)),
      m_targets(std::move(targets)),
      m_changed(std::move(changed)) {
  setObjectName("ServerListDlg");
  setWindowTitle("Servers to ask");
  setFont(QFont("Arial", 8));
  setFixedSize(313, 276);

  auto* hint = new QLabel("Vantorel asks these servers. Address or name, :port if not 8911:", this);
  // The hint and a problem wrap: a reason with a file's path takes lines.
  hint->setWordWrap(true);
  hint->setGeometry(16, 8, 281, 30);
  addressEdit = new QLineEdit(this);
  addressEdit->setObjectName("addressEdit");
  addressEdit->setGeometry(16, 42, 193, 21);
  addressEdit->setPlaceholderText("192.0.2.10:8911");
  addButton = new QPushButton("Add", this);
  addButton->setObjectName("addButton");
  addButton->setGeometry(222, 40, 75, 25);
  addButton->setDefault(true);
  problemLabel = new QLabel(this);
  problemLabel->setObjectName("problemLabel");
  problemLabel->setWordWrap(true);
  problemLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  problemLabel->setGeometry(16, 66, 281, 44);
  serverList = new QListWidget(this);
  serverList->setObjectName("serverList");
  serverList->setGeometry(16, 112, 281, 121);
  removeButton = new QPushButton("Remove", this);
  removeButton->setObjectName("removeButton");
  removeButton->setGeometry(134, 243, 75, 25);
  closeButton = new QPushButton("Close", this);
  closeButton->setObjectName("closeButton");
  closeButton->setGeometry(222, 243, 75, 25);

  connect(addButton, &QPushButton::clicked, this, [this] {
    if (addServer(addressEdit->text())) addressEdit->clear();
  });
  // Enter in the address field presses Add, the dialog's default button; a
  // connection from the field's returnPressed as well would add twice.
  connect(removeButton, &QPushButton::clicked, this, [this] { removeSelected(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  serverList->installEventFilter(this);
  fill();
  centreOnScreen(*this);
}

void ServerListDialog::fill() {
  serverList->clear();
  for (const QueryTarget& target : m_targets)
    serverList->addItem(QString::fromStdString(queryTargetText(target)));
  removeButton->setEnabled(!m_targets.empty());
}

bool ServerListDialog::store(std::vector<QueryTarget> targets) {
  std::string error;
  if (!saveServerList(m_path, targets, error)) {
    problemLabel->setText(QString::fromStdString(error));
    return false;
  }
  m_targets = std::move(targets);
  problemLabel->clear();
  fill();
  if (m_changed) m_changed(m_targets);
  return true;
}

bool ServerListDialog::addServer(const QString& text) {
  std::string error;
  const auto target = parseQueryTarget(text.toStdString(), error);
  if (!target) {
    problemLabel->setText(QString::fromStdString(error));
    return false;
  }
  for (const QueryTarget& known : m_targets)
    if (known == *target) {
      problemLabel->setText("already in the list");
      return false;
    }
  std::vector<QueryTarget> targets = m_targets;
  targets.push_back(*target);
  return store(std::move(targets));
}

void ServerListDialog::removeSelected() {
  const int row = serverList->currentRow();
  if (row < 0 || row >= static_cast<int>(m_targets.size())) return;
  std::vector<QueryTarget> targets = m_targets;
  targets.erase(targets.begin() + row);
  // The one after it becomes current, so that Delete again goes on.
  if (store(std::move(targets)) && !m_targets.empty())
    serverList->setCurrentRow(std::min(row, static_cast<int>(m_targets.size()) - 1));
}

bool ServerListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == serverList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
    removeSelected();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
