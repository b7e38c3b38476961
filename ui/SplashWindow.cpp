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

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place,
                  int characterHeight, const QColor& color) {
  auto* label = new QLabel(text, parent);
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
  setObjectName("splashWindow");
  // The program's name: window lists and tools that name windows show it.
  setWindowTitle("Vantorel");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(ClientWidth, ClientHeight);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);

  m_titleLabel =
      makeLabel(this, "titleLabel", "Vantorel by Quillmar", QRect(8, 8, 455, 45), 40, Qt::white);
  m_versionLabel =
      makeLabel(this, "versionLabel", tr("version 1.0"), QRect(94, 48, 96, 23), 20, Qt::white);
  // What works today, the same with or without a game, capture or asking.
  m_instructionLabel =
      makeLabel(this, "instructionLabel",
                tr("Servers show as they answer; tick the community list in Options"),
                QRect(70, 88, 339, 46), 20, Qt::yellow);
  // Sized to their text; the instruction keeps its width and wraps.
  m_titleLabel->adjustSize();
  m_versionLabel->adjustSize();
  m_instructionLabel->setWordWrap(true);
  m_instructionLabel->resize(
      m_instructionLabel->width(),
      std::max(m_instructionLabel->height(),
               m_instructionLabel->heightForWidth(m_instructionLabel->width())));

  m_fadeTimer = new QTimer(this);
  m_fadeTimer->setObjectName("fadeTimer");
  m_fadeTimer->setInterval(FirstInterval);
  connect(m_fadeTimer, &QTimer::timeout, this, &SplashWindow::fadeStep);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  setAlpha(255);
  show();
  m_fadeTimer->start();
}

bool SplashWindow::platformSetsOpacity() {
  // Of the Linux plugins only X11's sets a window's opacity (a compositor
  // then shows it); Wayland's and the others warn at every try and do nothing.
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

void SplashWindow::setAlpha(int value) {
  m_alpha = std::clamp(value, 0, 255);
  if (!m_setsOpacity) return;
  setWindowOpacity(m_alpha / 255.0);
  // The new opacity is only a queued property change until something writes
  // to the display connection; a repaint flushes it, so each step shows now.
  if (isVisible()) repaint();
}

void SplashWindow::fadeStep() {
  if (m_alpha > 0) {
    setAlpha(std::max(m_alpha - FadeStep, 0));
    m_fadeTimer->setInterval(FadeInterval);
  } else {
    m_fadeTimer->stop();
    hide();
  }
}
