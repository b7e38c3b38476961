#pragma once
// The splash window shown at start: stands above everything for a moment,
// then fades out and stays hidden.
#include <QLabel>
#include <QTimer>
#include <QWidget>

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  // Shows itself at once.
  explicit SplashWindow(QWidget* parent = nullptr);

  // The opacity, 0 (transparent) to 255 (opaque). Where the platform cannot
  // set a window's opacity the value is kept and the window stays opaque.
  int alpha() const { return m_alpha; }
  void setAlpha(int value);
  static bool platformSetsOpacity();

  // One fading step; after the last one the window hides and the timer stops.
  void fadeStep();

 private:
  QLabel* m_titleLabel;
  QLabel* m_versionLabel;
  QLabel* m_instructionLabel;
  QTimer* m_fadeTimer;
  int m_alpha = 255;
  const bool m_setsOpacity = platformSetsOpacity();
};
