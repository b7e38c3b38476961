#pragma once
// The options dialog: what the list shows of players and dedicated hosts.
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit OptionsDialog(QWidget* parent = nullptr);

  QCheckBox* CheckBox1;  // hide host on dedicated servers
  QCheckBox* CheckBox2;  // frags
  QCheckBox* CheckBox3;  // deaths
  QCheckBox* CheckBox4;  // ping
  QCheckBox* CheckBox5;  // index
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};
