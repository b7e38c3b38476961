#pragma once
// NDIS values that the packet API speaks in: packet filters and media.
#include <cstdint>

// Packet filters for PacketSetHwFilter.
constexpr uint32_t NDIS_PACKET_TYPE_DIRECTED = 0x00000001;  // frames addressed to this adapter
constexpr uint32_t NDIS_PACKET_TYPE_MULTICAST = 0x00000002;
constexpr uint32_t NDIS_PACKET_TYPE_ALL_MULTICAST = 0x00000004;
constexpr uint32_t NDIS_PACKET_TYPE_BROADCAST = 0x00000008;
constexpr uint32_t NDIS_PACKET_TYPE_PROMISCUOUS = 0x00000020;  // every frame on the wire

// Media reported by PacketGetNetType.
enum NDIS_MEDIUM : uint32_t {
  NdisMedium802_3 = 0,  // Ethernet; loopback on Linux uses the same framing
  NdisMedium802_5 = 1,
  NdisMediumFddi = 2,
  NdisMediumWan = 3,
};
