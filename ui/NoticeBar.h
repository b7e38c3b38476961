#pragma once
// A one-line bar above the list that tells, with the reason, what keeps
// servers from it while the list can still fill in another way: a
// community list that could not be read, a capture not allowed, servers
// that did not answer. The whole text is in its tooltip.
#include <QLabel>
#include <QString>
#include <array>

class NoticeBar : public QLabel {
  Q_OBJECT

 public:
  enum class Kind { CommunityList, Capture, Silent };

  explicit NoticeBar(QWidget* parent = nullptr);
  // An empty text takes that notice away; the bar hides with none left.
  // True when the bar's text changed.
  bool setNotice(Kind kind, const QString& text);
  const QString& notice(Kind kind) const { return m_notices[static_cast<size_t>(kind)]; }
  // The notices in one line, as the tooltip holds them.
  QString fullText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showElided();
  std::array<QString, 3> m_notices;
};
