#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "ui/SplashWindow.h"

namespace {

// Counts Qt's warning that the platform cannot set a window's opacity.
int opacityWarnings = 0;
QtMessageHandler previousHandler = nullptr;
void countOpacityWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("does not support setting window opacity"))) ++opacityWarnings;
  if (previousHandler) previousHandler(type, context, text);
}

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    opacityWarnings = 0;
    previousHandler = qInstallMessageHandler(countOpacityWarnings);
    splash = std::make_unique<SplashWindow>();
  }
  void TearDown() override {
    splash.reset();
    qInstallMessageHandler(previousHandler);
  }
  QTimer* fadeTimer() const { return child<QTimer>(splash.get(), "fadeTimer"); }
  std::unique_ptr<SplashWindow> splash;
};

TEST_F(SplashTest, ShowsItselfOpaqueBlackAndOnTop) {
  EXPECT_TRUE(splash->isVisible());
  EXPECT_FALSE(splash->isModal());
  const Qt::WindowFlags flags = splash->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(splash->windowTitle().toStdString(), "Vantorel") << "named as the program";
  EXPECT_EQ(splash->size(), QSize(469, 140));
  EXPECT_EQ(splash->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(splash->alpha(), 255);
  EXPECT_DOUBLE_EQ(splash->windowOpacity(), 1.0);

  EXPECT_TRUE(fadeTimer()->isActive());
  EXPECT_EQ(fadeTimer()->interval(), 1500);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QPoint offset = splash->geometry().center() - screen->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
  }

  const struct {
    QLabel* label;
    const char* text;
    QPoint place;
    int characterHeight;
    QColor colour;
  } labels[] = {
      {child<QLabel>(splash.get(), "titleLabel"), "Vantorel by Quillmar", {8, 8}, 40, Qt::white},
      {child<QLabel>(splash.get(), "versionLabel"), "version 1.0", {94, 48}, 20, Qt::white},
      {child<QLabel>(splash.get(), "instructionLabel"),
       "Servers show as they answer; tick the community list in Options",
       {70, 88},
       20,
       Qt::yellow},
  };
  for (const auto& l : labels) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(l.label->text(), QString(l.text));
    EXPECT_EQ(l.label->pos(), l.place);
    EXPECT_EQ(QFontInfo(l.label->font()).pixelSize(), l.characterHeight);
    EXPECT_EQ(l.label->palette().color(QPalette::WindowText), l.colour);
    EXPECT_EQ(l.label->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(l.label->autoFillBackground());
    EXPECT_LE(l.label->geometry().right(), splash->width());
    EXPECT_GE(l.label->width(), l.label->wordWrap() ? 0 : l.label->sizeHint().width());
  }
  // The instruction wraps within its width onto lines that all show.
  const QLabel* instruction = child<QLabel>(splash.get(), "instructionLabel");
  EXPECT_TRUE(instruction->wordWrap());
  EXPECT_EQ(instruction->width(), 339);
  EXPECT_GE(instruction->height(), instruction->heightForWidth(339));
  EXPECT_LE(instruction->geometry().bottom(), splash->height());
}

TEST_F(SplashTest, FadesOutInTwentySixStepsAndHidesAtTheNext) {
  std::vector<int> values;
  int ticks = 0;
  while (fadeTimer()->isActive() && ticks < 100) {
    const bool wasVisible = splash->isVisible();
    splash->fadeStep();
    ++ticks;
    EXPECT_TRUE(wasVisible) << "tick " << ticks;
    values.push_back(splash->alpha());
    if (SplashWindow::platformSetsOpacity())
      EXPECT_NEAR(splash->windowOpacity(), splash->alpha() / 255.0, 1.0 / 255);
    else
      EXPECT_DOUBLE_EQ(splash->windowOpacity(), 1.0);
    if (ticks == 1) {
      EXPECT_EQ(fadeTimer()->interval(), 50);
    }
  }

  std::vector<int> expected;
  for (int v = 245; v > 0; v -= 10) expected.push_back(v);
  expected.push_back(0);  // from 5 to 0, never below
  expected.push_back(0);  // the tick that hides it
  EXPECT_EQ(ticks, 27);
  EXPECT_EQ(values, expected);
  EXPECT_FALSE(splash->isVisible());
  EXPECT_FALSE(fadeTimer()->isActive());
  // Wayland (and the offscreen platform of these tests) cannot fade a window;
  // the user hears of it once at most, not at every step.
  EXPECT_LE(opacityWarnings, 1);
}

}  // namespace
