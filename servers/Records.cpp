#include "servers/Records.h"

#include <cstring>

std::string addressToText(uint32_t address) {
  unsigned char b[4];
  std::memcpy(b, &address, 4);
  std::string text;
  text.reserve(15);
  for (int i = 0; i < 4; ++i) {
    if (i) text += '.';
    text += std::to_string(b[i]);
  }
  return text;
}
