#include "ui/ServerListDialog.h"

#include <QBoxLayout>
#include <QFont>
#include <QKeyEvent>
#include <algorithm>

#include "session/Querying.h"
#include "ui/QtPlatform.h"

namespace {

constexpr int ButtonGap = 13;

}  // namespace

ServerListDialog::ServerListDialog(std::string path, std::vector<QueryTarget> targets,
                                   std::function<void(const std::vector<QueryTarget>&)> changed,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_path(std::move(path)),
      m_targets(std::move(targets)),
      m_changed(std::move(changed)) {
  setObjectName("ServerListDlg");
  setWindowTitle(tr("Servers to ask"));
  setFont(QFont("Arial", 8));
  setFixedSize(313, 276);

  auto* hint =
      new QLabel(tr("Vantorel asks these servers. Address or name, :port if not 8911:"), this);
  // The hint and a problem wrap: a reason with a file's path takes lines.
  hint->setWordWrap(true);
  hint->setFixedSize(281, 30);
  addressEdit = new QLineEdit(this);
  addressEdit->setObjectName("addressEdit");
  addressEdit->setFixedSize(193, 21);
  addressEdit->setPlaceholderText("192.0.2.10:8911");
  addButton = new QPushButton(tr("Add"), this);
  addButton->setObjectName("addButton");
  addButton->setFixedSize(75, 25);
  addButton->setDefault(true);
  problemLabel = new QLabel(this);
  problemLabel->setObjectName("problemLabel");
  problemLabel->setWordWrap(true);
  problemLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  problemLabel->setFixedSize(281, 44);
  serverList = new QListWidget(this);
  serverList->setObjectName("serverList");
  serverList->setFixedSize(281, 121);
  removeButton = new QPushButton(tr("Remove"), this);
  removeButton->setObjectName("removeButton");
  removeButton->setFixedSize(75, 25);
  closeButton = new QPushButton(tr("Close"), this);
  closeButton->setObjectName("closeButton");

  // Top down: the hint, the address with Add, a problem, the list, and
  // Remove and Close at the bottom right.
  auto* addRow = new QHBoxLayout;
  addRow->setSpacing(ButtonGap);
  addRow->addWidget(addressEdit, 0, Qt::AlignVCenter);
  addRow->addWidget(addButton);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setSpacing(ButtonGap);
  buttonRow->addStretch(1);
  buttonRow->addWidget(removeButton);
  buttonRow->addWidget(closeButton);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  column->setSpacing(0);
  column->addWidget(hint);
  column->addSpacing(2);
  column->addLayout(addRow);
  column->addSpacing(1);
  column->addWidget(problemLabel);
  column->addSpacing(2);
  column->addWidget(serverList);
  column->addSpacing(10);
  column->addLayout(buttonRow);
  closeButton->setFixedSize(75, 25);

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
      problemLabel->setText(tr("already in the list"));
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
