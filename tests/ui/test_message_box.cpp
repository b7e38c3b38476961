#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <string>

#include "UiTestSupport.h"
#include "ui/AddonsDialog.h"
#include "ui/QtPlatform.h"

namespace {

// The censoring question has no caption. Qt's window-system plugins put the
// program's name on a window whose title is empty, so the real message box
// must carry a title that is not empty yet shows nothing.
TEST(MessageBoxCaption, AnEmptyCaptionShowsNothingNotTheProgramName) {
  testApp();
  QCoreApplication::setApplicationName("Vantorel");
  struct Case {
    std::string caption;
    bool blank;
  } cases[] = {{"", true}, {"Error", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    QString shown;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      shown = box->windowTitle();
      box->close();
    });
    QtPlatform platform;
    platform.messageBox(CensorQuestionText, c.caption, MessageButtons::YesNo);
    if (c.blank) {
      EXPECT_FALSE(shown.isEmpty()) << "Qt would show the program's name";
      EXPECT_TRUE(shown.trimmed().isEmpty()) << shown.toStdString();
    } else {
      EXPECT_EQ(shown, QString::fromStdString(c.caption));
    }
  }
}

}  // namespace
