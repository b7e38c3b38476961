#include "text/Windows1252.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// A single-byte code page keeps no state between calls, so one decoder and
// one encoder per thread serve every text.
QStringDecoder& decoder() {
  thread_local QStringDecoder instance("windows-1252");
  return instance;
}

QStringEncoder& encoder() {
  thread_local QStringEncoder instance("windows-1252");
  return instance;
}

}  // namespace

QString fromWindows1252(std::string_view bytes) {
  return decoder().decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string toWindows1252(const QString& text) {
  const QByteArray bytes = encoder().encode(text);
  std::string out(bytes.constData(), static_cast<size_t>(bytes.size()));
  // ICU puts its substitute byte 0x1A where a character is missing; each
  // character, a surrogate pair included, gives exactly one byte, so the
  // input is walked alongside to tell a substitute from a real U+001A.
  size_t at = 0;
  for (qsizetype i = 0; i < text.size() && at < out.size(); ++i, ++at) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    if (out[at] == '\x1A' && c != QChar(0x1A)) out[at] = '?';
  }
  return out;
}

std::u16string utf16FromWindows1252(std::string_view bytes) {
  return fromWindows1252(bytes).toStdU16String();
}

std::string windows1252FromUtf16(std::u16string_view text) {
  return toWindows1252(QString::fromUtf16(text.data(), qsizetype(text.size())));
}

std::string utf8FromWindows1252(std::string_view bytes) {
  return fromWindows1252(bytes).toStdString();
}
