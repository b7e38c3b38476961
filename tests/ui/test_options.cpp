// The options dialog and the "Options" button.
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <functional>

#include "MenuFixture.h"
#include "ui/OptionsDialog.h"

namespace {

TEST(OptionsDialogTest, LayoutAsDesigned) {
  testApp();
  OptionsDialog dialog(nullptr);
  EXPECT_EQ(dialog.objectName(), "OptionsDlg");
  EXPECT_EQ(dialog.windowTitle(), "Options");
  EXPECT_EQ(dialog.minimumSize(), QSize(313, 156));
  EXPECT_EQ(dialog.maximumSize(), QSize(313, 156));

  struct ShownBox {
    QCheckBox* box;
    const char* name;
    const char* caption;
    QRect place;
    bool ticked;
  };
  for (const ShownBox& c : {
           ShownBox{dialog.CheckBox1, "CheckBox1", "Hide host on dedicated servers",
                QRect(16, 8, 185, 17), true},
           ShownBox{dialog.CheckBox2, "CheckBox2", "Show player frags", QRect(16, 40, 121, 17), true},
           ShownBox{dialog.CheckBox3, "CheckBox3", "Show player deaths", QRect(16, 56, 121, 17), true},
           ShownBox{dialog.CheckBox4, "CheckBox4", "Show player ping", QRect(16, 72, 121, 17), false},
           ShownBox{dialog.CheckBox5, "CheckBox5", "Show player index", QRect(16, 88, 121, 17), false},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.box->objectName(), c.name);
    EXPECT_EQ(c.box->text(), c.caption);
    EXPECT_EQ(c.box->geometry(), c.place);
    EXPECT_EQ(c.box->isChecked(), c.ticked);
    // The caption is not cut off by the designed width.
    QStyleOptionButton option;
    option.initFrom(c.box);
    option.text = c.box->text();
    const QRect label = c.box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, c.box);
    EXPECT_LE(c.box->fontMetrics().horizontalAdvance(c.box->text()), label.width());
  }
  EXPECT_EQ(dialog.OKBtn->objectName(), "OKBtn");
  EXPECT_EQ(dialog.OKBtn->text(), "OK");
  EXPECT_EQ(dialog.OKBtn->geometry(), QRect(71, 124, 75, 25));
  EXPECT_TRUE(dialog.OKBtn->isDefault());
  EXPECT_EQ(dialog.CancelBtn->objectName(), "CancelBtn");
  EXPECT_EQ(dialog.CancelBtn->text(), "Cancel");
  EXPECT_EQ(dialog.CancelBtn->geometry(), QRect(159, 124, 75, 25));
}

class OptionsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    Dialog = new OptionsDialog(Form.get());
    Form->OptionsDlg = Dialog;
  }

  struct CheckMarks {
    bool hideHost, frags, deaths, ping, index;
    bool operator==(const CheckMarks&) const = default;
  };
  CheckMarks ticks() const {
    return {Dialog->CheckBox1->isChecked(), Dialog->CheckBox2->isChecked(),
            Dialog->CheckBox3->isChecked(), Dialog->CheckBox4->isChecked(),
            Dialog->CheckBox5->isChecked()};
  }
  static CheckMarks Flags() {
    return {HideHostOnDedicated, ShowFrags, ShowDeaths, ShowPing, ShowIndex};
  }

  // Presses "Options"; `act` runs while the dialog is up and must close it.
  // Returns the ticks the dialog opened with.
  CheckMarks runOptions(const std::function<void()>& act) {
    CheckMarks shown{};
    bool ran = false;
    QTimer::singleShot(0, Dialog, [&] {
      ran = true;
      EXPECT_TRUE(Dialog->isVisible());
      EXPECT_TRUE(Dialog->isModal());
      shown = ticks();
      act();
      // Never leave the test stuck in the dialog.
      if (Dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        Dialog->done(QDialog::Rejected);
      }
    });
    Form->serverTable().takeRedrawRequest();
    Form->Button2->click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Form->serverTable().redrawRequested());
    return shown;
  }

  void pressKey(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(Dialog, &press);
  }

  OptionsDialog* Dialog = nullptr;
};

TEST_F(OptionsTest, CancelKeepsTheFlagsAndTheNextShowingForgetsTheChange) {
  const CheckMarks defaults{true, true, true, false, false};
  EXPECT_EQ(runOptions([&] {
              Dialog->CheckBox2->setChecked(false);
              Dialog->CancelBtn->click();
            }),
            defaults);
  EXPECT_EQ(Flags(), defaults);
  EXPECT_EQ(runOptions([&] {
              Dialog->CheckBox4->setChecked(true);
              pressKey(Qt::Key_Escape);
            }),
            defaults);
  EXPECT_EQ(Flags(), defaults);
  EXPECT_EQ(runOptions([&] {
              Dialog->CheckBox5->setChecked(true);
              Dialog->close();
            }),
            defaults);
  EXPECT_EQ(Flags(), defaults);
}

TEST_F(OptionsTest, OkStoresTheTicks) {
  const CheckMarks changed{false, false, true, true, true};
  runOptions([&] {
    Dialog->CheckBox1->setChecked(false);
    Dialog->CheckBox2->setChecked(false);
    Dialog->CheckBox4->setChecked(true);
    Dialog->CheckBox5->setChecked(true);
    Dialog->OKBtn->click();
  });
  EXPECT_EQ(Flags(), changed);

  // The next showing starts from the stored flags; Enter is OK.
  EXPECT_EQ(runOptions([&] { pressKey(Qt::Key_Return); }), changed);
  EXPECT_EQ(Flags(), changed);
  // Flags changed behind the dialog's back are what it shows next.
  ShowDeaths = false;
  EXPECT_EQ(runOptions([&] { Dialog->OKBtn->click(); }), (CheckMarks{false, false, false, true, true}));
}

}  // namespace
