#pragma once
// The options dialog: what the list shows of players and dedicated hosts.
#include <QDialog>

#include "view/ListDrawing.h"

class QCheckBox;
class QPushButton;

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit OptionsDialog(QWidget* parent = nullptr);

  // The ticks as options, and the other way round.
  DisplayOptions options() const;
  void setOptions(const DisplayOptions& options);

 private:
  QCheckBox* m_hideHostBox;
  QCheckBox* m_showFragsBox;
  QCheckBox* m_showDeathsBox;
  QCheckBox* m_showPingBox;
  QCheckBox* m_showIndexBox;
  QPushButton* m_okButton;
  QPushButton* m_cancelButton;
};
