#include "ui/SplashWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int ClientWidth = 469;
constexpr int ClientHeight = 140;
constexpr int FirstInterval = 1500;
constexpr int FadeInterval = 50;
constexpr int FadeStep = 10;

// Arial, or its metric twin; the size is the character height in pixels.
QFont splashFont(int characterHeight) {
  QFont font;
  font.setFamilies({"Arial", "Liberation Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(characterHeight);
  return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* text, const QRect& place,
                  int characterHeight, const QColor& color) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(place);
  label->setFont(splashFont(characterHeight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->setAutoFillBackground(true);
  return label;
}

}  // namespace

SplashWindow::SplashWindow(QWidget* parent)
    // A tool window stays out of the task bar and never takes the focus from
    // the main window.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  setObjectName("Form4");
  setWindowTitle("Form4");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(ClientWidth, ClientHeight);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);

  Label1 = makeLabel(this, "Label1", "Vantorel by Quillmar", QRect(8, 8, 455, 45), 40, Qt::white);
  Label2 = makeLabel(this, "Label2", "version 1.0", QRect(94, 48, 96, 23), 20, Qt::white);
  Label3 = makeLabel(this, "Label3",
                     "Please enter Gamespy Arcade's Giants room and hit the refresh button",
                     QRect(70, 88, 339, 46), 20, Qt::yellow);
  // Sized to their text; the instruction keeps its width and wraps.
  Label1->adjustSize();
  Label2->adjustSize();
  Label3->setWordWrap(true);
  Label3->resize(Label3->width(),
                 std::max(Label3->height(), Label3->heightForWidth(Label3->width())));

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(FirstInterval);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  setAlphaBlendValue(255);
  show();
  Timer1->start();
}

bool SplashWindow::platformSetsOpacity() {
  // Of the Linux plugins only X11's sets a window's opacity (a compositor
  // then shows it); Wayland's and the others warn at every try and do nothing.
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

void SplashWindow::setAlphaBlendValue(int value) {
  m_alphaBlendValue = std::clamp(value, 0, 255);
  if (!m_setsOpacity) return;
  setWindowOpacity(m_alphaBlendValue / 255.0);
  // The new opacity is only a queued property change until something writes
  // to the display connection; a repaint flushes it, so each step shows now.
  if (isVisible()) repaint();
}

void SplashWindow::Timer1Timer() {
  if (m_alphaBlendValue > 0) {
    setAlphaBlendValue(std::max(m_alphaBlendValue - FadeStep, 0));
    Timer1->setInterval(FadeInterval);
  } else {
    Timer1->stop();
    hide();
  }
}
