// The adapter-name list: both walks over fixed buffers, the driver's list
// and the component's split of it.
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "capture/Pcap.h"
#include "capture/CaptureComponent.h"

namespace {

using namespace std::string_literals;

std::vector<uint8_t> bytes8(const std::string& text, size_t size = 2048) {
  std::vector<uint8_t> buffer(std::max(size, text.size()), 0);
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer.resize(size);
  return buffer;
}

std::vector<uint8_t> bytes16(const std::u16string& text, size_t size = 2048) {
  std::vector<uint8_t> buffer(size, 0);
  for (size_t i = 0; i < text.size() && 2 * i + 1 < size; ++i) {
    buffer[2 * i] = static_cast<uint8_t>(text[i]);
    buffer[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  return buffer;
}

struct Case8 {
  std::string List;
  size_t BufferSize;
  uint32_t Length;
  char Separator;
  std::string Expected;
};

TEST(AdapterNamesWalk, EightBitList) {
  const std::vector<Case8> cases = {
      {"eth0\0lo\0\0first\0second\0\0"s, 2048, 1024, ',', "eth0,lo"},
      {"\0\0"s, 2048, 1024, ',', ""},
      // The 9x driver's names may hold blanks; each becomes a separator.
      {"my card\0lo\0\0"s, 2048, 1024, ',', "my,card,lo"},
      {"a\0b\0c\0\0"s, 2048, 1024, ';', "a;b;c"},
      // Only the announced characters are walked: the NUL after eth0 lies
      // beyond them and ends the text.
      {"eth0\0lo\0\0"s, 2048, 3, ',', "eth0"},
      {"eth0\0lo\0\0"s, 2048, 5, ',', "eth0,lo"},
      // A length beyond the buffer stops at the buffer's end.
      {"a\0b\0"s, 4, 1024, ',', "a,b"},
      {"abc"s, 3, 1024, ',', "abc"},
  };
  for (const Case8& c : cases) {
    const std::vector<uint8_t> buffer = bytes8(c.List, c.BufferSize);
    EXPECT_EQ(adapterNames8(buffer, c.Length, c.Separator), c.Expected)
        << "list of " << c.List.size() << " bytes, length " << c.Length;
  }
}

struct Case16 {
  std::u16string List;
  size_t BufferSize;
  uint32_t Length;
  std::string Expected;
};

TEST(AdapterNamesWalk, SixteenBitList) {
  const std::vector<Case16> cases = {
      {u"\\Device\\NPF_{A1}\0\\Device\\NPF_{B2}\0\0"s, 2048, 1024,
       "\\Device\\NPF_{A1},\\Device\\NPF_{B2}"},
      {u"\0\0"s, 2048, 1024, ""},
      // Blanks stay in the names of the 16-bit list.
      {u"my card\0lo\0\0"s, 2048, 1024, "my card,lo"},
      // Converted to Windows-1252; what it lacks becomes '?'.
      {u"caf\u00e9 \u20ac\0\u4e2d\0\0"s, 2048, 1024, "caf\xe9 \x80,?"},
      {u"x\xd83d\xde00y\0\0"s, 2048, 1024, "x?y"},
      // Length counts units, not bytes.
      {u"ab\0cd\0\0"s, 2048, 2, "ab"},
      {u"ab\0cd\0\0"s, 2048, 3, "ab,cd"},
      // A buffer of odd size holds one unit less than its bytes suggest.
      {u"ab\0cd"s, 11, 1024, "ab,cd"},
  };
  for (const Case16& c : cases) {
    const std::vector<uint8_t> buffer = bytes16(c.List, c.BufferSize);
    EXPECT_EQ(adapterNames16(buffer, c.Length, ','), c.Expected)
        << "list of " << c.List.size() << " units, length " << c.Length;
  }
}

// Presents a fixed device list to the driver for one test.
class FakeDevices {
 public:
  explicit FakeDevices(std::vector<PacketDevice> devices, bool ok = true) {
    PacketSetDeviceLister([devices, ok](std::vector<PacketDevice>& out) {
      out = devices;
      return ok;
    });
  }
  ~FakeDevices() { PacketSetDeviceLister({}); }
};

TEST(AdapterNamesDriver, VersionQuerySelectsEightBitList) {
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  OSVERSIONINFOA wrongSize;
  wrongSize.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&wrongSize));

  // The 8-bit walk ran if the blank split the name.
  FakeDevices fake({{"my card", "Card one"}, {"lo", ""}});
  std::string names = "stale";
  captureAdapterNames(',', names);
  EXPECT_EQ(names, "my,card,lo");
}

TEST(AdapterNamesDriver, ListLayoutAndLimits) {
  {
    FakeDevices fake({{"eth0", "First"}, {"lo", "Loopback"}});
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    uint32_t length = sizeof buffer;
    ASSERT_TRUE(PacketGetAdapterNames(buffer, &length));
    const std::string expected = "eth0\0lo\0\0First\0Loopback\0\0"s;
    EXPECT_EQ(std::string(buffer, length), expected);
  }
  {
    FakeDevices fake({});
    std::string names = "stale";
    captureAdapterNames(',', names);
    EXPECT_EQ(names, "");
  }
  {
    FakeDevices fake({{"eth0", ""}}, false);
    std::string names = "stale";
    captureAdapterNames(',', names);
    EXPECT_EQ(names, "");
  }
  {
    // More names than the announced 1024 characters hold: whole names
    // only, in order.
    std::vector<PacketDevice> many;
    std::string all;
    for (int i = 0; i < 120; ++i) {
      many.push_back({"veth" + std::to_string(100000 + i), "a description"});
      all += (i ? "," : "") + many.back().Name;
    }
    FakeDevices fake(many);
    std::string names;
    captureAdapterNames(',', names);
    ASSERT_FALSE(names.empty());
    EXPECT_LE(names.size(), 1024u);
    EXPECT_EQ(all.compare(0, names.size(), names), 0);
    EXPECT_EQ(all[names.size()], ',');
  }
}

TEST(AdapterNamesDriver, RealListHoldsEthernetInterfacesInLibpcapOrder) {
  std::string names;
  captureAdapterNames(',', names);
  const std::vector<std::string> list = splitCommaText(names);
  EXPECT_NE(std::find(list.begin(), list.end(), "lo"), list.end()) << names;

  pcap_if_t* all = nullptr;
  char err[PCAP_ERRBUF_SIZE];
  ASSERT_EQ(pcap_findalldevs(&all, err), 0) << err;
  std::vector<std::string> order;
  for (pcap_if_t* d = all; d; d = d->next) order.push_back(d->name);
  pcap_freealldevs(all);

  const std::set<std::string> pseudo = {"any", "nflog", "nfqueue", "dbus-system", "dbus-session"};
  size_t last = 0;
  for (const std::string& name : list) {
    EXPECT_EQ(pseudo.count(name), 0u) << name;
    EXPECT_NE(name.rfind("bluetooth", 0), 0u) << name;
    EXPECT_NE(name.rfind("usbmon", 0), 0u) << name;
    const auto at = std::find(order.begin(), order.end(), name);
    ASSERT_NE(at, order.end()) << name << " is not a libpcap device";
    EXPECT_GE(static_cast<size_t>(at - order.begin()), last) << name << " out of order";
    last = static_cast<size_t>(at - order.begin());
  }
}

TEST(AdapterList, SplitsCommaText) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"eth0,lo", {"eth0", "lo"}},
      {"", {}},
      {"   ", {}},
      {"  eth0 , lo ,", {"eth0", "lo"}},
      // A blank or control character ends an entry.
      {"my card,lo", {"my", "card", "lo"}},
      {"a\tb\x01"
       "c",
       {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      // A quoted piece is one entry, "" standing for a quote.
      {"\"my card\",lo", {"my card", "lo"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"\"open", {"open"}},
      // Bytes above 127 are name characters.
      {"caf\xe9,lo", {"caf\xe9", "lo"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(splitCommaText(text), expected) << text;
}

TEST(AdapterList, ComponentTakesTheDriversList) {
  {
    FakeDevices fake({{"alpha", ""}, {"my card", ""}, {"lo", ""}});
    CaptureComponent wiretap;
    EXPECT_EQ(wiretap.adapterList(), (std::vector<std::string>{"alpha", "my", "card", "lo"}));
    std::string message;
    EXPECT_TRUE(wiretap.refreshAdapterList(message));
  }
  {
    FakeDevices fake({});
    CaptureComponent wiretap;
    std::string message;
    EXPECT_FALSE(wiretap.refreshAdapterList(message));
    wiretap.setOnFrame([](const uint8_t*, uint16_t) {});
    try {
      wiretap.activate(message);
      FAIL() << "no list index error";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), "List index out of bounds (0)");
    }
    EXPECT_FALSE(wiretap.Active());
  }
}

}  // namespace
