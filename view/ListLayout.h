#pragma once
// Where the drawing put each server: the bands of the list picture, top to
// bottom, and the hit test that maps a point of the picture back to one.
#include <vector>

#include "servers/Records.h"
#include "servers/WatchHistory.h"

// The record of a band: a server list's record itself, or a watch history's
// entry, which is made a record only where one is needed (drawn, clicked),
// so that a long history on screen costs no record per band.
class BandRecord {
 public:
  BandRecord() = default;
  BandRecord(ServerRef record) : m_record(std::move(record)) {}
  BandRecord(KeptRef entry) : m_entry(std::move(entry)) {}

  // The record: the very one while it is held anywhere.
  ServerRef get() const { return m_record ? m_record : m_entry ? m_entry->record() : nullptr; }
  // The record read into `scratch` if it is an entry's, without making one.
  const ServerReply& read(ServerReply& scratch) const {
    if (m_record) return *m_record;
    m_entry->fill(scratch);
    return scratch;
  }
  // The same without the players' names and teams (KeptReply::fillFigures).
  const ServerReply& readFigures(ServerReply& scratch) const {
    if (m_record) return *m_record;
    m_entry->fillFigures(scratch);
    return scratch;
  }
  // The same without any player slot (KeptReply::fillHead).
  const ServerReply& readHead(ServerReply& scratch) const {
    if (m_record) return *m_record;
    m_entry->fillHead(scratch);
    return scratch;
  }
  // The record if it is made (always for a server list's), else null.
  const ServerReply* recordIfMade() const {
    return m_record ? m_record.get() : m_entry ? m_entry->recordIfMade() : nullptr;
  }
  // Its server, without reading the entry.
  ServerKey key() const { return m_record ? serverKeyOf(*m_record) : m_entry->key(); }
  const KeptRef& entry() const { return m_entry; }

  // Holds the record while a member of it is read.
  struct Held {
    ServerRef record;
    const ServerReply* operator->() const { return record.get(); }
  };
  Held operator->() const { return {get()}; }
  explicit operator bool() const { return m_record || m_entry; }

  friend bool operator==(const BandRecord& a, const BandRecord& b) {
    return a.m_record == b.m_record && a.m_entry == b.m_entry;
  }
  friend bool operator==(const BandRecord& a, const ServerRef& b) {
    if (a.m_record) return a.m_record == b;
    if (!a.m_entry) return !b;
    return b && a.m_entry->isRecord(b.get());
  }

 private:
  ServerRef m_record;
  KeptRef m_entry;
};

struct ListBand {
  int top = 0;
  int height = 0;
  BandRecord server;  // the very record drawn there
};

// The bands of one drawing, in picture order; empty for the help page.
using ListLayout = std::vector<ListBand>;

// The record drawn at height `y` of the picture, or nothing. Only the
// vertical position counts: a band spans the picture's whole width.
ServerRef serverAt(const ListLayout& layout, int y);
