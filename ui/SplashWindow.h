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

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QTimer* Timer1;

  // The opacity, 0 (transparent) to 255 (opaque). Where the platform cannot
  // set a window's opacity the value is kept and the window stays opaque.
  int alphaBlendValue() const { return m_alphaBlendValue; }
  void setAlphaBlendValue(int value);
  static bool platformSetsOpacity();

  // One fading step; after the last one the window hides and the timer stops.
  void Timer1Timer();

 private:
  int m_alphaBlendValue = 255;
  const bool m_setsOpacity = platformSetsOpacity();
};
