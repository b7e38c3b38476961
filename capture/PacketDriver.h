#pragma once
// The packet API that the capture layer calls, provided on Linux by libpcap.
// An adapter captures whole frames (no snapshot cut) through a non-blocking
// libpcap handle; a receive copies capture records (BpfRecord.h) into the caller's
// buffer and returns after the read timeout even on a silent adapter. A
// capture file (pcap or pcapng) can be opened in place of an adapter.
//
// Failed calls leave libpcap's reason, when there is one, for PacketLastError
// on the calling thread, as the Windows API keeps its last error.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "capture/NdisMedium.h"

// An open adapter or capture file; its inside is the driver's own.
struct ADAPTER;
using LPADAPTER = ADAPTER*;

// Packet descriptor: the caller's receive buffer and what a receive put in it.
struct PACKET {
  void* Buffer = nullptr;
  uint32_t Length = 0;           // size of Buffer in bytes
  uint32_t ulBytesReceived = 0;  // bytes of records after the last receive
};
using LPPACKET = PACKET*;

// Link type and speed as PacketGetNetType reports them.
struct NetType {
  uint32_t LinkType = 0;   // an NDIS_MEDIUM
  uint64_t linkSpeed = 0;  // bits per second; 0 when the system does not say
};

// Fixed settings of a live adapter.
constexpr int PACKET_SNAPLEN = 262144;              // whole frames
constexpr int PACKET_DEFAULT_BUFFER = 1000000;      // driver buffer until PacketSetBuff
constexpr int PACKET_KERNEL_BLOCK_TIMEOUT_MS = 10;  // longest a frame waits in the kernel
// Stream buffer of a capture file: sixteen times the default page, so that
// reading a file takes far fewer read calls.
constexpr size_t PACKET_FILE_STREAM_BUFFER = 65536;

// Opens a live adapter by its name, in promiscuous mode with the default
// driver buffer and no read timeout (a receive waits for data). nullptr on
// failure.
LPADAPTER PacketOpenAdapter(const char* AdapterName);

// Opens a capture file ("-" for standard input) to be read like an adapter,
// with a PACKET_FILE_STREAM_BUFFER stream buffer. Its frames come in file
// order; at full speed each receive takes as many as fit, at the recorded
// pace each frame comes when its time since the first frame has passed since
// the first receive. nullptr on failure.
LPADAPTER PacketOpenFile(const char* FileName, bool RecordedPace);

// Promiscuous (NDIS_PACKET_TYPE_PROMISCUOUS) or directed
// (NDIS_PACKET_TYPE_DIRECTED, read as non-promiscuous) reception. A change
// reopens the live capture; a capture file takes any filter.
bool PacketSetHwFilter(LPADAPTER AdapterObject, uint32_t Filter);

// True for Ethernet framing (Ethernet and loopback), which is all this
// driver serves.
bool PacketGetNetType(LPADAPTER AdapterObject, NetType* type);

// Size of the kernel buffer for a live adapter; a change reopens the capture.
bool PacketSetBuff(LPADAPTER AdapterObject, int dim);

// Milliseconds a receive waits for data: 0 waits as long as it takes, a
// negative value not at all.
bool PacketSetReadTimeout(LPADAPTER AdapterObject, int timeout);

LPPACKET PacketAllocatePacket();
void PacketInitPacket(LPPACKET lpPacket, void* Buffer, uint32_t Length);
void PacketFreePacket(LPPACKET lpPacket);

// One receive: fills the packet's buffer with capture records, each starting
// on a 4-byte boundary, and sets ulBytesReceived. Returns when at least one
// record is in the buffer or the read timeout expired (with 0 bytes). A frame
// that does not fit in the space left is kept for the next receive; one that
// does not fit even into the empty buffer is cut to it (CapturedLength then
// falls short of OriginalLength). False on a read error. Sync false never
// waits.
bool PacketReceivePacket(LPADAPTER AdapterObject, LPPACKET lpPacket, bool Sync);

// True once a capture file has no frame left to give (at its end, or after
// a read error in it). Always false for a live adapter.
bool PacketIsEndOfFile(LPADAPTER AdapterObject);

void PacketCloseAdapter(LPADAPTER lpAdapter);

// The adapter-name list: each name of an adapter with Ethernet framing, in
// libpcap's order, ended by a NUL, the run ended by a second NUL; then each
// description, likewise. Names are 8-bit, as on the Windows 95 family; see
// GetVersionExA. *BufferSize gives the characters pStr may take and receives
// the characters written. Names that do not fit are left off whole.
bool PacketGetAdapterNames(char* pStr, uint32_t* BufferSize);

// libpcap's reason for the calling thread's last failed call; empty if none.
std::string PacketLastError();
void PacketClearLastError();

// Source of the adapters behind PacketGetAdapterNames, replaceable so that
// tests can present any list; an empty function restores libpcap's own.
struct PacketDevice {
  std::string Name;
  std::string Description;
};
using PacketDeviceLister = std::function<bool(std::vector<PacketDevice>& devices)>;
void PacketSetDeviceLister(PacketDeviceLister lister);

// Test hooks: a driver that tests script. Nothing in the program sets them.
//
// Calls that a fault script can make fail, in the order in which opening an
// adapter makes them. The handle and its receive buffer are the capture
// layer's own allocations; it asks the script about them too, since a test
// has no other way to make memory run out.
enum class PacketFault {
  AllocateHandle,
  OpenAdapter,
  SetHwFilter,
  GetNetType,
  AllocateBuffer,
  AllocatePacket,
  SetBuff,
  ReceivePacket,
};
// Asked before each such call; true makes the call fail as the real one
// would, with "scripted failure" as libpcap's reason. An empty function lets
// every call through. The script may be asked on the capture thread.
using PacketFaultScript = std::function<bool(PacketFault call)>;
void PacketSetFaultScript(PacketFaultScript script);
bool PacketScriptedFault(PacketFault call);

// Adapter names (key) that PacketOpenAdapter opens as the capture file given
// (value), so that an adapter can be opened without capture rights. Its
// frames come at full speed; after the last one it is a silent adapter, whose
// receives wait out the read timeout and return nothing. An empty map ends
// the stand-ins.
void PacketSetStandInAdapters(std::map<std::string, std::string> files);

// Adapters open and packet descriptors allocated right now.
int PacketOpenAdapterCount();
int PacketAllocatedPacketCount();

// The Windows version query, which tells the capture layer the format of the
// adapter-name list. On Linux names are bytes, so the driver writes the
// 8-bit list of the Windows 95 family and this answers that platform id;
// the version numbers are the kernel's.
constexpr uint32_t VER_PLATFORM_WIN32s = 0;
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  uint32_t dwOSVersionInfoSize = 0;
  uint32_t dwMajorVersion = 0;
  uint32_t dwMinorVersion = 0;
  uint32_t dwBuildNumber = 0;
  uint32_t dwPlatformId = 0;
  char szCSDVersion[128] = {};
};

// False unless dwOSVersionInfoSize holds the structure's size.
bool GetVersionExA(OSVERSIONINFOA* lpVersionInformation);
