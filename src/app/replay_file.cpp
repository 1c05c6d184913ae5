/*
 * Turns a played session into a byte string of tagged records, and reads such bytes back. The
 * writer gathers commands, inputs and checkpoints in one pending buffer and hands them on with the
 * frame that follows; the reader keeps records only up to the last whole frame unless an end tag
 * closed the recording. Start has to be called first, as the reader wants the magic and the start
 * block before any record. Both sides spell out the same tags and field order, so a change to one
 * needs the same change in the other.
 */
#include "app/replay_file.h"

#include <fmt/format.h>

#include <cmath>
#include <sstream>

namespace freeride {
namespace {

constexpr std::string_view kMagic = "FRREPLAY1\n";
// Far beyond any real text or data file, so that damaged lengths are caught before they are believed.
constexpr uint64_t kMaxField = 64ull << 20;

// Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes AC 02, and 0
// still takes one byte.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void PutFixed(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutString(std::string& out, std::string_view s) {
  PutVarint(out, s.size());
  out.append(s);
}

// Reads from a byte string; every read is false once it would run past the end.
struct Cursor {
  const std::string& bytes;
  size_t at = 0;

  bool Varint(uint64_t& v) {
    v = 0;
    // Ten bytes at most (shifts 0 to 63), so a damaged run of continuation bits ends in false
    // instead of shifting past 64.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= bytes.size()) return false;
      auto b = static_cast<unsigned char>(bytes[at++]);
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Fixed(uint64_t& v, int n) {
    if (bytes.size() - at < size_t(n)) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(static_cast<unsigned char>(bytes[at++])) << (8 * i);
    return true;
  }
  bool String(std::string& s) {
    uint64_t n = 0;
    if (!Varint(n) || n > kMaxField || bytes.size() - at < n) return false;
    s.assign(bytes, at, n);
    at += n;
    return true;
  }
};

std::string StartText(const ReplayStart& s) {
  return fmt::format("seed {}\nmode {}\nsize {} {}\nmemory {} {}\nheap {} {}\nsdk {}\nnetwork {}\ndrawn {}\n",
                     s.seed, s.mode, s.width, s.height, s.systemMemoryMB, s.availableBytes, s.heapUsedBytes,
                     s.heapMaxBytes, s.sdkLevel, s.reachability, s.drawn ? 1 : 0);
}

// Keys may come in any order, and one that is absent leaves its default in place; an unknown key
// fails the whole start, so readers must learn a new key before writers use it.
bool ParseStart(const std::string& text, ReplayStart& s) {
  std::istringstream in(text);
  std::string key;
  while (in >> key) {
    if (key == "seed")
      in >> s.seed;
    else if (key == "mode")
      in >> s.mode;
    else if (key == "size")
      in >> s.width >> s.height;
    else if (key == "memory")
      in >> s.systemMemoryMB >> s.availableBytes;
    else if (key == "heap")
      in >> s.heapUsedBytes >> s.heapMaxBytes;
    else if (key == "sdk")
      in >> s.sdkLevel;
    else if (key == "network")
      in >> s.reachability;
    else if (key == "drawn")
      in >> s.drawn;
    else
      return false;
    // Running into the end after the last value only sets eof, which passes; a missing or
    // malformed value fails.
    if (!in) return false;
  }
  return s.mode == "console" || s.mode == "window" || s.mode == "script";
}

}  // namespace

double StepSeconds(uint32_t dtCode) {
  return dtCode == 0 ? 1.0 / 60 : dtCode / 1e6;
}

// Only the exact double 1.0 / 60 gives 0. A real step of 0.0167 s gives 16700, which StepSeconds
// turns back into 0.0167.
uint32_t StepCode(double seconds) {
  if (seconds == 1.0 / 60) return 0;
  // At least a microsecond, so that a real step never reads as the scripted one.
  return static_cast<uint32_t>(std::max<long long>(1, std::llround(seconds * 1e6)));
}

ReplayWriter::ReplayWriter(std::ofstream* file, bool keep) : file_(file), keep_(keep) {}

// After the first failed write the file gets nothing more, so no later record can follow a gap;
// the kept copy goes on growing.
void ReplayWriter::Put(const std::string& bytes, bool flush) {
  if (keep_) kept_ += bytes;
  if (!file_ || failed_) return;
  file_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (flush) file_->flush();
  if (!*file_) failed_ = true;
}

// Written at once rather than left pending, so a session that dies before its first frame still
// leaves a start that can be read.
void ReplayWriter::Start(const ReplayStart& start) {
  std::string out(kMagic);
  out.push_back('S');
  PutString(out, StartText(start));
  for (auto& [name, bytes] : start.files) {
    out.push_back('D');
    PutString(out, name);
    PutString(out, bytes);
  }
  out.push_back('B');
  Put(out, true);
}

void ReplayWriter::Text(ReplayRecord::Kind kind, const std::string& text) {
  pending_.push_back(static_cast<char>(kind));
  PutString(pending_, text);
}

void ReplayWriter::Frame(uint32_t dtCode, uint16_t frameHash) {
  pending_.push_back('F');
  PutVarint(pending_, dtCode);
  PutFixed(pending_, frameHash, 2);
  Put(pending_, true);
  pending_.clear();
}

// Stays pending until the next frame or End, so a cut in between loses it.
void ReplayWriter::Checkpoint(uint64_t positions, uint64_t trailLines, uint64_t trailHash) {
  pending_.push_back('K');
  PutFixed(pending_, positions, 8);
  PutVarint(pending_, trailLines);
  PutFixed(pending_, trailHash, 8);
}

void ReplayWriter::NewSession() {
  pending_.push_back('N');
}

void ReplayWriter::End() {
  pending_.push_back('E');
  Put(pending_, true);
  pending_.clear();
}

// Adds the closing records to a copy, so the recording itself goes on. The pending records are
// included and survive parsing because of the 'E' after them.
std::string ReplayWriter::Closed(long long watchFrom) const {
  std::string out = kept_ + pending_;
  out.push_back('W');
  PutVarint(out, static_cast<uint64_t>(watchFrom));
  out.push_back('E');
  return out;
}

std::optional<Replay> ReadReplay(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot read the recording";
    return std::nullopt;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto replay = ParseReplay(bytes.str(), error);
  if (!replay && error) *error = file.string() + ": " + *error;
  return replay;
}

std::optional<Replay> ParseReplay(const std::string& bytes, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Replay> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (bytes.compare(0, kMagic.size(), kMagic) != 0) return fail("not a Freeride recording");
  Replay r;
  r.fileBytes = bytes.size();
  Cursor c{bytes, kMagic.size()};
  // The start: the state, the data files, then 'B'. A recording without all of it cannot be replayed.
  bool begun = false;
  while (!begun) {
    if (c.at >= bytes.size()) return fail("the recording was cut before its start was whole");
    char tag = bytes[c.at++];
    std::string a, b;
    if (tag == 'S') {
      if (!c.String(a)) return fail("the recording was cut before its start was whole");
      if (!ParseStart(a, r.start)) return fail("the recording's start is damaged");
    } else if (tag == 'D') {
      if (!c.String(a) || !c.String(b)) return fail("the recording was cut before its start was whole");
      r.start.files[a] = std::move(b);
    } else if (tag == 'B') {
      begun = true;
    } else {
      return fail(fmt::format("the recording's start is damaged at byte {}", c.at - 1));
    }
  }
  r.wholeBytes = c.at;
  size_t whole = 0;  // records up to the last whole frame
  while (c.at < bytes.size()) {
    char tag = bytes[c.at++];
    ReplayRecord rec;
    rec.kind = static_cast<ReplayRecord::Kind>(tag);
    uint64_t v = 0, w = 0;
    bool ok = true;
    switch (tag) {
      case 'C':
      case 'I':
        ok = c.String(rec.text);
        break;
      case 'F':
        // A step code above 32 bits counts as damage rather than being cut down to fit.
        ok = c.Varint(v) && v <= UINT32_MAX && c.Fixed(w, 2);
        rec.dtCode = static_cast<uint32_t>(v);
        rec.frameHash = static_cast<uint16_t>(w);
        break;
      case 'K':
        ok = c.Fixed(rec.positions, 8) && c.Varint(rec.trailLines) && c.Fixed(rec.trailHash, 8);
        break;
      case 'N':
        break;
      case 'W':
        ok = c.Varint(v);
        r.watchFrom = static_cast<long long>(v);
        break;
      case 'E':
        r.ended = true;
        break;
      default:
        ok = false;  // damage reads as the end of what can be trusted
    }
    // Leaves before the record is stored: a half-read one is dropped, and bytes after 'E' are
    // ignored.
    if (!ok || r.ended) break;
    if (rec.kind == ReplayRecord::Kind::WatchFrom) continue;
    r.records.push_back(std::move(rec));
    if (tag == 'F') {
      whole = r.records.size();
      r.wholeBytes = c.at;
      ++r.frames;
    }
  }
  if (r.ended) {
    r.wholeBytes = c.at;
  } else {
    r.records.resize(whole);
  }
  // Keeps the mark within the frames that were read, so the watcher can index its frame times by
  // it.
  r.watchFrom = std::min(r.watchFrom, r.frames);
  return r;
}

}  // namespace freeride
