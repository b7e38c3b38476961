#include "ui/OptionsDialog.h"

#include <QFont>

#include "ui/QtPlatform.h"

namespace {

QCheckBox* makeCheckBox(const char* name, const char* caption, int left, int top, int width,
                        bool ticked, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(left, top, width, 17);
  box->setChecked(ticked);
  return box;
}

QPushButton* makeButton(const char* name, const char* caption, int left, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(left, 124, 75, 25);
  return button;
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("OptionsDlg");
  setWindowTitle("Options");
  // The designed sizes fit captions in a narrow 8-point face; "Arial"
  // (Liberation Sans) is one, the desktop's default sans often is not.
  setFont(QFont("Arial", 8));
  // A fixed dialog border: the client area keeps its designed size.
  setFixedSize(313, 156);

  CheckBox1 = makeCheckBox("CheckBox1", "Hide host on dedicated servers", 16, 8, 185, true, this);
  CheckBox2 = makeCheckBox("CheckBox2", "Show player frags", 16, 40, 121, true, this);
  CheckBox3 = makeCheckBox("CheckBox3", "Show player deaths", 16, 56, 121, true, this);
  CheckBox4 = makeCheckBox("CheckBox4", "Show player ping", 16, 72, 121, false, this);
  CheckBox5 = makeCheckBox("CheckBox5", "Show player index", 16, 88, 121, false, this);

  // Enter presses OK; Esc (and closing the window) reject, as Cancel does.
  OKBtn = makeButton("OKBtn", "OK", 71, this);
  OKBtn->setDefault(true);
  CancelBtn = makeButton("CancelBtn", "Cancel", 159, this);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // Centred on the screen rather than over the main window.
  centreOnScreen(*this);
}
